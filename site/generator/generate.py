#!/usr/bin/python3
"""Writes the demo publisher's site into a folder: catalogue pages, version
files, service pages, the video-sharing site and (unless --no-media) media.

Absolute addresses inside pages are written as {{SITE}} ("http://host:port")
and {{HOST}} ("host:port"); the server fills them in with the address the
page was asked for, so the site works on any port.

Usage: generate.py OUT_DIR [--no-media]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue as cat  # noqa: E402
import pages  # noqa: E402


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    pages.write_all(out)
    if "--no-media" not in argv:
        try:
            import media
        except ImportError:
            media = None
        if media:
            media.write_all(out)
            import torrents
            pages.write_film_pages(out, torrents.write_all(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
