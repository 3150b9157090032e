#!/usr/bin/env python3
"""Serves the browser site to this machine only, as ./play --web does.

    scripts/serve-site.py SITE_DIR [--port N]
    scripts/serve-site.py --check [--port N]   only sees that the port is free

Files are sent with their web types, and compressed where the build left a .gz beside them and
the browser takes gzip. A port another program holds is said in one line, with exit code 3;
an unusable port or folder exits with 2.
"""

import argparse
import errno
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".demo": "text/plain; charset=utf-8",
}


def handler_for(root):
    class Site(http.server.BaseHTTPRequestHandler):
        server_version = "huxlerama-site"

        def file_of(self):
            path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
            full = os.path.realpath(os.path.join(root, "." + path))
            if os.path.isdir(full):
                full = os.path.join(full, "index.html")
            # Only files inside the site, whatever the path says.
            if full != root and not full.startswith(root + os.sep):
                return None
            return full if os.path.isfile(full) else None

        def send(self, head_only):
            full = self.file_of()
            if full is None:
                self.send_error(404, "Not found")
                return
            headers = {"Content-Type": TYPES.get(os.path.splitext(full)[1], "application/octet-stream"),
                       "Cache-Control": "no-cache"}
            takes_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
            if os.path.isfile(full + ".gz"):
                headers["Vary"] = "Accept-Encoding"
                if takes_gzip:
                    full += ".gz"
                    headers["Content-Encoding"] = "gzip"
            try:
                with open(full, "rb") as f:
                    body = f.read()
            except OSError:
                self.send_error(404, "Not found")
                return
            self.send_response(200)
            for k, v in headers.items():
                self.send_header(k, v)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if not head_only:
                self.wfile.write(body)

        def do_GET(self):
            self.send(False)

        def do_HEAD(self):
            self.send(True)

        def log_message(self, format, *args):
            pass

    return Site


def main():
    parser = argparse.ArgumentParser(description="Serves the browser site on 127.0.0.1.")
    parser.add_argument("site", nargs="?", help="the site folder (build-web/site)")
    parser.add_argument("--port", type=int, default=8000, help="the port (default 8000)")
    parser.add_argument("--check", action="store_true", help="only see that the port is free")
    args = parser.parse_args()
    if not 1 <= args.port <= 65535:
        print(f"serve-site: {args.port} is not a port: give one from 1 to 65535", file=sys.stderr)
        return 2
    root = os.path.realpath(args.site or ".")
    if not args.check and (not args.site or not os.path.isfile(os.path.join(root, "index.html"))):
        print(f"serve-site: {args.site} holds no site (no index.html): build it first", file=sys.stderr)
        return 2
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler_for(root))
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            print(f"Port {args.port} is taken by another program: stop it, or choose another port "
                  f"with --port N", file=sys.stderr)
            return 3
        print(f"serve-site: cannot serve on port {args.port}: {e.strerror}", file=sys.stderr)
        return 2
    if args.check:
        server.server_close()
        return 0
    print(f"Huxlerama in the browser: http://127.0.0.1:{args.port}/ (Ctrl+C stops it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
