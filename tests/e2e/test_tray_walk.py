"""A person's walk through the advert, the video-site viewer and its player
window, the tray icon and the feedback form under X, with the pointer and
keys: a tray host (trayer) holds the player's icon; closing the window and
answering "否" keeps the player in the tray, whose menu brings the window
back; "节目报错" mails the typed text to the demo site's mail sink; "退出" and
"是" end the program. Screenshots land in QUORVI_SCREENSHOT_DIR (default
<build>/screenshots)."""

import email
import email.policy
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))

import quorvi_e2e as e2e  # noqa: E402
from demo_site import SOURCE, DemoSite  # noqa: E402

SHOTS = pathlib.Path(os.environ.get("QUORVI_SCREENSHOT_DIR", e2e.BUILD / "screenshots"))

VIDEO_SITE_BUTTON = (101, 110)  # "◆   优酷视频播放   ◆", client coordinates
FIRST_VIDEO_LINK = (95, 112)    # "城市夜景延时摄影" on the video site's home page
ADVERT_TITLE = "公告：如果支持我们，请点下广告"
# Counted from the top (Down from no selection takes the first); entries
# added by later features come after these.
TRAY_FROM_TOP = {"显示主页面": 1, "节目报错": 8, "退出": 12}
# The feedback window, client coordinates.
REPORT_KIND = (204, 45)
REPORT_TEXT = (160, 150)
REPORT_SEND = (252, 341)
MESSAGE = "CCTV-5 体育高清 has no sound since 20:00"


class MailSink:
    """site/mailsink.py on a free loopback port, keeping mails in a folder."""

    def __init__(self):
        self.outbox = pathlib.Path(tempfile.mkdtemp(prefix="quorvi-outbox-"))
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", str(SOURCE / "site" / "mailsink.py"), "--port", "0",
             "--outbox", str(self.outbox)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline().strip()
        if not line.startswith("PORT "):
            self.close()
            raise RuntimeError("the mail sink did not start")
        self.port = int(line.split()[1])

    def mails(self):
        return sorted(self.outbox.glob("*.eml"))

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(timeout=10)
        self.proc.stdout.close()
        shutil.rmtree(self.outbox, ignore_errors=True)


