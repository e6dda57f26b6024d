"""SIGTERM and SIGINT end the built player with 0 and its usual clean-up at any
moment: before its event loop has started, while the start-up reminder, the
update prompt, the exit prompt or a file dialog is open."""

import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import quorvi_e2e as e2e  # noqa: E402

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "services"))
from test_site_services import find_window  # noqa: E402


def catches(pid, sig):
    """Whether the process has a handler of its own for `sig` (/proc SigCgt)."""
    try:
        status = pathlib.Path(f"/proc/{pid}/status").read_text()
    except OSError:
        return False
    for line in status.splitlines():
        if line.startswith("SigCgt:"):
            return bool(int(line.split()[1], 16) & (1 << (sig - 1)))
    return False


# The video area in the main window, and "打开本地文件" in its context menu
# counted from the top (Down from no selection takes the first entry).
VIDEO_AREA = (207, 0, 709, 390)
OPEN_LOCAL_FILE_FROM_TOP = 13
ADVERT_TITLE = "公告"


def new_window_except(pid, known, unwanted, timeout=20):
    """A new visible window of pid whose title does not hold `unwanted`."""
    end = time.time() + timeout
    while time.time() < end:
        for wid in sorted(e2e.visible_windows(pid) - set(known)):
            if unwanted not in e2e.window_title(wid):
                return wid
        time.sleep(0.1)
    raise AssertionError("no new window appeared")


class Termination(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The program without the P2P player: a folder of its own whose
        # `controls` holds no module, so the start-up reminder comes up.
        cls.bare = tempfile.mkdtemp(prefix="quorvi-bare-")
        os.link(e2e.BIN.resolve() / "quorvi", pathlib.Path(cls.bare, "quorvi"))
        pathlib.Path(cls.bare, "controls").mkdir()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.bare, ignore_errors=True)

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quorvi-site-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.server = e2e.RecordingServer(self.root)
        self.addCleanup(self.server.close)

    def start(self, bare, latest="1.7"):
        pathlib.Path(self.root, "最新.txt").write_bytes(latest.encode("gbk"))
        pathlib.Path(self.root, "17版本.txt").write_bytes(b"1.7")
        home = e2e.private_config({"site": {"base": self.server.base},
                                   "http": {"connectTimeoutMs": 2000, "totalTimeoutMs": 4000}})
        self.addCleanup(shutil.rmtree, home, True)
        exe = pathlib.Path(self.bare, "quorvi") if bare else e2e.BIN.resolve() / "quorvi"
        env = dict(os.environ, XDG_CONFIG_HOME=home, QUORVI_MPV_AO="null")
        env.pop("QT_QPA_PLATFORM", None)
        player = e2e.Player.__new__(e2e.Player)
        # The web engine's sandbox cannot run as root: then it is asked off.
        args = [str(exe)] + (["--no-sandbox"] if os.geteuid() == 0 else [])
        player.proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE,
                                       stderr=subprocess.STDOUT)
        self.addCleanup(lambda: player.proc.poll() is None and player.proc.kill())
        return player

    def assert_ends_cleanly(self, player, sig, what):
        player.proc.send_signal(sig)
        try:
            code = player.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            player.proc.kill()
            player.proc.wait()
            self.fail(f"{what}: the player did not end on {sig.name}")
        out = player.output()
        self.assertEqual(code, 0, f"{what}:\n{out}")
        for fault in ("Destroyed while thread", "AddressSanitizer", "Segmentation", "terminate"):
            self.assertNotIn(fault, out, what)

    def test_signals_at_each_moment(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest("before the event loop", sig=sig.name):
                player = self.start(bare=True)
                self.assertTrue(e2e.wait_until(lambda: catches(player.proc.pid, sig), 30, 0.002),
                                "the signal is never caught")
                self.assert_ends_cleanly(player, sig, "before the event loop")

            with self.subTest("start-up reminder open", sig=sig.name):
                player = self.start(bare=True)
                find_window(player, "QUORVI提醒：")
                self.assert_ends_cleanly(player, sig, "start-up reminder")

        with self.subTest("update prompt open"):
            player = self.start(bare=False, latest="1.8")
            find_window(player, "QUORVI提醒：")
            self.assert_ends_cleanly(player, signal.SIGTERM, "update prompt")

        with self.subTest("exit prompt open"):
            player = self.start(bare=False)
            main = e2e.main_window(player.proc.pid, timeout=30)
            self.assertTrue(self.server.wait_for("/tongji.html"))
            e2e.ask_to_close(main)
            # Found by its title: the advert may open its window at the same moment.
            find_window(player, "QUORVI提醒：")
            self.assert_ends_cleanly(player, signal.SIGTERM, "exit prompt")

        with self.subTest("file dialog open"):
            player = self.start(bare=False)
            pid = player.proc.pid
            main = e2e.main_window(pid, timeout=30)
            self.assertTrue(self.server.wait_for("/tongji.html"))
            # The windows of the start-up come and go first.
            time.sleep(3)
            known = e2e.visible_windows(pid)
            x, y, _, _ = e2e.window_geometry(main)
            e2e.click_at(x + VIDEO_AREA[0] + 300, y + 200, 3)
            menu = new_window_except(pid, known, ADVERT_TITLE)
            for _ in range(OPEN_LOCAL_FILE_FROM_TOP):
                e2e.xdo("key", "Down")
                time.sleep(0.05)
            e2e.xdo("key", "Return")
            self.assertTrue(e2e.wait_gone(menu), "the context menu stayed open")
            # The advert may open its window at the same moment.
            dialog = new_window_except(pid, known, ADVERT_TITLE)
            # Qt's own file dialog, under its own caption.
            self.assertEqual(e2e.window_title(dialog), "Open")
            self.assert_ends_cleanly(player, signal.SIGTERM, "file dialog")


if __name__ == "__main__":
    unittest.main(verbosity=2)
