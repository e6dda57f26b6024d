"""A real SMTP server (aiosmtpd) on a free loopback port for the mail tests.

Prints "PORT <n>" once it listens, then one JSON line per message received,
with the envelope and the message decoded by Python's email package.
Ends when its standard input closes.

Options: --user U --password P   require AUTH with these credentials
         --cert FILE --key FILE  offer STARTTLS with this certificate
         --fail-data             refuse every message at DATA
"""

import argparse
import email
import email.header
import email.policy
import json
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Handler:
    def __init__(self, fail_data):
        self.fail_data = fail_data

    async def handle_DATA(self, server, session, envelope):
        if self.fail_data:
            return "554 5.6.0 Message refused"
        msg = email.message_from_bytes(envelope.content, policy=email.policy.compat32)
        raw_subject = msg.get("Subject", "")
        subject = str(email.header.make_header(email.header.decode_header(raw_subject)))
        payload = msg.get_payload(decode=True) or b""
        charset = msg.get_content_charset() or "ascii"
        out = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": msg.get("From", ""),
            "to": msg.get("To", ""),
            "raw_subject": raw_subject,
            "subject": subject,
            "body": payload.decode(charset),
            "date": msg.get("Date", ""),
            "message_id": msg.get("Message-ID", ""),
            "content_type": msg.get("Content-Type", ""),
            "tls": session.ssl is not None,
            "authenticated": bool(session.authenticated),
            "longest_line": max(len(l) for l in envelope.content.split(b"\r\n")),
        }
        print(json.dumps(out, ensure_ascii=False), flush=True)
        return "250 OK"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--user")
    ap.add_argument("--password")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--fail-data", action="store_true")
    args = ap.parse_args()

    kwargs = {}
    if args.user is not None:
        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = (isinstance(auth_data, LoginPassword)
                  and auth_data.login == args.user.encode()
                  and auth_data.password == args.password.encode())
            # A refusal must be handled=False or the server sends no reply.
            return AuthResult(success=ok, handled=False)
        kwargs.update(authenticator=authenticator, auth_required=True,
                      auth_require_tls=args.cert is not None)
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        kwargs.update(tls_context=context, require_starttls=True)

    port = free_port()
    controller = Controller(Handler(args.fail_data), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print(f"PORT {port}", flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
