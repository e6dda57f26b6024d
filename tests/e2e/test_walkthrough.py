"""A walk through the player's windows under X against the demo site, driven
with the pointer and keys as a person would: the main window, its context
menu, the about window, the skin chooser, a timed shutdown started and
cancelled, a short whole-screen GIF recording saved through the save dialog,
and exit with "是". A screenshot of every window lands in
QUORVI_SCREENSHOT_DIR (default <build>/screenshots); docs/screenshots holds
the ones the README shows.

Nothing is powered off: the player's system bus address points at a socket
that does not exist, so even a plan that ran out would reach no logind."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))

import quorvi_e2e as e2e  # noqa: E402
from demo_site import DemoSite  # noqa: E402

SHOTS = pathlib.Path(os.environ.get("QUORVI_SCREENSHOT_DIR", e2e.BUILD / "screenshots"))

# Context-menu entries counted from the top (the Down key from no selection
# takes the first entry); entries added by later features come after these.
FROM_TOP = {"GIF图片录制": 8, "更换皮肤": 9, "定时关机": 11, "关于我们": 15}

# ShutdownWindow, client coordinates (its pages stand at -10, -23).
SHUTDOWN_COUNTDOWN_MODE = (49, 58)   # "倒计时关机"
SHUTDOWN_MINUTES = (175, 146)        # "分"
SHUTDOWN_START = (395, 194)          # "开始定时关机"
SHUTDOWN_CANCEL = (329, 183)         # "取消计划关机"
# GifRecorderWindow, client coordinates.
GIF_WHOLE_SCREEN = (52, 25)          # "全屏录制"
GIF_STOP_AND_SAVE = (52, 137)        # "停止并保存"


class Walkthrough(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = DemoSite()
        cls.home = e2e.demo_site_config(cls.site)
        SHOTS.mkdir(parents=True, exist_ok=True)
        cls.tmp = tempfile.mkdtemp(prefix="quorvi-walk-")
        cls.no_bus = {"DBUS_SYSTEM_BUS_ADDRESS": f"unix:path={cls.tmp}/no-system-bus",
                      "QUORVI_MPV_AO": "null"}

    @classmethod
    def tearDownClass(cls):
        cls.site.close()
        shutil.rmtree(cls.tmp, ignore_errors=True)
        shutil.rmtree(cls.home, ignore_errors=True)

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
        for _ in range(FROM_TOP[entry]):
            e2e.xdo("key", "Down")
            time.sleep(0.05)
        e2e.xdo("key", "Return")
        self.assertTrue(e2e.wait_gone(menu))
        return e2e.wait_new_window(self.player.proc.pid, known)

    def close(self, wid):
        e2e.ask_to_close(wid)
        self.assertTrue(e2e.wait_gone(wid), "window did not close")

    def click_in(self, wid, point):
        x, y, _, _ = e2e.window_geometry(wid)
        e2e.click_at(x + point[0], y + point[1])

    def answer_box(self, known, key="Return", name=None):
        """Waits for a message box of the player, shoots it when named, answers with key."""
        box = e2e.wait_new_window(self.player.proc.pid, known)
        if name:
            self.shot(name, box)
        e2e.xdo("key", key)
        self.assertTrue(e2e.wait_gone(box))

    def start_and_cancel_a_timed_shutdown(self):
        window = self.open_from_context_menu("定时关机")
        self.shot("timed-shutdown", window)
        self.click_in(window, SHUTDOWN_COUNTDOWN_MODE)
        self.click_in(window, SHUTDOWN_MINUTES)
        e2e.xdo("key", "ctrl+a")
        e2e.type_text("10")
        self.click_in(window, SHUTDOWN_START)
        self.assertTrue(e2e.wait_gone(window), "the window did not hide for the plan")
        # The menu entry shows the running plan again.
        window = self.open_from_context_menu("定时关机")
        time.sleep(1.5)  # a countdown tick or two
        running = e2e.Picture.of_window(window)
        self.shot("timed-shutdown-running", window)
        known = e2e.visible_windows(self.player.proc.pid)
        self.click_in(window, SHUTDOWN_CANCEL)
        self.answer_box(known, name="timed-shutdown-cancel-question")  # 确定
        self.assertTrue(e2e.wait_until(
            lambda: e2e.Picture.of_window(window).difference(running) > 0.005, 10),
            "the window still shows the running plan")
        self.shot("timed-shutdown-cancelled", window)
        self.close(window)
        self.assertIsNone(self.player.proc.poll())

    def record_and_save_a_gif(self):
        question = self.open_from_context_menu("GIF图片录制")
        self.shot("gif-question", question)
        known = e2e.visible_windows(self.player.proc.pid)
        e2e.xdo("key", "Return")  # "是" (the default button) opens the recorder
        self.assertTrue(e2e.wait_gone(question))
        recorder = e2e.wait_new_window(self.player.proc.pid, known - {question})
        self.shot("gif-recorder", recorder)

        known = e2e.visible_windows(self.player.proc.pid)
        self.click_in(recorder, GIF_WHOLE_SCREEN)
        self.answer_box(known)  # "[确定]开始录制。" with OK
        x, y, w, h = e2e.window_geometry(self.main)
        for i in range(8):  # a few frames (one per 800 ms) with the pointer moving
            e2e.xdo("mousemove", x + 100 + 60 * i, y + 200)
            time.sleep(0.5)
        known = e2e.visible_windows(self.player.proc.pid)
        self.click_in(recorder, GIF_STOP_AND_SAVE)
        dialog = e2e.wait_new_window(self.player.proc.pid, known)
        self.shot("gif-save-dialog", dialog)
        target = pathlib.Path(self.tmp, "录制.gif")
        e2e.enter_file_name(dialog, target)
        self.assertTrue(e2e.wait_gone(dialog), "the save dialog stayed open")
        written = e2e.wait_until(lambda: target.exists() and target.stat().st_size > 0, 60)
        self.assertTrue(written, f"no GIF file was written; the folder holds {os.listdir(self.tmp)}")
        probe = subprocess.run(
            ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
             "-show_entries", "stream=codec_name,nb_read_frames", "-of", "csv=p=0",
             str(target)], capture_output=True, text=True, timeout=120)
        codec, frames = probe.stdout.strip().split(",")[:2]
        self.assertEqual(codec, "gif", probe.stderr)
        self.assertGreater(int(frames), 1)
        self.close(recorder)

    def test_walk_through_the_windows_and_exit(self):
        self.player = e2e.Player(self.home, cwd=str(e2e.BIN.resolve()), extra_env=self.no_bus)
        self.main = self.player.window_id()
        try:
            self.assertTrue(self.site.wait_for_log("/tongji.html", timeout=30))
            time.sleep(2)  # the start-up downloads fill the status bar
            self.shot("main-window", self.main)

            for entry, name in (("关于我们", "about"), ("更换皮肤", "skins")):
                with self.subTest(window=name):
                    wid = self.open_from_context_menu(entry)
                    self.shot(name, wid)
                    self.close(wid)
            with self.subTest(window="timed-shutdown"):
                self.start_and_cancel_a_timed_shutdown()
            with self.subTest(window="gif-recorder"):
                self.record_and_save_a_gif()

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
