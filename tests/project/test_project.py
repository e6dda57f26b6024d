"""Checks on the project itself: the layer picture of docs/architecture.md
matches the libraries' dependencies in CMakeLists.txt and is drawn from its
source, the README points to the notes, and no test skips for a missing peer."""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import unittest

ROOT = pathlib.Path(os.environ.get("QUORVI_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))


def cmake_layers():
    """Arrows (library, dependency) among the program's own libraries."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    arrows = set()
    for name, args in re.findall(r"quorvi_module\((\w+)(.*?)\)\n", text, re.S):
        deps = args.split("DEPS", 1)[1] if "DEPS" in args else ""
        for dep in re.findall(r"quorvi_(\w+)", deps):
            if dep != "gif":
                arrows.add((name, dep))
    return arrows


def dot_layers():
    text = (ROOT / "docs/layers.dot").read_text(encoding="utf-8")
    return set(re.findall(r"^\s*(\w+)\s*->\s*(\w+)", text, re.M))


class Layers(unittest.TestCase):
    def test_the_picture_shows_exactly_the_libraries_dependencies(self):
        want = cmake_layers() | {("modules", "controls")}
        self.assertTrue(want, "no quorvi_module() found in CMakeLists.txt")
        self.assertEqual(dot_layers(), want)

    def test_every_source_folder_is_in_the_picture(self):
        text = (ROOT / "docs/layers.dot").read_text(encoding="utf-8")
        nodes = set(re.findall(r"^\s*(\w+)\s*\[label=", text, re.M))
        folders = {p.name for p in (ROOT / "src").iterdir() if p.is_dir()}
        self.assertEqual(folders - nodes, set())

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
