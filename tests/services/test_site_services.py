"""The built player's start-up version check under X: the texts come from the
site in GBK, the advert slides in, the update prompt comes after it, and "是"
opens the site in the browser and ends the program with 0."""

import mimetypes
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "e2e"))
import quorvi_e2e as e2e  # noqa: E402

VERSION_FILES = ["/最新.txt", "/17版本.txt", "/公告.txt", "/更新日志.txt", "/17版本.txt", "/最新.txt"]


def find_window(player, title, timeout=30):
    """A visible window of the player whose title contains `title` (compared here:
    xdotool's own name matching does not handle CJK patterns)."""
    end = time.time() + timeout
    while time.time() < end:
        if player.proc.poll() is not None:
            raise AssertionError("the player ended early:\n" + player.output())
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(player.proc.pid), ""],
                           capture_output=True, text=True)
        for wid in r.stdout.split():
            name = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True)
            if title in name.stdout.decode("utf-8", "replace"):
                return wid
        time.sleep(0.2)
    raise AssertionError(f"no window named {title}")


def press_key(wid, key):
    # No window manager under Xvfb: give the box the focus, then type on the keyboard.
    subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False, capture_output=True,
                   timeout=10)
    subprocess.run(["xdotool", "key", key], check=True, capture_output=True, timeout=10)


class VersionCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quorvi-site-")
        files = {
            "最新.txt": "1.8",
            "17版本.txt": "1.7",
            "公告.txt": "公告：新片《测试》上线",
            "更新日志.txt": "V1.8 新增节目\r\nV1.7 修正错误",
            "guanggao2.asp": "<html><body style='background:#fc0'><h1>广告</h1></body></html>",
        }
        for name, text in files.items():
            pathlib.Path(self.root, name).write_bytes(text.encode("gbk"))
        mimetypes.add_type("text/html", ".asp")  # the advert page is HTML
        self.server = e2e.RecordingServer(self.root)
        self.home = e2e.private_config({"site": {"base": self.server.base},
                                        "http": {"connectTimeoutMs": 2000, "totalTimeoutMs": 4000}})
        # The browser the program opens is a stand-in that records its address.
        self.bin = tempfile.mkdtemp(prefix="quorvi-bin-")
        self.opened = pathlib.Path(self.bin, "opened.txt")
        fake = pathlib.Path(self.bin, "xdg-open")
        fake.write_text(f"#!/bin/sh\necho \"$@\" >> {self.opened}\n")
        fake.chmod(0o755)
        self.env = {"PATH": self.bin + os.pathsep + os.environ.get("PATH", "")}

    def tearDown(self):
        self.server.close()

    def start(self):
        player = e2e.Player(self.home, self.env)
        self.addCleanup(lambda: player.proc.poll() is None and player.stop(signal.SIGKILL))
        main = find_window(player, "QUORVI网络电影电视 V1.7")
        advert = find_window(player, "公告：如果支持我们")
        prompt = find_window(player, "QUORVI提醒：")
        version_paths = [p for p in self.server.paths if p.endswith(".txt")]
        from urllib.parse import unquote
        self.assertEqual([unquote(p) for p in version_paths], VERSION_FILES)
        return player, main, advert, prompt

    def test_yes_opens_the_site_and_ends_the_program(self):
        player, main, advert, prompt = self.start()
        e2e.screenshot("version-check-prompt")
        press_key(prompt, "Return")
        try:
            code = player.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            player.stop()
            self.fail("the program did not end after 是")
        self.assertEqual(code, 0, player.output())
        host = self.server.base[len("http://"):]
        end = time.time() + 10
        while time.time() < end and not self.opened.exists():
            time.sleep(0.1)
        self.assertIn(host, self.opened.read_text())

    def test_no_keeps_the_program_running_with_the_advert_in_place(self):
        player, main, advert, prompt = self.start()
        press_key(prompt, "Escape")
        time.sleep(3)  # let the advert finish its slide (320 px) and draw its page
        self.assertIsNone(player.proc.poll(), "the program ended after 否")
        x, y, w, h = e2e.window_geometry(advert)
        screen = subprocess.run(["xdpyinfo"], capture_output=True, text=True).stdout
        dims = [l.split()[1] for l in screen.splitlines() if "dimensions:" in l][0]
        sw, sh = (int(v) for v in dims.split("x"))
        self.assertEqual((w, h), (295, 240))
        self.assertEqual(x, sw - 305)
        e2e.screenshot("advert-and-main-window")
        self.assertEqual(player.stop(signal.SIGTERM), 0, player.output())
        self.assertFalse(self.opened.exists())


if __name__ == "__main__":
    unittest.main(verbosity=2)
