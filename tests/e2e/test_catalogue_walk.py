"""A person's walk through the catalogue under X against the demo site, with
the pointer and keys: each section button shows its categories, a
double-clicked category fills the programme list from its page, a
double-clicked programme plays in the video area; the transport buttons under
it, the programme search, full screen by double-clicking the video area, and a
local file opened through the file dialog. Screenshots land in
QUORVI_SCREENSHOT_DIR (default <build>/screenshots)."""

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
from demo_site import DemoSite  # noqa: E402

SHOTS = pathlib.Path(os.environ.get("QUORVI_SCREENSHOT_DIR", e2e.BUILD / "screenshots"))

# Client coordinates of the main window at its design size (918 x 470).
SECTION_BUTTONS = {"hd": (101, 23), "stream": (101, 52), "films": (101, 81)}
CATEGORY_FIRST = (38, 135)          # first entry of a category list
LIST_AREA = (72, 146, 122, 258)     # the programme lists (left, top, width, height)
SEARCH_BUTTON = (112, 135)          # "节目搜索"
VIDEO_AREA = (207, 0, 709, 390)
PLAY_PAUSE = (246, 424)             # the play and the pause button share one place
STOP = (302, 424)
# Context-menu entries counted from the top (Down from no selection takes the
# first); entries added by later features come after the designed ones.
OPEN_LOCAL_FILE_FROM_TOP = 13

# (section, first category's page, media path prefix of its programmes)
WALK = [
    ("stream", "/mmszhongyang.html", "/live/"),
    ("films", "/dyzuijinggengxin.html", "/media/film/"),
    ("hd", "/gaoqingtuijian.html", "/media/hd/"),
]
# The catalogue pages start with the site's anchors at the top, its five
# navigation links and the list's heading; the programmes follow.
FIRST_PROGRAMME_ROW = 7


def make_local_film(folder):
    """A 20 s film of a magenta field with a moving test card, made by ffmpeg."""
    path = pathlib.Path(folder, "local-film.mkv")
    subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                    "-f", "lavfi", "-i", "color=c=0xd02090:s=320x240:r=12:d=20",
                    "-f", "lavfi", "-i", "testsrc=s=96x72:r=12:d=20",
                    "-filter_complex", "[0][1]overlay=x='mod(t*40,224)':y=84",
                    "-c:v", "mpeg4", "-q:v", "5", str(path)], check=True, timeout=120)
    return path


