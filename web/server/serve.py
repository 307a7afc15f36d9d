#!/usr/bin/env python3
"""Serves the built web page (a static folder) over HTTP on this machine.

    python3 web/server/serve.py DIR [PORT] [--public] [--timeout SECONDS] [--verbose]

PORT defaults to 8080; 0 takes a free port, whose number is then printed
alone as the first line on standard output (the browser tests start the
server so). Otherwise one line gives the address to open.

The server listens on 127.0.0.1 only, unless --public is given: then it
listens on every address of this computer, and its line gives the address
that other computers on the local network type, followed by the same
address as a QR code (drawn by qrencode, when it is installed).

Every response carries the page's security headers and asks the browser to
revalidate before it uses a cached copy, so a rebuilt page is seen at the next
load. Folders are not listed. A request the server cannot take (a broken
request line, a method other than GET and HEAD, an overlong or invalid path,
a client that takes longer than --timeout seconds to send its request) gets
a 4xx answer and its connection closed; the server goes on serving the
others. Quiet unless --verbose.
"""

import argparse
import fcntl
import hashlib
import http.server
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import urllib.parse
from functools import partial

# The page's policy is written once, beside the page's build scripts.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "make"))
import forms  # noqa: E402
import policy  # noqa: E402

# The page's own policy, and what only a header can add to it (no framing).
CONTENT_SECURITY_POLICY = policy.served()

# Each page in one file carries its own policy, which allows its inline
# script and style by their hashes; the header only adds what a page's own
# policy cannot say.
ONE_FILES = tuple("/" + form.single for form in forms.FORMS)
ONE_FILE_POLICY = policy.one_file_header()

HEADERS = {
    "Cache-Control": "no-cache",
    "Content-Security-Policy": CONTENT_SECURITY_POLICY,
    "X-Content-Type-Options": "nosniff",
    "Referrer-Policy": "no-referrer",
}

# By extension, lower case. Anything else is application/octet-stream: with
# nosniff, a file of an unknown type is never run as a script or a style.
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".htm": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".map": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".woff2": "font/woff2",
    ".woff": "font/woff",
    ".ttf": "font/ttf",
    ".otf": "font/otf",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".webp": "image/webp",
    ".jpg": "image/jpeg",
    ".jpeg": "image/jpeg",
    ".gif": "image/gif",
    ".txt": "text/plain; charset=utf-8",
    ".xml": "application/xml",
}


# The longest request line taken; a longer one is answered 414. The page's
# own paths are a few dozen bytes.
MAX_REQUEST_LINE = 8192


class Handler(http.server.SimpleHTTPRequestHandler):
    verbose = False
    protocol_version = "HTTP/1.1"  # keep-alive: the page loads a dozen files at once
    timeout = 20  # seconds for a client to send its request (the socket's timeout)
    # Errors found before the request's version is known are answered in
    # HTTP/1.0, with a status line and headers (HTTP/0.9 answers have none).
    default_request_version = "HTTP/1.0"

    def handle_one_request(self):
        # The base class's, with every fault of the request answered with a
        # 4xx: its own would answer an unknown method with 501, a two-word
        # request line in HTTP/0.9 (no status, no headers), and a client
        # that stops half-way with nothing at all.
        self.command = None
        self.requestline = ""
        self.request_version = self.default_request_version
        try:
            self.raw_requestline = self.rfile.readline(MAX_REQUEST_LINE + 1)
            if not self.raw_requestline:
                self.close_connection = True
                return
            if len(self.raw_requestline) > MAX_REQUEST_LINE:
                self.send_error(414, "Request line too long")
                return
            words = str(self.raw_requestline, "iso-8859-1").rstrip("\r\n").split()
            if len(words) != 3:
                self.send_error(400, "Bad request line")
                return
            if not self.parse_request():
                return
            if self.headers.defects:  # a header line without a colon, say
                self.send_error(400, "Bad header")
                return
        except TimeoutError:
            self.send_error(408, "Request timed out")
            return
        except OSError:
            # The client went away while it sent its request.
            self.close_connection = True
            return
        if self.command not in ("GET", "HEAD"):
            self.send_error(405, "Only GET and HEAD are served")
            return
        getattr(self, "do_" + self.command)()
        self.wfile.flush()

    def send_error(self, code, message=None, explain=None):
        if code == 405:
            self.allow = True
        super().send_error(code, message, explain)
        # After an error the connection is closed: whatever the client sends
        # next can no longer be told apart from the faulty request.
        self.close_connection = True

    def send_head(self):
        path = urllib.parse.unquote(self.path.split("?", 1)[0].split("#", 1)[0], errors="surrogatepass")
        if "\0" in path:
            self.send_error(400, "Bad path")
            return None
        # Revalidation by the file's content, not its time: a folder
        # replaced by a newer build may well carry older or equal times (a
        # copy, an unpacked archive), and a browser told "not modified"
        # about a changed service worker would never update.
        del self.headers["If-Modified-Since"]
        self.etag = self.content_tag()
        if self.etag and self.etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            self.end_headers()
            return None
        try:
            return super().send_head()
        except ValueError:  # a path no file name can hold (an unpaired surrogate, say)
            self.send_error(400, "Bad path")
            return None

    def content_tag(self):
        """The ETag of the file the request names (a hash of its bytes), or
        None when it names none: a folder's URL without its closing slash is
        redirected, and nothing else has a tag."""
        try:
            full = self.translate_path(self.path)
            if os.path.isdir(full):
                if not self.path.split("?", 1)[0].endswith("/"):
                    return None
                full = os.path.join(full, "index.html")
            with open(full, "rb") as f:
                return '"' + hashlib.sha256(f.read()).hexdigest()[:32] + '"'
        except (OSError, ValueError):
            return None

    def end_headers(self):
        if getattr(self, "etag", None):
            self.send_header("ETag", self.etag)
            self.etag = None
        if getattr(self, "allow", False):
            self.send_header("Allow", "GET, HEAD")
            self.allow = False
        one_file = urllib.parse.urlsplit(getattr(self, "path", "") or "").path.endswith(ONE_FILES)
        for name, value in HEADERS.items():
            if name == "Content-Security-Policy" and one_file:
                value = ONE_FILE_POLICY
            self.send_header(name, value)
        super().end_headers()

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1].lower(), "application/octet-stream")

    def list_directory(self, path):
        self.send_error(404, "Not found")
        return None

    def log_message(self, format, *args):  # noqa: A002 (the base class's name)
        if self.verbose:
            super().log_message(format, *args)


