#!/usr/bin/env python3
"""The server of ./play --web, run as a program on a site folder of a few files."""

import gzip
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import unittest

SERVER = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "serve-site.py")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class ServeSite(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.site = os.path.join(cls.dir.name, "site")
        os.mkdir(cls.site)
        cls.wasm = bytes(range(256)) * 64
        with open(os.path.join(cls.site, "index.html"), "w") as f:
            f.write("<!doctype html>")
        with open(os.path.join(cls.site, "huxlerama.wasm"), "wb") as f:
            f.write(cls.wasm)
        with open(os.path.join(cls.site, "huxlerama.wasm.gz"), "wb") as f:
            f.write(gzip.compress(cls.wasm))
        with open(os.path.join(cls.dir.name, "secret.txt"), "w") as f:
            f.write("outside the site")
        cls.port = free_port()
        cls.server = subprocess.Popen([sys.executable, SERVER, cls.site, "--port", str(cls.port)],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        cls.banner = cls.server.stdout.readline()

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(10)
        cls.server.stdout.close()
        cls.server.stderr.close()
        cls.dir.cleanup()

    def get(self, path, headers=None):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            c.request("GET", path, headers=headers or {})
            r = c.getresponse()
            return r.status, dict(r.getheaders()), r.read()
        finally:
            c.close()

    def test_says_where_it_serves(self):
        self.assertEqual(self.banner.strip(),
                         f"Huxlerama in the browser: http://127.0.0.1:{self.port}/ (Ctrl+C stops it)")

    def test_sends_the_compressed_copy_only_to_a_browser_that_takes_it(self):
        status, headers, body = self.get("/huxlerama.wasm", {"Accept-Encoding": "gzip, br"})
        self.assertEqual(status, 200)
        self.assertEqual(headers["Content-Encoding"], "gzip")
        self.assertEqual(headers["Content-Type"], "application/wasm")
        self.assertEqual(headers["Vary"], "Accept-Encoding")
        self.assertEqual(gzip.decompress(body), self.wasm)
        status, headers, body = self.get("/huxlerama.wasm")
        self.assertNotIn("Content-Encoding", headers)
        self.assertEqual(body, self.wasm)

    def test_serves_nothing_outside_the_site(self):
        for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/nothing.js"]:
            with self.subTest(path=path):
                self.assertEqual(self.get(path)[0], 404)
        self.assertEqual(self.get("/")[2], b"<!doctype html>")

    def test_a_taken_port_is_one_line_and_its_own_exit_code(self):
        for args in [[self.site], ["--check"]]:
            with self.subTest(args=args):
                r = subprocess.run([sys.executable, SERVER, *args, "--port", str(self.port)],
                                   capture_output=True, text=True, timeout=30)
                self.assertEqual(r.returncode, 3)
                self.assertEqual(r.stdout, "")
                self.assertEqual(r.stderr,
                                 f"Port {self.port} is taken by another program: stop it, or "
                                 "choose another port with --port N\n")


if __name__ == "__main__":
    unittest.main()