class CatalogueWalk(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = cls.player = cls.home = None
        cls.tmp = tempfile.mkdtemp(prefix="quorvi-walk-")
        try:
            cls.site = DemoSite()
            cls.film = make_local_film(cls.tmp)
            cls.home = e2e.demo_site_config(cls.site)
            SHOTS.mkdir(parents=True, exist_ok=True)
            cls.player = e2e.start_player_against(cls.site, cls.home)
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.player and cls.player.proc.poll() is None:
            cls.player.stop()
        if cls.site:
            cls.site.close()
        shutil.rmtree(cls.tmp, ignore_errors=True)
        if cls.home:
            shutil.rmtree(cls.home, ignore_errors=True)

    # --- helpers -----------------------------------------------------------

    @property
    def main(self):
        return e2e.main_window(self.player.proc.pid)

    def origin(self):
        x, y, _, _ = e2e.window_geometry(self.main)
        return x, y

    def click(self, point, button=1, repeat=1):
        x, y = self.origin()
        e2e.click_at(x + point[0], y + point[1], button, repeat)

    def picture(self, area=None):
        pic = e2e.Picture.of_window(self.main)
        return pic.crop(*area) if area else pic

    def shot(self, name, wid=None, scale=None):
        path = e2e.small_screenshot(SHOTS / f"{name}.png", wid or self.main, scale)
        self.assertGreater(path.stat().st_size, 1000, path)

    def assert_moving_picture(self, area=VIDEO_AREA, what="the video area"):
        """The area shows a picture (many colours) that changes: a playing video."""
        def moving():
            try:
                a = self.picture(area)
                time.sleep(0.6)
                b = self.picture(area)
            except subprocess.CalledProcessError:
                # The window is being mapped again after a change of mode:
                # X has no pixels of it for a moment. Read it once more.
                return False
            return len(b.colours()) > 20 and a.difference(b) > 0.002
        self.assertTrue(e2e.wait_until(moving, timeout=30, step=0.3),
                        f"{what} shows no moving picture")

    def assert_still_picture(self, area=VIDEO_AREA, what="the video area"):
        def still():
            a = self.picture(area)
            time.sleep(0.8)
            return a.difference(self.picture(area)) < 0.001
        self.assertTrue(e2e.wait_until(still, timeout=30, step=0.3), f"{what} keeps changing")

    def selected_row(self):
        """(top, bottom) in window coordinates of the programme list's highlighted
        row (the selection colour is a strong blue), or None."""
        pic = self.picture(LIST_AREA)
        rows = []
        for y in range(pic.height):
            line = pic.crop(4, y, pic.width - 24, 1).data
            blue = sum(1 for i in range(0, len(line), 3) if line[i + 2] - line[i] > 80)
            if blue > 0.5 * len(line) / 3:
                rows.append(y)
        if not rows:
            return None
        return LIST_AREA[1] + rows[0], LIST_AREA[1] + rows[-1]

    def fill_list(self, section, page):
        """Section button, then a double-click on the first category: the list fills."""
        empty_panel = self.picture((2, 120, 198, 290))
        self.click(SECTION_BUTTONS[section])
        self.assertTrue(e2e.wait_until(
            lambda: self.picture((2, 120, 198, 290)).difference(empty_panel) > 0.02, 10),
            "no category list appeared")
        before = self.picture(LIST_AREA)
        self.click(CATEGORY_FIRST, repeat=2)
        self.assertTrue(self.site.wait_for_log(page, timeout=20), f"{page} was not asked for")
        self.assertTrue(e2e.wait_until(
            lambda: self.picture(LIST_AREA).difference(before) > 0.05, 20),
            "the programme list stayed empty")
        time.sleep(1.5)  # the list is filled a second time a second later

    def select_programme(self, row):
        """Selects a row of the visible programme list by keys; returns its (top, bottom)."""
        self.click((LIST_AREA[0] + 40, LIST_AREA[1] + 30))  # some row near the top
        e2e.xdo("key", "Home")
        for _ in range(row):
            e2e.xdo("key", "Down")
        time.sleep(0.6)
        band = self.selected_row()
        self.assertTrue(band, "no row is selected")
        return band

    def double_click_row(self, band):
        self.click((LIST_AREA[0] + 40, (band[0] + band[1]) // 2), repeat=2)

    # --- the walk ------------------------------------------------------------

    def test_1_each_section_category_programme_and_transport(self):
        for section, page, media in WALK:
            with self.subTest(section=section):
                self.fill_list(section, page)
                self.shot(f"programmes-{section}")
                title = e2e.window_title(self.main)
                self.double_click_row(self.select_programme(FIRST_PROGRAMME_ROW))
                self.assertTrue(self.site.wait_for_log(media, timeout=20),
                                f"no {media} request: {self.site.access_log()[-5:]}")
                self.assertTrue(e2e.wait_until(
                    lambda: e2e.window_title(self.main) != title, 10), title)
                self.assertIn("正在播放：", e2e.window_title(self.main))
                self.assert_moving_picture()
                self.shot(f"playing-{section}")

        # Transport on the HD programme now playing: pause freezes the picture,
        # play resumes it, stop ends it.
        strip = (205, 395, 120, 60)
        playing_buttons = self.picture(strip)
        self.click(PLAY_PAUSE)
        self.assert_still_picture()
        self.assertGreater(self.picture(strip).difference(playing_buttons), 0.01,
                           "the pause button did not give way to the play button")
        self.click(PLAY_PAUSE)
        self.assert_moving_picture()
        self.click(STOP)
        self.assert_still_picture()
        self.shot("stopped")

    def test_2_search_selects_the_programme(self):
        # The HD list of the first test is visible; "cctv-5" in lower case finds
        # "CCTV-5 体育高清", whose link is the only world.flv of the page.
        known = e2e.visible_windows(self.player.proc.pid)
        self.click(SEARCH_BUTTON)
        box = e2e.wait_new_window(self.player.proc.pid, known)
        self.assertIn("搜索", e2e.window_title(box))
        self.shot("search", box)
        e2e.point_into(box)
        e2e.xdo("key", "ctrl+a")
        e2e.type_text("cctv-5")
        e2e.xdo("key", "Return")
        self.assertTrue(e2e.wait_gone(box))
        time.sleep(0.5)
        self.assertEqual(e2e.visible_windows(self.player.proc.pid) - known, set(),
                         "a message appeared: the programme was not found")
        band = self.selected_row()
        self.assertTrue(band, "the search selected no row")
        self.shot("search-found")
        # The selected row is the one found: double-clicking it plays world.flv.
        self.double_click_row(band)
        self.assertTrue(e2e.wait_until(
            lambda: "CCTV-5 体育高清" in e2e.window_title(self.main), 15),
            e2e.window_title(self.main))
        self.assertTrue(self.site.wait_for_log("/media/hd/world.flv", timeout=20))
        self.assert_moving_picture()

    def test_3_full_screen_and_back(self):
        x, y, w, h = e2e.window_geometry(self.main)
        self.click((VIDEO_AREA[0] + 300, 200), repeat=2)
        full = e2e.wait_until(lambda: e2e.window_geometry(self.main)[2] > w + 200, 15)
        self.assertTrue(full, "the window did not go full screen")
        fx, fy, fw, fh = e2e.window_geometry(self.main)
        # The whole screen, not its work area: the picture is of the screen.
        self.assertEqual((fx, fy, fw, fh), (0, 0, *e2e.screen_size()))
        self.assert_moving_picture((0, 0, fw, fh), "the full screen")
        self.shot("full-screen", wid="root", scale="25%")
        e2e.click_at(fw // 2, fh // 2, repeat=2)
        self.assertTrue(e2e.wait_until(
            lambda: e2e.window_geometry(self.main)[2:] == (w, h), 15),
            e2e.window_geometry(self.main))
        self.assert_moving_picture()

    def test_4_local_file_through_the_file_dialog(self):
        pid = self.player.proc.pid
        known = e2e.visible_windows(pid)
        self.click((VIDEO_AREA[0] + 300, 200), button=3)
        menu = e2e.wait_new_window(pid, known)
        for _ in range(OPEN_LOCAL_FILE_FROM_TOP):
            e2e.xdo("key", "Down")
            time.sleep(0.05)
        e2e.xdo("key", "Return")
        self.assertTrue(e2e.wait_gone(menu))
        dialog = e2e.wait_new_window(pid, known)
        self.shot("open-local-file", dialog)
        e2e.enter_file_name(dialog, self.film)
        self.assertTrue(e2e.wait_gone(dialog), "the file dialog stayed open")

        def magenta():
            pic = self.picture(VIDEO_AREA)
            r, g, b = pic.pixel(pic.width // 2, pic.height // 5)
            return r > 150 and g < 90 and b > 100
        self.assertTrue(e2e.wait_until(magenta, 30), "the local film is not shown")
        self.assert_moving_picture()
        self.assertEqual(e2e.window_title(self.main), e2e.MAIN_TITLE)
        self.shot("local-file")


if __name__ == "__main__":
    unittest.main(verbosity=2)
