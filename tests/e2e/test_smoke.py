"""The built player starts under X, shows MainWindow as designed, fetches the
statistics page, and ends cleanly when asked."""

import signal
import sys
import time
import unittest

import quorvi_e2e as e2e


class Smoke(unittest.TestCase):
    def setUp(self):
        self.server = e2e.RecordingServer()
        self.home = e2e.private_config({"site": {"base": self.server.base},
                                        "http": {"connectTimeoutMs": 2000, "totalTimeoutMs": 4000}})

    def tearDown(self):
        self.server.close()

    def test_main_window_appears_and_ends_on_sigterm(self):
        player = e2e.Player(self.home)
        wid = player.window_id()
        self.assertEqual(e2e.window_title(wid), "QUORVI网络电影电视 V1.7")
        self.assertEqual(e2e.window_geometry(wid), (50, 50, 918, 470))
        self.assertTrue(self.server.wait_for("/tongji.html"), self.server.paths)
        # The players and web views made after the first show keep the window:
        # the same native window, not one made again.
        self.assertEqual(player.window_id(), wid)
        e2e.screenshot("main-window", wid)
        self.assertEqual(player.stop(signal.SIGTERM), 0, player.output())

    def test_a_normal_run_prints_nothing_and_debugging_shows_the_engines_report(self):
        for debug in (False, True):
            with self.subTest(debug=debug):
                player = e2e.Player(self.home, {"QUORVI_DEBUG": "1"} if debug else {})
                player.window_id()
                self.assertTrue(self.server.wait_for("/tongji.html"), self.server.paths)
                time.sleep(2)  # the players' pictures and the statistics page are up
                self.assertEqual(player.stop(signal.SIGTERM), 0)
                out = player.output()
                if debug:
                    self.assertIn("qt.webenginecontext", out)
                else:
                    self.assertEqual(out, "", "printed on a normal run:\n" + out)

    def test_ends_cleanly_on_sigint(self):
        player = e2e.Player(self.home)
        player.window_id()
        self.assertEqual(player.stop(signal.SIGINT), 0, player.output())

    def test_starts_with_the_site_unreachable(self):
        home = e2e.private_config({"site": {"base": "http://127.0.0.1:9"},
                                   "http": {"connectTimeoutMs": 1000, "totalTimeoutMs": 2000}})
        player = e2e.Player(home)
        wid = player.window_id()
        self.assertEqual(e2e.window_geometry(wid)[2:], (918, 470))
        self.assertEqual(player.stop(), 0, player.output())


if __name__ == "__main__":
    sys.path.insert(0, __file__.rsplit("/", 1)[0])
    unittest.main(verbosity=2)
