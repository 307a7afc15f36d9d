#!/usr/bin/env python3
"""Serves the built web page (a static folder) over HTTP on this machine.

    python3 web/serve.py DIR [PORT] [--public] [--verbose]

PORT defaults to 8080; 0 takes a free port, whose number is then printed
alone as the first line on standard output (the browser tests start the
server so). The server listens on 127.0.0.1 only, unless --public is given.
Every response carries the page's security headers and asks the browser to
revalidate before it uses a cached copy, so a rebuilt page is seen at the next
load. Folders are not listed. Quiet unless --verbose.
"""

import argparse
import http.server
import os
import signal
import sys
from functools import partial

# The page's own policy: everything from its own origin, WebAssembly
# compiled from its own module, nothing inline, no framing.
CONTENT_SECURITY_POLICY = "; ".join([
    "default-src 'self'",
    "script-src 'self' 'wasm-unsafe-eval'",
    "style-src 'self'",
    "img-src 'self' data:",
    "font-src 'self'",
    "connect-src 'self'",
    "worker-src 'self'",
    "manifest-src 'self'",
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'none'",
    "frame-ancestors 'none'",
])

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


class Handler(http.server.SimpleHTTPRequestHandler):
    verbose = False
    protocol_version = "HTTP/1.1"  # keep-alive: the page loads a dozen files at once

    def end_headers(self):
        for name, value in HEADERS.items():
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


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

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
    parser.add_argument("--verbose", action="store_true", help="log every request on stderr")
    args = parser.parse_args(argv)

    if not os.path.isdir(args.dir):
        parser.error(f"no such folder: {args.dir}")
    if not 0 <= args.port <= 65535:
        parser.error(f"not a port: {args.port}")

    Handler.verbose = args.verbose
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
    else:
        shown = "127.0.0.1" if not args.public else host
        print(f"Serving {args.dir} at http://{shown}:{port}/ (Ctrl+C stops)", flush=True)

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
