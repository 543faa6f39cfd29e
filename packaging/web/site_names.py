#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The names that the page, its service worker and every web host of the browser build share:

  LIST_NAMES  the four word lists' file names, read from the program's own table of lists
              (src/wordlists/word_lists.h), so that a list renamed there is renamed everywhere;
  TYPES       the rule for a file's Content-Type, as data that every host applies the same way
              (content_type() here, contentType() in tests/web/server.mjs): a type by the whole
              name first, else by the name's ending (case aside), else the fallback. The lists
              have their own type: raw bytes with no charset, since which encoding they are in
              is the program's to find out (byte-order mark or Windows-1252).

    site_names.py            prints them as JSON, for the build (CMake) and node (the tests)
"""

import json
import os
import pathlib
import re

WORD_LISTS_H = pathlib.Path(__file__).resolve().parents[2] / "src/wordlists/word_lists.h"


def list_names(header=WORD_LISTS_H):
    """The file names of WordListTable's rows, in its order (the handling order)."""
    text = header.read_text(encoding="utf-8")
    table = re.search(r"WordListTable\{\{(.*?)\}\};", text, re.S)
    names = re.findall(r"\{WordListKind::\w+,\s*\"([^\"]+)\"", table[1]) if table else []
    if len(names) != 4 or not all(re.fullmatch(r"[a-z]+\.txt", name) for name in names):
        raise RuntimeError(f"{header}: no table of four list files in it")
    return tuple(names)


LIST_NAMES = list_names()

TEXT = "text/plain; charset=utf-8"
TYPES = {
    # The lists' type, and the site's files without an ending, which are texts to read.
    "byName": {**dict.fromkeys(LIST_NAMES, "text/plain"), "LICENSE": TEXT},
    "byEnding": {
        ".html": "text/html; charset=utf-8",
        ".css": "text/css; charset=utf-8",
        ".js": "text/javascript; charset=utf-8",
        ".mjs": "text/javascript; charset=utf-8",
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".json": "application/json",
        ".png": "image/png",
        ".svg": "image/svg+xml",
        ".ttf": "font/ttf",
        ".woff2": "font/woff2",
        ".txt": TEXT,
        ".lib": TEXT,
    },
    "otherwise": "application/octet-stream",
}


def content_type(name):
    """The Content-Type of a name in the site (or a list beside it)."""
    if name in TYPES["byName"]:
        return TYPES["byName"][name]
    return TYPES["byEnding"].get(os.path.splitext(name)[1].lower(), TYPES["otherwise"])


if __name__ == "__main__":
    print(json.dumps({"lists": LIST_NAMES, "types": TYPES}))
