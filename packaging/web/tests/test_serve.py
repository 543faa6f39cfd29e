#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""serve.py, the local web host of scripts/cross.sh web --serve, as a browser meets it: which
names it answers with which bytes and types, and that nothing else of the machine is reachable
through it. The browser tests' host (tests/web/server.mjs, under node: $KVOTARIUM_NODE or the
one on the path) must answer with the same bytes and types, since both apply site_names.py's
rule. Run against a small site of its own, so it needs no build."""

import http.client
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

SERVE = pathlib.Path(__file__).resolve().parent.parent / "serve.py"
TEST_HOST = pathlib.Path(__file__).resolve().parents[3] / "tests/web/server.mjs"


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        root = pathlib.Path(cls.temp.name)
        # A secret beside the site and the lists: what a path outside the known names would reach.
        (root / "secret.txt").write_bytes(b"secret\n")
        site = root / "site"
        (site / "icons").mkdir(parents=True)
        (site / "fonts").mkdir()
        cls.site_files = {
            "index.html": b"<!doctype html><title>k</title>\n",
            "boot.js": b"// boot\n",
            "kvotarium.wasm": b"\0asm\1\0\0\0",
            "manifest.webmanifest": b"{}\n",
            "icons/kvotarium-192.png": b"\x89PNG\r\n",
            "icon-error.svg": b"<svg/>\n",
            "fonts/tahoma-latin.woff2": b"wOF2",
            "fonts/COPYING.LIB": b"LGPL\n",
            "LICENSE": b"GPL\n",
            "boot.js.map": b"{}\n",
            "LOGO.SVG": b"<svg/>\n",
        }
        for name, data in cls.site_files.items():
            (site / name).write_bytes(data)
        os.symlink(root / "secret.txt", site / "linked.txt")
        lists = root / "lists"
        lists.mkdir()
        # A list in Windows-1252 with CR LF, and one in UTF-8 with its mark: sent as they are.
        cls.lists = {"mengde.txt": b"kg\r\nm\xe5l\r\n", "enhet.txt": b"\xef\xbb\xbfstk\n"}
        for name, data in cls.lists.items():
            (lists / name).write_bytes(data)
        (lists / "notes.txt").write_bytes(b"not a list\n")
        (lists / "gjerning.txt").mkdir()  # a folder in a list's place
        env = dict(os.environ, KVOTARIUM_PORT="0")
        cls.server = subprocess.Popen(
            [sys.executable, str(SERVE), "--site", str(site), "--lists", str(lists)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        address = cls.server.stdout.readline().strip()
        if not address.startswith("http://127.0.0.1:") or not address.endswith("/"):
            cls.server.kill()
            raise AssertionError(f"serve.py printed no address on 127.0.0.1: {address!r}")
        cls.port = int(address[len("http://127.0.0.1:"):-1])
        node = os.environ.get("KVOTARIUM_NODE") or shutil.which("node")
        if not node:
            cls.tearDownClass()
            raise AssertionError("no node for tests/web/server.mjs (set KVOTARIUM_NODE)")
        start = ("const { startServer } = await import(process.argv[1]);"
                 "console.log((await startServer({ site: process.argv[2], lists: process.argv[3] })).url);")
        cls.test_host = subprocess.Popen(
            [node, "--input-type=module", "-e", start, TEST_HOST.as_uri(), str(site), str(lists)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        address = cls.test_host.stdout.readline().strip()
        if not address.startswith("http://127.0.0.1:"):
            cls.tearDownClass()
            raise AssertionError(f"server.mjs printed no address on 127.0.0.1: {address!r}")
        cls.hosts = {"serve.py": cls.port, "server.mjs": int(address[len("http://127.0.0.1:"):-1])}

    @classmethod
    def tearDownClass(cls):
        for host in (cls.server, getattr(cls, "test_host", None)):
            if host:
                host.terminate()
                host.wait(10)
        cls.temp.cleanup()

    def request(self, path, method="GET", port=None):
        connection = http.client.HTTPConnection("127.0.0.1", port or self.port, timeout=10)
        try:
            # The path goes out exactly as written: no client-side normalising of "..".
            connection.putrequest(method, path, skip_accept_encoding=True)
            connection.endheaders()
            response = connection.getresponse()
            # Header names compared as HTTP does, whatever their case (node writes them in lower case).
            return response.status, response.headers, response.read()
        finally:
            connection.close()

    def test_site_files_with_their_types(self):
        cases = [
            ("/", "index.html", "text/html; charset=utf-8"),
            ("/index.html", "index.html", "text/html; charset=utf-8"),
            ("/index.html?v=2", "index.html", "text/html; charset=utf-8"),
            ("/boot.js", "boot.js", "text/javascript; charset=utf-8"),
            ("/kvotarium.wasm", "kvotarium.wasm", "application/wasm"),
            ("/manifest.webmanifest", "manifest.webmanifest", "application/manifest+json"),
            ("/icons/kvotarium-192.png", "icons/kvotarium-192.png", "image/png"),
            ("/icon-error.svg", "icon-error.svg", "image/svg+xml"),
            ("/fonts/tahoma-latin.woff2", "fonts/tahoma-latin.woff2", "font/woff2"),
            ("/fonts/COPYING.LIB", "fonts/COPYING.LIB", "text/plain; charset=utf-8"),
            ("/LICENSE", "LICENSE", "text/plain; charset=utf-8"),
            ("/boot.js.map", "boot.js.map", "application/octet-stream"),
            ("/LOGO.SVG", "LOGO.SVG", "image/svg+xml"),
        ]
        for host, port in self.hosts.items():
            for path, name, expected_type in cases:
                with self.subTest(host=host, path=path):
                    status, headers, body = self.request(path, port=port)
                    self.assertEqual(status, 200)
                    self.assertEqual(body, self.site_files[name])
                    self.assertEqual(headers["Content-Type"], expected_type)
                    self.assertEqual(headers["Cache-Control"], "no-cache")

    def test_lists_as_raw_bytes_and_missing_ones_as_404(self):
        for host, port in self.hosts.items():
            for name, data in self.lists.items():
                with self.subTest(host=host, name=name):
                    status, headers, body = self.request("/" + name, port=port)
                    self.assertEqual((status, body), (200, data))
                    self.assertEqual(headers["Content-Type"], "text/plain")
                    self.assertEqual(headers["Cache-Control"], "no-cache")
            for name in ("tidsenhet.txt", "gjerning.txt"):  # missing; a folder in its place
                with self.subTest(host=host, name=name):
                    status, headers, _ = self.request("/" + name, port=port)
                    self.assertEqual(status, 404)
                    self.assertEqual(headers["Cache-Control"], "no-cache")

    def test_head_answers_without_a_body(self):
        status, headers, body = self.request("/boot.js", "HEAD")
        self.assertEqual((status, body), (200, b""))
        self.assertEqual(headers["Content-Length"], str(len(self.site_files["boot.js"])))

    def test_nothing_outside_the_known_names(self):
        for path in [
            "/notes.txt",  # in the lists' folder, but not a list
            "/secret.txt",
            "/../secret.txt",
            "/%2e%2e/secret.txt",
            "/icons/../../secret.txt",
            "/icons/../index.html",  # known file, but only by its own name
            "/./index.html",
            "/icons",
            "/icons/",
            "/fonts/",
            "/linked.txt",  # a link out of the site
            "/site/index.html",
            "/lists/mengde.txt",
            "/mengde.txt/",
            "/MENGDE.TXT",
            "/%ff",
            "/index.html%00",
            "http://127.0.0.1/../secret.txt",
            "*",
        ]:
            with self.subTest(path=path):
                status, _, body = self.request(path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"secret", body)

    def test_only_reading_methods(self):
        for method in ("POST", "PUT", "DELETE"):
            with self.subTest(method=method):
                self.assertEqual(self.request("/index.html", method)[0], 405)


class ServeStartTest(unittest.TestCase):
    def test_refuses_a_folder_without_a_site(self):
        with tempfile.TemporaryDirectory() as empty:
            result = subprocess.run([sys.executable, str(SERVE), "--site", empty],
                                    capture_output=True, text=True, timeout=30)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("index.html", result.stderr)


if __name__ == "__main__":
    unittest.main()
