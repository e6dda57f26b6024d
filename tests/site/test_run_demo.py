"""`make run`'s script: the demo site and the mail sink come up before the
player, the player reads the demo settings file, mail lands in the outbox,
both helpers stop with the player, and a second run is refused."""
import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

SRC = os.environ.get("QUORVI_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("QUORVI_BUILD_DIR", os.path.join(SRC, "build"))

# Stands in for the player: checks what the player would use, then waits for
# a file to appear (so that a second run can be tried meanwhile).
FAKE_PLAYER = r'''#!/usr/bin/python3
import configparser, os, smtplib, sys, time, urllib.request
from email.mime.text import MIMEText
conf = os.path.join(os.environ["XDG_CONFIG_HOME"], "quorvi", "quorvi.conf")
c = configparser.ConfigParser()
c.read(conf)
base = c["site"]["base"]
latest = urllib.request.urlopen(base + "/%E6%9C%80%E6%96%B0.txt", timeout=10).read()
m = MIMEText("测试反馈", "plain", "utf-8")
m["Subject"] = "反馈"
m["From"] = "report@quorvi.example"
m["To"] = "feedback@quorvi.example"
with smtplib.SMTP(c["mail"]["server"], int(c["mail"]["port"]), timeout=10) as s:
    s.sendmail("report@quorvi.example", ["feedback@quorvi.example"], m.as_bytes())
with open(sys.argv[1], "w") as out:
    out.write(base + " " + latest.decode() + " sandbox-off=" + os.environ.get("QUORVI_NO_SANDBOX", "") + "\n")
deadline = time.time() + 60
while not os.path.exists(sys.argv[2]) and time.time() < deadline:
    time.sleep(0.05)
sys.exit(7)
'''


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def port_open(port):
    with socket.socket() as s:
        s.settimeout(1)
        return s.connect_ex(("127.0.0.1", port)) == 0


def wait_for(pred, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if pred():
            return True
        time.sleep(0.1)
    return pred()


class RunDemoTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.player = os.path.join(self.dir, "player")
        with open(self.player, "w") as f:
            f.write(FAKE_PLAYER)
        os.chmod(self.player, 0o755)
        self.site_port = free_port()
        self.mail_port = free_port()
        self.env = dict(os.environ, DISPLAY=":404", QUORVI_BUILD_DIR=BUILD,
                        QUORVI_DEMO_PLAYER=self.player,
                        QUORVI_DEMO_STATE=os.path.join(self.dir, "state"),
                        QUORVI_DEMO_SITE_PORT=str(self.site_port),
                        QUORVI_DEMO_MAIL_PORT=str(self.mail_port))
        # Whether the sandbox goes off is run-demo's own choice.
        self.env.pop("QUORVI_NO_SANDBOX", None)

    def tearDown(self):
        self.tmp.cleanup()

    def run_demo(self, *args, env=None):
        return subprocess.Popen([os.path.join(SRC, "scripts", "run-demo"), *args],
                                env=env or self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True)

    def test_demo_runs_player_against_site_and_sink_then_stops_them(self):
        seen = os.path.join(self.dir, "seen")
        release = os.path.join(self.dir, "release")
        first = self.run_demo(seen, release)
        try:
            # Site generation may take up to a minute on the first run.
            self.assertTrue(wait_for(lambda: os.path.exists(seen), 240))
            with open(seen) as f:
                # As root the player is asked explicitly to run without the sandbox.
                self.assertEqual(f.read().split(), ["http://127.0.0.1:%d" % self.site_port, "1.7",
                                                    "sandbox-off=" + ("1" if os.geteuid() == 0 else "")])
            outbox = os.path.join(self.dir, "state", "outbox")
            mails = [n for n in os.listdir(outbox) if n.endswith(".eml")]
            self.assertEqual(len(mails), 1)
            with open(os.path.join(outbox, mails[0]), "rb") as f:
                self.assertIn(b"X-Envelope-To: feedback@quorvi.example", f.read())
            with open(os.path.join(self.dir, "state", "access.log"), encoding="utf-8") as f:
                self.assertIn("GET /最新.txt 200", f.read().splitlines())

            second = self.run_demo(seen, release)
            out, _ = second.communicate(timeout=30)
            self.assertEqual(second.returncode, 1)
            self.assertIn("already running", out)
            self.assertTrue(port_open(self.site_port))
        finally:
            open(release, "w").close()
            out, _ = first.communicate(timeout=60)
        self.assertEqual(first.returncode, 7, out)  # the player's own exit status
        self.assertFalse(port_open(self.site_port))
        self.assertFalse(port_open(self.mail_port))

    def test_busy_site_port_is_reported(self):
        with socket.socket() as busy:
            busy.bind(("127.0.0.1", self.site_port))
            busy.listen()
            proc = self.run_demo(os.path.join(self.dir, "seen"), os.path.join(self.dir, "x"))
            out, _ = proc.communicate(timeout=240)
        self.assertEqual(proc.returncode, 1)
        self.assertIn("could not start on port %d" % self.site_port, out)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "seen")))
        self.assertFalse(port_open(self.mail_port))

    def test_without_display_it_says_how_to_run(self):
        env = {k: v for k, v in self.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        proc = self.run_demo(env=env)
        out, _ = proc.communicate(timeout=30)
        self.assertEqual(proc.returncode, 1)
        self.assertIn("xvfb-run", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
