#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The browser build's site and zip as built: what a browser, a web host and a teacher get.

    check_site.py --site build/web/site --zip build/web/kvotarium-<version>-web.zip --version V
                  --tahoma /usr/share/wine/fonts/tahoma.ttf     (Python with fontTools)

The faults it looks for are those no browser test would name: a service worker whose file list,
integrities or hash no longer match the files (the cache then serves an old program, or the
install fails on a missing file), font faces that lose a character or a name record of Tahoma's
(its licence is among them) or whose ranges overlap, a manifest icon that is missing or of the wrong size (no install
prompt), a zip that differs from the site or carries word lists, debugging information in the
shipped program, a page that links to a file the site lacks."""

import argparse
import base64
import hashlib
import html.parser
import json
import pathlib
import re
import struct
import sys
import unittest
import zipfile

from fontTools.ttLib import TTFont

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from site_names import LIST_NAMES  # noqa: E402

LISTS = set(LIST_NAMES)
# What the worker leaves to the network: texts to read and what only a home screen uses.
UNCACHED = {"sw.js", "README.txt", "LICENSE", "fonts/COPYING.LIB", "qrcode.LICENSE.txt", "icons/kvotarium-180.png",
            "icons/kvotarium-192.png", "icons/kvotarium-512.png",
            "icons/kvotarium-maskable-512.png"}
OPTIONS = None


def unicode_ranges(text):
    """A unicode-range's code points, as a set."""
    points = set()
    for part in text.split(","):
        first, _, last = part.strip().removeprefix("U+").partition("-")
        points.update(range(int(first, 16), int(last or first, 16) + 1))
    return points


def font_faces(css):
    """(url, unicode-range text) of each @font-face of a stylesheet."""
    return [(re.search(r'url\("([^"]+)"\)', face)[1], re.search(r"unicode-range:([^;]*);", face)[1])
            for face in re.findall(r"@font-face\s*\{[^}]*\}", css)]


def site_names(site):
    return {p.relative_to(site).as_posix() for p in site.rglob("*") if p.is_file()}


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def wasm_custom_sections(data):
    """The names of a WebAssembly module's custom sections."""
    if data[:8] != b"\0asm\1\0\0\0":
        raise ValueError("not a WebAssembly module")

    def leb(at):
        value = shift = 0
        while True:
            byte = data[at]
            at += 1
            value |= (byte & 0x7F) << shift
            shift += 7
            if byte < 0x80:
                return value, at

    names, at = [], 8
    while at < len(data):
        section, at = data[at], at + 1
        size, at = leb(at)
        if section == 0:
            length, name_at = leb(at)
            names.append(data[name_at:name_at + length].decode())
        at += size
    return names


