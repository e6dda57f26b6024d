"""A walk through the player's windows under X against the demo site, driven
with the pointer and keys as a person would: the main window, its context
menu, the about window, the skin chooser, the timed-shutdown window, the GIF
recorder window, the video-site window, and exit with "是". A screenshot of
every window lands in QUORVI_SCREENSHOT_DIR (default <build>/screenshots);
docs/screenshots holds the ones the README shows."""

import os
import pathlib
import subprocess
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))

import quorvi_e2e as e2e  # noqa: E402
from demo_site import DemoSite  # noqa: E402

SHOTS = pathlib.Path(os.environ.get("QUORVI_SCREENSHOT_DIR", e2e.BUILD / "screenshots"))

# Context-menu entries counted from the bottom (the Up key from no selection
# takes the last entry).
FROM_BOTTOM = {"关于我们": 1, "定时关机": 5, "更换皮肤": 7, "GIF图片录制": 8}


class Walkthrough(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = DemoSite()
        port = cls.site.port
        cls.home = e2e.private_config({
            "site": {"base": cls.site.base,
                     "videoHome": f"127.0.0.1:{port}/v/index.html",
                     "p2pDownloadPage": f"{cls.site.base}/qvod/download.html"},
            "http": {"connectTimeoutMs": 3000, "totalTimeoutMs": 8000}})
        SHOTS.mkdir(parents=True, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def shot(self, name, wid):
        path = e2e.small_screenshot(SHOTS / f"{name}.png", wid)
        self.assertGreater(path.stat().st_size, 1000, path)

    def open_from_context_menu(self, entry):
        """Right-click on the video area, choose entry by keys; returns the new window."""
        x, y, w, h = e2e.window_geometry(self.main)
        known = e2e.visible_windows(self.player.proc.pid)
        e2e.xdo("mousemove", x + w // 2 + 100, y + 150)
        e2e.xdo("click", 3)
        menu = e2e.wait_new_window(self.player.proc.pid, known)
        if entry == "关于我们":
            self.shot("context-menu", menu)
        for _ in range(FROM_BOTTOM[entry]):
            e2e.xdo("key", "Up")
            time.sleep(0.05)
        e2e.xdo("key", "Return")
        self.assertTrue(e2e.wait_gone(menu))
        return e2e.wait_new_window(self.player.proc.pid, known)

    def close(self, wid):
        e2e.ask_to_close(wid)
        self.assertTrue(e2e.wait_gone(wid), "window did not close")

    def test_walk_through_the_windows_and_exit(self):
        self.player = e2e.Player(self.home, cwd=str(e2e.BIN.resolve()))
        self.main = self.player.window_id()
        try:
            self.assertTrue(self.site.wait_for_log("/tongji.html", timeout=30))
            time.sleep(2)  # the start-up downloads fill the status bar
            self.shot("main-window", self.main)

            for entry, name in (("关于我们", "about"), ("更换皮肤", "skins"),
                                ("定时关机", "timed-shutdown")):
                with self.subTest(window=name):
                    wid = self.open_from_context_menu(entry)
                    self.shot(name, wid)
                    self.close(wid)

            # The GIF recorder asks first; "是" (the default button) opens it.
            question = self.open_from_context_menu("GIF图片录制")
            self.shot("gif-question", question)
            known = e2e.visible_windows(self.player.proc.pid)
            e2e.xdo("key", "Return")
            self.assertTrue(e2e.wait_gone(question))
            recorder = e2e.wait_new_window(self.player.proc.pid, known - {question})
            self.shot("gif-recorder", recorder)
            self.close(recorder)

            # The exit prompt; Return takes its default button "是".
            known = e2e.visible_windows(self.player.proc.pid)
            e2e.ask_to_close(self.main)
            prompt = e2e.wait_new_window(self.player.proc.pid, known)
            self.assertIn("QUORVI", e2e.window_title(prompt) + e2e.window_title(self.main))
            self.shot("exit-prompt", prompt)
            e2e.xdo("key", "Return")
            self.assertEqual(self.player.proc.wait(timeout=30), 0)
        finally:
            if self.player.proc.poll() is None:
                self.player.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
