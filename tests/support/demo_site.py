"""The demo publisher site for whole-program tests written in Python: the
built server (quorvi-site) on a free loopback port over the generated site
(generated once when missing) or over a given folder.

    from demo_site import DemoSite      # sys.path: tests/support
    with DemoSite() as site:
        site.base                        # "http://127.0.0.1:<port>"
        site.wait_for_log("/最新.txt")
"""
import os
import pathlib
import subprocess
import tempfile
import time

SOURCE = pathlib.Path(os.environ.get("QUORVI_SOURCE_DIR",
                                     pathlib.Path(__file__).resolve().parents[2]))
BUILD = pathlib.Path(os.environ.get("QUORVI_BUILD_DIR", SOURCE / "build"))
BIN = pathlib.Path(os.environ.get("QUORVI_BIN_DIR", BUILD / "bin"))


def generated_root():
    """The generated site under the build tree, generated when missing or stale."""
    subprocess.run([str(SOURCE / "scripts" / "make-site"), str(BUILD)], check=True,
                   stdout=subprocess.DEVNULL, timeout=300)
    return BUILD / "site" / "root"


class DemoSite:
    def __init__(self, root=None, timeout=15):
        self.root = pathlib.Path(root) if root else generated_root()
        self._logdir = tempfile.TemporaryDirectory(prefix="quorvi-site-log-")
        self.log_file = pathlib.Path(self._logdir.name, "access.log")
        self.proc = subprocess.Popen(
            [str(BIN / "quorvi-site"), "--port", "0", "--root", str(self.root),
             "--log", str(self.log_file)],
            stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline().strip()  # "PORT <n>", or "" when it failed
        if not line.startswith("PORT "):
            self.close()
            raise RuntimeError("quorvi-site did not start over %s" % self.root)
        self.port = int(line.split()[1])
        self.base = "http://127.0.0.1:%d" % self.port

    def url(self, path):
        return self.base + path

    def access_log(self):
        """The logged requests, one "METHOD PATH STATUS" text each."""
        try:
            return self.log_file.read_text(encoding="utf-8").splitlines()
        except FileNotFoundError:
            return []

    def wait_for_log(self, path_prefix, timeout=10):
        deadline = time.time() + timeout
        while True:
            for line in self.access_log():
                parts = line.split(" ")
                if len(parts) >= 3 and " ".join(parts[1:-1]).startswith(path_prefix):
                    return True
            if time.time() >= deadline:
                return False
            time.sleep(0.05)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=5)
        if self.proc.stdout:
            self.proc.stdout.close()
        self._logdir.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
