"""A channel list opened from the command line under X against the demo site:
`quorvi http://…/iptv/index.m3u` while the player already runs hands the list
over and ends; the running window shows the stream section with the list's
first group, and a double-clicked channel plays in it."""

import pathlib
import shutil
import sys
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))

import quorvi_e2e as e2e  # noqa: E402
from demo_site import DemoSite  # noqa: E402

LIST_AREA = (72, 146, 122, 258)  # the programme lists (left, top, width, height)


class ChannelListFromCommandLine(unittest.TestCase):
    def setUp(self):
        self.site = DemoSite()
        self.home = e2e.demo_site_config(self.site)
        self.player = e2e.start_player_against(self.site, self.home)

    def tearDown(self):
        if self.player.proc.poll() is None:
            self.player.stop()
        self.site.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def click(self, wid, point, repeat=1):
        x, y, _, _ = e2e.window_geometry(wid)
        e2e.click_at(x + point[0], y + point[1], 1, repeat)

    def selected_row(self, wid):
        """(top, bottom) in window coordinates of the highlighted programme row, or None."""
        pic = e2e.Picture.of_window(wid).crop(*LIST_AREA)
        rows = []
        for y in range(pic.height):
            line = pic.crop(4, y, pic.width - 24, 1).data
            blue = sum(1 for i in range(0, len(line), 3) if line[i + 2] - line[i] > 80)
            if blue > 0.5 * len(line) / 3:
                rows.append(y)
        return (LIST_AREA[1] + rows[0], LIST_AREA[1] + rows[-1]) if rows else None

    def test_second_start_hands_the_list_over_and_a_channel_plays(self):
        main = self.player.window_id()
        address = self.site.base + "/iptv/index.m3u"
        second = e2e.Player(self.home, args=[address])
        self.assertEqual(second.proc.wait(timeout=20), 0, second.output())
        self.assertTrue(self.site.wait_for_log("/iptv/index.m3u", timeout=20),
                        "the running player did not read the list")
        # One main window (the advert may have opened its own), showing the
        # list's first group: select its first channel.
        mains = [w for w in e2e.visible_windows(self.player.proc.pid)
                 if e2e.window_title(w).startswith(e2e.MAIN_TITLE)]
        self.assertEqual(mains, [main])
        time.sleep(1.0)
        self.click(main, (LIST_AREA[0] + 40, LIST_AREA[1] + 25))
        e2e.xdo("key", "Home")
        self.assertTrue(e2e.wait_until(lambda: self.selected_row(main), 10), "no channel listed")
        band = self.selected_row(main)
        e2e.screenshot("channel-list", main)
        self.click(main, (LIST_AREA[0] + 40, (band[0] + band[1]) // 2), repeat=2)
        self.assertTrue(e2e.wait_until(
            lambda: "正在播放：演示新闻台" in e2e.window_title(main), 10), e2e.window_title(main))
        self.assertTrue(self.site.wait_for_log("/live/news.ts", timeout=20), "the channel did not play")


if __name__ == "__main__":
    unittest.main()
