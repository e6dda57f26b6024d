"""The Python helper of the demo site starts the real server over the
generated site, logs what is asked and stops with its block."""
import os
import pathlib
import sys
import unittest
import urllib.request

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from demo_site import DemoSite  # noqa: E402


class DemoSiteHelperTest(unittest.TestCase):
    def test_serves_generated_site_and_logs(self):
        with DemoSite() as site:
            body = urllib.request.urlopen(site.url("/%E6%9C%80%E6%96%B0.txt"), timeout=10).read()
            self.assertEqual(body, b"1.7")
            self.assertTrue(site.wait_for_log("/最新.txt"))
            self.assertIn("GET /最新.txt 200", site.access_log())
            proc = site.proc
        self.assertIsNotNone(proc.poll())

    def test_missing_root_is_an_error(self):
        with self.assertRaises(RuntimeError):
            DemoSite(root="/nonexistent/quorvi-root")


if __name__ == "__main__":
    unittest.main(verbosity=2)