def network_addresses():
    """This computer's IPv4 addresses on its networks, the interface of the
    default route first; loopback left out. Asks the kernel only: nothing is
    sent anywhere."""
    default = set()
    try:
        with open("/proc/net/route", encoding="ascii") as f:
            for line in f.readlines()[1:]:
                fields = line.split()
                if len(fields) > 1 and fields[1] == "00000000":
                    default.add(fields[0])
    except OSError:
        pass
    found = []
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        for _, name in socket.if_nameindex():
            try:
                packed = fcntl.ioctl(s.fileno(), 0x8915,  # SIOCGIFADDR
                                     struct.pack("256s", name[:15].encode()))
            except OSError:
                continue  # no IPv4 address on it
            address = socket.inet_ntoa(packed[20:24])
            if not address.startswith("127."):
                found.append((name not in default, address))
    return [address for _, address in sorted(found, key=lambda f: f[0])]


def qr_code(text):
    """The text as a QR code for the terminal, or None without qrencode."""
    tool = shutil.which("qrencode")
    if not tool:
        return None
    try:
        done = subprocess.run([tool, "-t", "UTF8", "-m", "2", text], capture_output=True, check=True, timeout=10)
    except (OSError, subprocess.SubprocessError):
        return None
    return done.stdout.decode("utf-8", "replace")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    # A class loading the page at once opens a few hundred connections
    # together (each browser several); the default queue of 5 would refuse
    # most of them.
    request_queue_size = socket.SOMAXCONN

    def handle_error(self, request, client_address):
        # A browser that drops a connection mid-response is no fault of ours.
        if Handler.verbose:
            super().handle_error(request, client_address)


def _interrupt(signum, frame):
    raise KeyboardInterrupt


def main(argv=None):
    parser = argparse.ArgumentParser(description="Serve the built web page.")
    parser.add_argument("dir", help="the folder to serve (the built page)")
    parser.add_argument("port", nargs="?", type=int, default=8080,
                        help="the port (default 8080; 0 takes a free one and prints it)")
    parser.add_argument("--public", action="store_true",
                        help="listen on every address, not only 127.0.0.1")
    parser.add_argument("--timeout", type=float, default=Handler.timeout,
                        help=f"seconds a client may take to send its request (default {Handler.timeout})")
    parser.add_argument("--verbose", action="store_true", help="log every request on stderr")
    args = parser.parse_args(argv)

    if not os.path.isdir(args.dir):
        parser.error(f"no such folder: {args.dir}")
    if not 0 <= args.port <= 65535:
        parser.error(f"not a port: {args.port}")

    if not args.timeout > 0:
        parser.error(f"not a time: {args.timeout}")

    Handler.verbose = args.verbose
    Handler.timeout = args.timeout
    host = "0.0.0.0" if args.public else "127.0.0.1"
    handler = partial(Handler, directory=os.path.abspath(args.dir))
    try:
        server = Server((host, args.port), handler)
    except OSError as e:
        print(f"serve.py: cannot listen on {host}:{args.port}: {e.strerror}", file=sys.stderr)
        return 1

    port = server.server_address[1]
    if args.port == 0:
        print(port, flush=True)
    elif not args.public:
        print(f"Tanrelo: http://127.0.0.1:{port}/ on this computer (Ctrl+C stops)", flush=True)
    else:
        addresses = network_addresses()
        if not addresses:
            print(f"Tanrelo: http://127.0.0.1:{port}/ on this computer only: it is on no network "
                  "(Ctrl+C stops)", flush=True)
        else:
            url = f"http://{addresses[0]}:{port}/"
            others = "".join(f", or http://{a}:{port}/" for a in addresses[1:])
            print(f"Tanrelo for the class: learners type {url}{others} (Ctrl+C stops)", flush=True)
            code = qr_code(url)
            if code:
                print(code, end="", flush=True)

    # Stopped by a signal as by Ctrl+C: the listening socket is closed on the way out.
    signal.signal(signal.SIGTERM, _interrupt)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
