"""A loopback SMTP server for the mail tests (aiosmtpd).

Every message received is written to OUT/<n>.eml (as received) and OUT/<n>.json (what a
mail reader sees: decoded headers, body text, attachments saved as OUT/<n>-<i>.bin).
Prints "PORT <number>" once it accepts connections, then runs until killed.
"""
import argparse
import email
import email.policy
import json
import os
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def mailboxes(header):
    """Display name and address of every mailbox, as "name <address>" or the address alone."""
    if header is None:
        return []
    return ["%s <%s>" % (a.display_name, a.addr_spec) if a.display_name else a.addr_spec
            for a in header.addresses]


class Handler:
    def __init__(self, out, refuse, discard):
        self.out = out
        self.refuse = refuse
        self.discard = discard
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse and self.refuse in address:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        if self.discard:
            return "250 Message accepted for delivery"
        base = os.path.join(self.out, str(self.count))
        raw = envelope.original_content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain",))
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None,
            "auth": session.authenticated,
            "from": mailboxes(msg["from"]),
            "to": mailboxes(msg["to"]),
            "cc": mailboxes(msg["cc"]),
            "subject": str(msg["subject"]),
            "date": str(msg["date"]),
            "message_id": str(msg["message-id"]),
            "body": body.get_content() if body is not None else None,
            "defects": [str(d) for d in msg.defects],
            "attachments": [],
        }
        for i, part in enumerate(msg.iter_attachments()):
            path = "%s-%d.bin" % (base, i)
            with open(path, "wb") as f:
                f.write(part.get_payload(decode=True))
            info["attachments"].append({"filename": part.get_filename(),
                                        "content_type": part.get_content_type(),
                                        "file": path,
                                        "defects": [str(d) for d in part.defects]})
        with open(base + ".tmp", "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False)
        os.replace(base + ".tmp", base + ".json")
        return "250 Message accepted for delivery"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True)
    p.add_argument("--starttls", nargs=2, metavar=("CERT", "KEY"))
    p.add_argument("--implicit-tls", nargs=2, metavar=("CERT", "KEY"))
    p.add_argument("--auth", metavar="USER:PASSWORD")
    p.add_argument("--refuse-rcpt", metavar="TEXT")
    p.add_argument("--discard", action="store_true", help="accept and forget (timing runs)")
    a = p.parse_args()

    kwargs = {}
    if a.starttls:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(*a.starttls)
        kwargs.update(tls_context=ctx, require_starttls=False)
    if a.auth:
        user, password = a.auth.split(":", 1)

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
                  and auth_data.password.decode() == password)
            return AuthResult(success=ok, handled=False)

        kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=False)
    ssl_context = None
    if a.implicit_tls:
        ssl_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ssl_context.load_cert_chain(*a.implicit_tls)

    port = free_port()
    controller = Controller(Handler(a.out, a.refuse_rcpt, a.discard), hostname="127.0.0.1", port=port,
                            ssl_context=ssl_context, data_size_limit=None, **kwargs)
    controller.start()
    print("PORT %d" % port, flush=True)
    try:
        while True:
            time.sleep(3600)
    finally:
        controller.stop()


if __name__ == "__main__":
    sys.exit(main())
