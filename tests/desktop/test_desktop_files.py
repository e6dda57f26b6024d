"""The desktop entry and the AppStream metainfo pass their validators, and the
icon exists in every hicolor size it is installed in."""

import os
import pathlib
import shutil
import struct
import subprocess
import sys
import unittest

SOURCE = pathlib.Path(os.environ.get("QUORVI_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
DESKTOP = SOURCE / "resources" / "desktop"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def tool(name, package):
    path = shutil.which(name)
    if not path:
        raise AssertionError(f"{name} not found: install the Debian package {package}")
    return path


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def icon_file(size):
    for folder in (SOURCE / "resources" / "icons", DESKTOP / "icons"):
        path = folder / f"quorvi-{size}.png"
        if path.exists():
            return path
    return None


class DesktopFiles(unittest.TestCase):
    def test_desktop_entry_is_valid(self):
        r = subprocess.run([tool("desktop-file-validate", "desktop-file-utils"),
                            str(DESKTOP / "quorvi.desktop")], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertNotIn("error", (r.stdout + r.stderr).lower())
        entry = (DESKTOP / "quorvi.desktop").read_text(encoding="utf-8").splitlines()
        for line in ("Exec=quorvi %U", "Icon=quorvi", "Categories=AudioVideo;Video;Player;TV;",
                     "MimeType=audio/x-mpegurl;audio/mpegurl;video/x-flv;",
                     "Name[zh_CN]=QUORVI网络电影电视"):
            self.assertIn(line, entry)

    def test_metainfo_is_valid(self):
        r = subprocess.run([tool("appstreamcli", "appstream"), "validate", "--no-net",
                            str(DESKTOP / "example.quorvi.Quorvi.metainfo.xml")], capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertNotIn("E:", r.stdout)

    def test_icon_in_every_size(self):
        for size in SIZES:
            path = icon_file(size)
            self.assertIsNotNone(path, f"no {size} px icon")
            self.assertEqual(png_size(path), (size, size), path)


if __name__ == "__main__":
    unittest.main(verbosity=2)
