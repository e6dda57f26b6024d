"""The Debian package: built with CPack from this build, unpacked into a
temporary folder (dpkg-deb -x, nothing installed on the system), and the
unpacked program started against the demo site with a film given on its
command line: its window shows, its modules are found in lib/quorvi/controls,
and the film plays as the desktop's media interface reports on a private
session bus."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))

import quorvi_e2e as e2e  # noqa: E402
from demo_site import BUILD, DemoSite  # noqa: E402


def tool(name, package):
    path = shutil.which(name)
    if not path:
        raise AssertionError(f"{name} not found: install the Debian package {package}")
    return path


class SessionBus:
    """A private dbus-daemon --session."""

    def __init__(self):
        self.proc = subprocess.Popen([tool("dbus-daemon", "dbus"), "--session", "--nofork",
                                      "--nopidfile", "--print-address"],
                                     stdout=subprocess.PIPE, text=True)
        self.address = self.proc.stdout.readline().strip()
        if not self.address:
            raise AssertionError("dbus-daemon gave no address")

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        self.proc.stdout.close()


def mpris(bus, prop):
    """A property of the player interface read with python3-dbus, None while there is none."""
    try:
        import dbus
    except ImportError as e:
        raise AssertionError("python3-dbus is needed: install the Debian package python3-dbus") from e
    conn = dbus.bus.BusConnection(bus.address)
    try:
        obj = conn.get_object("org.mpris.MediaPlayer2.quorvi", "/org/mpris/MediaPlayer2")
        return obj.Get("org.mpris.MediaPlayer2.Player", prop,
                       dbus_interface="org.freedesktop.DBus.Properties")
    except dbus.DBusException:
        return None
    finally:
        conn.close()


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = pathlib.Path(tempfile.mkdtemp(prefix="quorvi-package-"))
        r = subprocess.run([tool("cpack", "cmake"), "-G", "DEB",
                            "--config", str(BUILD / "CPackConfig.cmake"), "-B", str(cls.tmp)],
                           capture_output=True, text=True, timeout=300)
        debs = list(cls.tmp.glob("*.deb"))
        if r.returncode != 0 or not debs:
            raise AssertionError("cpack failed (needs dpkg-dev):\n" + r.stdout + r.stderr)
        cls.deb = debs[0]
        cls.root = cls.tmp / "root"
        subprocess.run([tool("dpkg-deb", "dpkg"), "-x", str(cls.deb), str(cls.root)], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_1_contents_and_dependencies(self):
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                              text=True).stdout.strip()
        self.assertEqual(self.deb.name, f"quorvi_1.7_{arch}.deb")
        usr = self.root / "usr"
        for path in ("bin/quorvi", "lib/quorvi/controls/QvodPlayer.so",
                     "lib/quorvi/controls/Flash.so", "share/applications/quorvi.desktop",
                     "share/metainfo/example.quorvi.Quorvi.metainfo.xml"):
            self.assertTrue((usr / path).is_file(), path)
        self.assertTrue(list((usr / "share/quorvi/皮肤").glob("*.she")))
        for size in (16, 22, 24, 32, 48, 64, 128, 256):
            self.assertTrue((usr / f"share/icons/hicolor/{size}x{size}/apps/quorvi.png").is_file())
        depends = subprocess.run(["dpkg-deb", "-f", str(self.deb), "Depends"],
                                 capture_output=True, text=True).stdout
        for library in ("libqt6core6", "libmpv", "libcurl"):
            self.assertIn(library, depends)

    def test_2_unpacked_program_plays_a_film(self):
        with DemoSite() as site:
            film = site.root / "media" / "film" / "storm.mp4"
            self.assertTrue(film.is_file(), film)
            bus = SessionBus()
            home = e2e.demo_site_config(site)
            env = dict(os.environ, XDG_CONFIG_HOME=home, QUORVI_MPV_AO="null",
                       DBUS_SESSION_BUS_ADDRESS=bus.address)
            # Its own single instance and data, apart from other programs running.
            for var, sub in (("XDG_RUNTIME_DIR", "runtime"), ("XDG_DATA_HOME", "data")):
                folder = pathlib.Path(home, sub)
                folder.mkdir(mode=0o700, exist_ok=True)
                env[var] = str(folder)
            env.pop("QT_QPA_PLATFORM", None)
            # The web engine's sandbox cannot run as root: then it is asked off.
            sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
            proc = subprocess.Popen([str(self.root / "usr/bin/quorvi")] + sandbox + [str(film)],
                                    env=env,
                                    cwd=str(self.tmp), stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT)
            try:
                e2e.main_window(proc.pid, timeout=30)
                deadline = time.time() + 30
                status = None
                while time.time() < deadline and proc.poll() is None:
                    status = mpris(bus, "PlaybackStatus")
                    if status == "Playing" and mpris(bus, "Position") > 500000:
                        break
                    time.sleep(0.3)
                self.assertEqual(status, "Playing")
                meta = mpris(bus, "Metadata")
                self.assertEqual(str(meta["xesam:title"]), "storm.mp4")
            finally:
                proc.terminate()
                try:
                    out, _ = proc.communicate(timeout=30)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    out, _ = proc.communicate()
                bus.close()
            text = out.decode("utf-8", "replace")
            self.assertEqual(proc.returncode, 0, text)
            # A normal run prints nothing, hardware decoding's probing included.
            self.assertEqual(text, "", "printed on a normal run:\n" + text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