class TrayHost:
    """trayer: a system tray on the X display, at its top right corner."""

    def __init__(self):
        self.proc = subprocess.Popen(
            ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
             "--height", "32", "--SetDockType", "false", "--SetPartialStrut", "false",
             "--expand", "false"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not e2e.wait_until(lambda: e2e.visible_windows(self.proc.pid), 15):
            self.close()
            raise RuntimeError("trayer showed no window")

    def window(self):
        """The tray's bar (32 pixels high); it grows with the icons it holds."""
        bars = [w for w in e2e.visible_windows(self.proc.pid)
                if e2e.window_geometry(w)[3] == 32]
        if not bars:
            raise AssertionError("the tray shows no bar")
        return bars[0]

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class TrayWalk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = cls.sink = cls.tray = cls.player = cls.home = None
        try:
            cls.site = DemoSite()
            cls.sink = MailSink()
            cls.tray = TrayHost()
            cls.home = e2e.demo_site_config(
                cls.site, mail={"server": "127.0.0.1", "port": cls.sink.port})
            SHOTS.mkdir(parents=True, exist_ok=True)
            cls.player = e2e.start_player_against(cls.site, cls.home)
            # The icon has docked when the tray's bar has grown around it.
            if not e2e.wait_until(lambda: e2e.window_geometry(cls.tray.window())[2] > 8, 15):
                raise AssertionError("the player's icon did not appear in the tray")
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.player and cls.player.proc.poll() is None:
            cls.player.stop()
        for helper in (cls.tray, cls.sink, cls.site):
            if helper:
                helper.close()
        if cls.home:
            shutil.rmtree(cls.home, ignore_errors=True)

    # --- helpers -----------------------------------------------------------

    @property
    def pid(self):
        return self.player.proc.pid

    def shot(self, name, wid):
        path = e2e.small_screenshot(SHOTS / f"{name}.png", wid)
        self.assertGreater(path.stat().st_size, 1000, path)

    def click_in(self, wid, point, button=1, repeat=1):
        x, y, _, _ = e2e.window_geometry(wid)
        e2e.click_at(x + point[0], y + point[1], button, repeat)

    def open_tray_menu(self):
        """Right-click on the player's icon in the tray; returns the menu."""
        known = e2e.visible_windows(self.pid)
        x, y, w, h = e2e.window_geometry(self.tray.window())
        e2e.click_at(x + w // 2, y + h // 2, button=3)
        return e2e.wait_new_window(self.pid, known)

    def choose_in_tray_menu(self, entry):
        known = e2e.visible_windows(self.pid)
        menu = self.open_tray_menu()
        keys = ["Down"] * TRAY_FROM_TOP[entry]
        for key in keys:
            e2e.xdo("key", key)
            time.sleep(0.05)
        e2e.xdo("key", "Return")
        self.assertTrue(e2e.wait_gone(menu))
        return known

    # --- the walk ------------------------------------------------------------

    def test_0_advert_in_the_bottom_right_corner(self):
        def settled():
            ads = [w for w in e2e.visible_windows(self.pid) if e2e.window_title(w) == ADVERT_TITLE]
            if not ads:
                return None
            before = e2e.window_geometry(ads[0])
            time.sleep(0.5)
            return ads[0] if e2e.window_geometry(ads[0]) == before else None
        advert = e2e.wait_until(settled, 30)
        self.assertTrue(advert, "no advert window")
        x, y, w, h = e2e.window_geometry(advert)
        self.assertGreater(x, 1920 // 2)
        self.assertGreater(y, 1080 // 2)
        self.assertTrue(self.site.wait_for_log("/guanggao2.asp", timeout=20))
        self.shot("advert", advert)

    def test_1_video_site_viewer(self):
        main = e2e.main_window(self.pid)
        known = e2e.visible_windows(self.pid)
        self.click_in(main, VIDEO_SITE_BUTTON)
        viewer = e2e.wait_new_window(self.pid, known)
        self.assertTrue(self.site.wait_for_log("/v/index.html", timeout=20))
        # The page is drawn: many colours, not a blank window.
        self.assertTrue(e2e.wait_until(
            lambda: len(e2e.Picture.of_window(viewer).colours()) > 30, 30),
            "the video site's page is not shown")
        time.sleep(1)
        self.shot("video-site", viewer)

        # A video followed in the viewer plays in the player window.
        known = e2e.visible_windows(self.pid)
        self.click_in(viewer, FIRST_VIDEO_LINK)
        player = e2e.wait_new_window(self.pid, known)
        self.assertTrue(self.site.wait_for_log("/v/v_show/", timeout=20))
        self.assertTrue(self.site.wait_for_log("/media/", timeout=20))

        def moving():
            a = e2e.Picture.of_window(player)
            time.sleep(0.6)
            b = e2e.Picture.of_window(player)
            return len(b.colours()) > 20 and a.difference(b) > 0.002
        self.assertTrue(e2e.wait_until(moving, 30, 0.3), "the player window shows no video")
        self.shot("player-window", player)
        for window in (player, viewer):
            e2e.ask_to_close(window)
            self.assertTrue(e2e.wait_gone(window))

    def test_2_close_to_the_tray_and_back(self):
        main = e2e.main_window(self.pid)
        geometry = e2e.window_geometry(main)
        known = e2e.visible_windows(self.pid)
        e2e.ask_to_close(main)
        prompt = e2e.wait_new_window(self.pid, known)
        e2e.xdo("key", "Escape")  # "否": keep running in the tray
        self.assertTrue(e2e.wait_gone(prompt))
        self.assertTrue(e2e.wait_gone(main), "the window stayed visible")
        self.assertIsNone(self.player.proc.poll())

        menu = self.open_tray_menu()
        self.shot("tray-menu", menu)
        for _ in range(TRAY_FROM_TOP["显示主页面"]):
            e2e.xdo("key", "Down")
        e2e.xdo("key", "Return")
        self.assertTrue(e2e.wait_gone(menu))
        main = e2e.main_window(self.pid)
        self.assertEqual(e2e.window_geometry(main), geometry)

    def test_3_feedback_mail_from_the_tray_menu(self):
        known = self.choose_in_tray_menu("节目报错")
        report = e2e.wait_new_window(self.pid, known)
        self.assertEqual(e2e.window_title(report), "QUORVI网络电影电视-报错窗口")
        # The kind "高清电视报错" (the fourth) opens the message box and the send button.
        self.click_in(report, REPORT_KIND)
        time.sleep(0.5)
        e2e.xdo("key", "Home")
        for _ in range(3):
            e2e.xdo("key", "Down")
            time.sleep(0.05)
        e2e.xdo("key", "Return")
        self.assertTrue(e2e.wait_until(lambda: e2e.window_geometry(report)[3] > 300, 10),
                        "the window did not grow")
        self.click_in(report, REPORT_TEXT)
        e2e.xdo("key", "ctrl+a")
        e2e.type_text(MESSAGE)
        time.sleep(0.3)
        self.shot("feedback", report)
        known = e2e.visible_windows(self.pid)
        self.click_in(report, REPORT_SEND)
        thanks = e2e.wait_new_window(self.pid, known, timeout=40)
        self.assertEqual(e2e.window_title(thanks), "留言成功：")
        self.shot("feedback-sent", thanks)
        e2e.xdo("key", "Return")
        self.assertTrue(e2e.wait_gone(thanks))

        mails = e2e.wait_until(self.sink.mails, 20)
        self.assertTrue(mails, "the mail sink received nothing")
        self.assertEqual(len(mails), 1)
        mail = email.message_from_bytes(mails[0].read_bytes(), policy=email.policy.default)
        self.assertEqual(str(mail["Subject"]), "高清电视报错")
        self.assertEqual(mail.get_content().strip(), MESSAGE)
        self.assertIn("report@quorvi.example", str(mail["From"]))
        self.assertIn("feedback@quorvi.example", str(mail["To"]))
        e2e.ask_to_close(report)
        self.assertTrue(e2e.wait_gone(report))

    def test_4_exit_from_the_tray_menu(self):
        known = self.choose_in_tray_menu("退出")
        prompt = e2e.wait_new_window(self.pid, known)
        self.assertEqual(e2e.window_title(prompt), "QUORVI提醒：")
        e2e.xdo("key", "Return")  # "是"
        self.assertEqual(self.player.proc.wait(timeout=30), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
