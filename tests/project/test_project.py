"""Checks on the project itself: the layer picture of docs/architecture.md
shows exactly the folders' #includes and the libraries' dependencies in
CMakeLists.txt, nothing includes upwards, the picture and the folder table
are drawn from their sources, the README points to the notes, and no test
skips for a missing peer."""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(os.environ.get("QUORVI_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))

# Each library's floor: a library includes only libraries of a lower floor,
# or of its own floor without a cycle.
FLOORS = {"app": 6, "features": 5, "catalogue": 4, "playback": 4, "sources": 4, "guide": 4,
          "library": 4, "recording": 4, "videosite": 4, "tools": 4, "services": 4,
          "hosting": 3, "controls": 2, "modules": 2, "platform": 1}


def library_of(relative):
    """The library a path below src/ (or an include text) belongs to, as the
    picture names it: `features_<name>` for a feature, `modules` for the
    installable components."""
    parts = relative.split("/")
    if len(parts) < 2:
        return None
    if parts[0] == "features":
        return "features_" + parts[1] if len(parts) > 2 else None
    if parts[0] == "controls" and parts[1] == "modules":
        return "modules"
    return parts[0]


def floor(library):
    return FLOORS[library.split("_", 1)[0]]


def include_arrows(root=ROOT):
    """(library, included library, where) for every #include of another
    library's header in src/."""
    found = []
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        source = library_of(str(path.relative_to(root / "src")))
        if source is None:
            continue
        text = path.read_text(encoding="utf-8")
        for number, line in enumerate(text.splitlines(), 1):
            m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
            if not m or not (root / "src" / m.group(1)).is_file():
                continue
            target = library_of(m.group(1))
            if target and target != source:
                found.append((source, target, f"{path.relative_to(root)}:{number}"))
    return found


def upward(arrows):
    return [f"{where}: {a} includes {b}" for a, b, where in arrows if floor(b) > floor(a)]


def reachable(arrows, start):
    seen, todo = set(), [start]
    while todo:
        here = todo.pop()
        for a, b in arrows:
            if a == here and b not in seen:
                seen.add(b)
                todo.append(b)
    return seen


def reduction(arrows):
    """The arrows not implied by a longer path (the graph has no cycle)."""
    return {(a, b) for a, b in arrows
            if not any(b in reachable(arrows, c) for x, c in arrows if x == a and c != b)}


def cmake_layers():
    """Arrows (library, dependency) among the program's own libraries."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    arrows = set()
    for name, args in re.findall(r"quorvi_module\(([\w/]+)(.*?)\)\n", text, re.S):
        deps = args.split("DEPS", 1)[1] if "DEPS" in args else ""
        for dep in re.findall(r"quorvi_(\w+)", deps):
            if dep != "gif":
                arrows.add((name.replace("/", "_"), dep))
    return arrows


def dot_layers():
    text = (ROOT / "docs/layers.dot").read_text(encoding="utf-8")
    return set(re.findall(r"^\s*(\w+)\s*->\s*(\w+)", text, re.M))


class Layers(unittest.TestCase):
    def test_nothing_includes_upwards(self):
        arrows = include_arrows()
        self.assertTrue(arrows, "no #include found below src/")
        self.assertEqual(upward(arrows), [])
        pairs = {(a, b) for a, b, _ in arrows}
        cycles = sorted(f"{a} -> {b} -> ... -> {a}" for a, b in pairs if a in reachable(pairs, b))
        self.assertEqual(cycles, [])

    def test_an_upward_include_is_found(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            for name, text in {"app/MainWindow.h": "#pragma once\n",
                               "features/guide/Column.h": '#include "app/MainWindow.h"\n',
                               "platform/Shell.cpp": '#include <QString>\n#include "app/MainWindow.h"\n',
                               "platform/Tray.h": '#include "app/Missing.h"\n'}.items():
                (root / "src" / name).parent.mkdir(parents=True, exist_ok=True)
                (root / "src" / name).write_text(text, encoding="utf-8")
            self.assertEqual(upward(include_arrows(root)),
                             ["src/features/guide/Column.h:1: features_guide includes app",
                              "src/platform/Shell.cpp:2: platform includes app"])

    def test_the_libraries_link_what_they_include_and_nothing_else(self):
        included = {(a, b) for a, b, _ in include_arrows()}
        declared = cmake_layers()
        self.assertEqual(sorted(declared - included), [], "DEPS the code never includes")
        # The installable components build on their own (src/controls/modules).
        uncovered = sorted(f"{a} -> {b}" for a, b in included
                           if a != "modules" and b not in reachable(declared, a))
        self.assertEqual(uncovered, [], "#includes of libraries not linked")

    def test_the_picture_shows_exactly_the_libraries_dependencies(self):
        self.assertEqual(dot_layers(), cmake_layers() | {("modules", "controls")})

    def test_every_source_folder_is_in_the_picture(self):
        text = (ROOT / "docs/layers.dot").read_text(encoding="utf-8")
        nodes = set(re.findall(r"^\s*(\w+)\s*\[label=", text, re.M))
        folders = {p.name for p in (ROOT / "src").iterdir() if p.is_dir() and p.name != "features"}
        folders |= {"features_" + p.name for p in (ROOT / "src/features").iterdir() if p.is_dir()}
        self.assertEqual(folders - nodes, set())

    def test_the_folder_table_is_the_tree_as_it_is(self):
        table = subprocess.run([sys.executable, str(ROOT / "scripts/folder-table"), "--check"],
                               capture_output=True, text=True)
        self.assertEqual(table.returncode, 0, table.stdout + table.stderr)

    def test_make_docs_draws_the_committed_picture(self):
        dot = shutil.which("dot")
        self.assertIsNotNone(dot, "dot is missing: install the Debian package graphviz (scripts/setup)")
        drawn = subprocess.run([dot, "-Tsvg", str(ROOT / "docs/layers.dot")], capture_output=True,
                               check=True).stdout.decode("utf-8")
        committed = (ROOT / "docs/layers.svg").read_text(encoding="utf-8")
        self.assertEqual(drawn, committed, "docs/layers.svg is stale: run make docs")
        make = (ROOT / "Makefile").read_text(encoding="utf-8")
        self.assertIn("docs/layers.svg: docs/layers.dot", make)


class Readme(unittest.TestCase):
    def test_the_readme_keeps_its_two_commands_and_points_to_the_notes(self):
        readme = (ROOT / "README.md").read_text(encoding="utf-8")
        self.assertIn("make run", readme)
        self.assertIn("make test", readme)
        self.assertIn("docs/architecture.md", readme)
        for shot in re.findall(r"\]\((docs/screenshots/[^)]+)\)", readme):
            self.assertTrue((ROOT / shot).is_file(), shot)
        notes = (ROOT / "docs/architecture.md").read_text(encoding="utf-8")
        self.assertIn("![Layers](layers.svg)", notes)


class NoSkips(unittest.TestCase):
    # A test that cannot find its peer fails, naming the package to install.
    SKIPS = re.compile(r"GTEST_SKIP|\.skipTest\(|unittest\.skip|pytest\.skip|raise SkipTest")

    def test_no_test_skips(self):
        found = []
        for path in sorted((ROOT / "tests").rglob("*")):
            if path.suffix not in (".cpp", ".h", ".py") or path.resolve() == pathlib.Path(__file__).resolve():
                continue
            for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                if self.SKIPS.search(line):
                    found.append(f"{path.relative_to(ROOT)}:{number}: {line.strip()}")
        self.assertEqual(found, [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
