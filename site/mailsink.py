#!/usr/bin/python3
"""The demo site's mail sink: a real SMTP server (aiosmtpd) on loopback that
keeps every message it receives as a file in an outbox folder.

Usage: mailsink.py --outbox DIR [--port N] [--bind ADDR]
--port 0 picks a free port. Prints "PORT <n>" once it listens; runs until
SIGINT or SIGTERM. Each message becomes DIR/<time>-<n>.eml (the raw message
with the envelope as X-Envelope-* headers in front).
"""
import argparse
import asyncio
import os
import signal
import socket
import sys
import threading
import time

from aiosmtpd.controller import Controller


class Outbox:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            name = "%s-%04d.eml" % (time.strftime("%Y%m%d-%H%M%S"), self.count)
        head = "X-Envelope-From: %s\r\nX-Envelope-To: %s\r\n" % (
            envelope.mail_from, ", ".join(envelope.rcpt_tos))
        content = envelope.original_content or envelope.content
        if isinstance(content, str):
            content = content.encode("utf-8")
        path = os.path.join(self.folder, name)
        tmp = path + ".part"
        with open(tmp, "wb") as f:
            f.write(head.encode("utf-8", "replace") + content)
        os.replace(tmp, path)  # a reader never sees half a message
        print("mail sink: stored %s" % path, file=sys.stderr, flush=True)
        return "250 OK: stored"


def free_port(bind):
    with socket.socket() as s:
        s.bind((bind, 0))
        return s.getsockname()[1]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--outbox", required=True)
    ap.add_argument("--port", type=int, default=2525)
    ap.add_argument("--bind", default="127.0.0.1")
    args = ap.parse_args()
    os.makedirs(args.outbox, exist_ok=True)
    port = args.port or free_port(args.bind)
    controller = Controller(Outbox(args.outbox), hostname=args.bind, port=port)
    try:
        controller.start()
    except Exception as e:  # noqa: BLE001 - told to the user as it is
        print("mail sink: cannot listen on %s:%d (%s)" % (args.bind, port, e), file=sys.stderr)
        return 1
    print("PORT %d" % port, flush=True)
    done = threading.Event()
    for sig in (signal.SIGINT, signal.SIGTERM):
        signal.signal(sig, lambda *_: done.set())
    done.wait()
    controller.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