class LinkCollector(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links = []  # (tag, attribute, value)

    def handle_starttag(self, tag, attrs):
        for attribute, value in attrs:
            if attribute in ("href", "src") and value:
                self.links.append((tag, dict(attrs).get("rel"), value))


class SiteTest(unittest.TestCase):
    def setUp(self):
        self.site = pathlib.Path(OPTIONS.site)
        self.names = site_names(self.site)

    def test_the_files_of_the_site(self):
        for name in ["index.html", "boot.js", "kvotarium.css", "kvotarium.js", "kvotarium.wasm",
                     "sw.js", "manifest.webmanifest", "fonts/tahoma-latin.woff2",
                     "fonts/COPYING.LIB", "README.txt", "LICENSE"]:
            self.assertIn(name, self.names)
        self.assertFalse(self.names & LISTS, "the word lists are the teacher's, not the site's")
        self.assertNotIn("@KVOTARIUM", (self.site / "boot.js").read_text(encoding="utf-8"))
        # The QR encoder as Debian ships it, beside its own licence, not the program's.
        self.assertEqual((self.site / "qrcode.js").read_bytes(),
                         pathlib.Path("/usr/share/javascript/qrcode-generator/qrcode.js").read_bytes())
        qrcode_licence = (self.site / "qrcode.LICENSE.txt").read_text(encoding="utf-8")
        self.assertIn("Kazuhiko Arase", qrcode_licence)
        self.assertIn("Permission is hereby granted, free of charge", qrcode_licence)
        self.assertNotIn("@", qrcode_licence)
        licence = (self.site / "fonts/COPYING.LIB").read_text()
        self.assertIn("Wine", licence)
        self.assertIn("GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 2.1",
                      licence)
        readme = (self.site / "README.txt").read_bytes()
        self.assertTrue(readme.startswith(b"\xef\xbb\xbfKvotarium " + OPTIONS.version.encode()))
        self.assertNotIn(b"@", readme)
        self.assertEqual(readme.count(b"\n"), readme.count(b"\r\n"), "Notepad's line ends")

    def test_icons_are_the_sizes_they_claim(self):
        for size in (32, 180, 192, 512):
            with self.subTest(size=size):
                self.assertEqual(png_size(self.site / f"icons/kvotarium-{size}.png"), (size, size))

    def test_manifest(self):
        manifest = json.loads((self.site / "manifest.webmanifest").read_text(encoding="utf-8"))
        for key, value in {"name": "Kvotarium", "short_name": "Kvotarium", "lang": "nb",
                           "start_url": "./", "scope": "./", "display": "standalone"}.items():
            self.assertEqual(manifest.get(key), value, key)
        for key in ("background_color", "theme_color"):
            self.assertRegex(manifest.get(key, ""), r"^#[0-9a-f]{6}$")
        sizes = set()
        for icon in manifest["icons"]:
            with self.subTest(icon=icon["src"]):
                self.assertIn(icon["src"], self.names)
                self.assertEqual(icon["type"], "image/png")
                width, height = png_size(self.site / icon["src"])
                self.assertEqual(icon["sizes"], f"{width}x{height}")
                for purpose in icon.get("purpose", "any").split():
                    sizes.add((purpose, width))
        # What Chrome asks for before it offers the installation.
        self.assertLessEqual({("any", 192), ("any", 512)}, sizes)

    def test_font_faces_are_tahoma_cut_by_their_ranges(self):
        original = TTFont(OPTIONS.tahoma)
        characters = set(original.getBestCmap())
        # The Windows records, every one (the Macintosh ones repeat them).
        names = {(n.nameID, n.platformID, n.langID, n.toUnicode()) for n in original["name"].names
                 if n.platformID == 3}
        self.assertLessEqual({13, 14}, {name[0] for name in names}, "the licence and its address")
        faces = font_faces((self.site / "kvotarium.css").read_text(encoding="utf-8"))
        self.assertEqual(faces[0][0], "fonts/tahoma-latin.woff2", "the window's own face first")
        covered = set()
        for url, ranges in faces:
            with self.subTest(face=url):
                points = unicode_ranges(ranges)
                self.assertFalse(covered & points, "a character in two faces")
                covered |= points
                face = TTFont(self.site / url)
                self.assertEqual(face.flavor, "woff2")
                self.assertEqual(set(face.getBestCmap()), characters & points)
                self.assertEqual({(n.nameID, n.platformID, n.langID, n.toUnicode())
                                  for n in face["name"].names}, names, "the licence's records too")
        self.assertEqual(covered, set(range(0x110000)), "every character in some face")
        # The window's texts and Norwegian in the first face: what it loads at once.
        self.assertLessEqual(set(map(ord, "Om Utregning · – — “” ‘’ æøåÆØÅ éÉ ¤ §")),
                             unicode_ranges(faces[0][1]))

    def test_service_worker_caches_exactly_the_programs_files(self):
        worker = (self.site / "sw.js").read_text(encoding="utf-8")
        self.assertNotIn("@KVOTARIUM", worker)
        # The worker is minified: its tables are one declaration, "const A=...,B=...;".
        def table(name, pattern):
            return re.search(r"[ ,]" + name + "=(" + pattern + ")[,;]", worker)[1]
        now = json.loads(table("PROGRAM_FILES", r"\{[^}]*\}"))
        later = json.loads(table("LATER_FILES", r"\{[^}]*\}"))
        lists = json.loads(table("LIST_FILES", r"\[[^\]]*\]"))
        version = json.loads(table("VERSION", r'"[^"]*"'))
        contents_hash = json.loads(table("CONTENTS_HASH", r'"[0-9a-f]{16}"'))
        self.assertEqual(version, OPTIONS.version)
        self.assertEqual(lists, list(LIST_NAMES))
        self.assertEqual(sorted(later), ["fonts/tahoma-more.woff2", "links.js", "lists.css", "lists.js",
                                         "qrcode.js"], "only a list or the lists' dialog needs them")
        self.assertFalse(set(now) & set(later))
        files = {**now, **later}
        self.assertEqual(set(files), self.names - UNCACHED)
        for name, integrity in files.items():
            with self.subTest(name=name):
                digest = hashlib.sha256((self.site / name).read_bytes()).digest()
                self.assertEqual(integrity, "sha256-" + base64.b64encode(digest).decode())
        # The hash must change with any of their bytes: a new build, a new cache.
        digest = hashlib.sha256("".join(
            f"{name} {hashlib.sha256((self.site / name).read_bytes()).hexdigest()}\n"
            for name in sorted(files)).encode()).hexdigest()
        self.assertEqual(contents_hash, digest[:16], "sw.js is older than the files it caches")

    def test_program_without_debugging_information(self):
        sections = wasm_custom_sections((self.site / "kvotarium.wasm").read_bytes())
        self.assertEqual([s for s in sections if s.startswith(".debug") or s == "sourceMappingURL"],
                         [])
        self.assertNotIn(b"sourceMappingURL", (self.site / "kvotarium.js").read_bytes())

    def test_page_links_only_to_files_of_the_site(self):
        collector = LinkCollector()
        collector.feed((self.site / "index.html").read_text(encoding="utf-8"))
        rels = set()
        for tag, rel, link in collector.links:
            with self.subTest(link=link):
                self.assertNotRegex(link, r"^[a-z]+:|^//", "nothing from any other origin")
                self.assertIn(link.split("?")[0].split("#")[0], self.names)
            rels.add((rel, link))
        self.assertIn(("manifest", "manifest.webmanifest"), rels)
        self.assertIn(("apple-touch-icon", "icons/kvotarium-180.png"), rels)

    def test_zip_is_the_site(self):
        with zipfile.ZipFile(OPTIONS.zip) as archive:
            entries = {i.filename: i for i in archive.infolist() if not i.is_dir()}
            self.assertEqual(set(entries), self.names)
            for name in entries:
                with self.subTest(name=name):
                    self.assertEqual(archive.read(name), (self.site / name).read_bytes())


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--zip", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--tahoma", required=True, help="the font the faces are cut from")
    OPTIONS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
