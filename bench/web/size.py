#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The browser build's size as a visitor downloads it: every file of the site, raw and gzipped
(level 9, as a static web host compresses), the program's own files (page, style, scripts,
WebAssembly, manifest, service worker) summed apart from the font and the pictures.

    bench/web/size.py [SITE_DIR]     (default build/web/site)
"""
import gzip
import pathlib
import sys

OWN = {".html", ".css", ".js", ".wasm", ".webmanifest"}


def main():
    root = pathlib.Path(__file__).resolve().parents[2]
    site = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else root / "build/web/site")
    if not (site / "index.html").is_file():
        sys.exit(f"size.py: no site in {site} (scripts/cross.sh web --no-tests builds it)")
    totals = {"own": [0, 0], "font, icons and licences": [0, 0]}
    print(f"{'file':40} {'bytes':>10} {'gzipped':>10}")
    for path in sorted(p for p in site.rglob("*") if p.is_file()):
        data = path.read_bytes()
        packed = len(gzip.compress(data, compresslevel=9, mtime=0))
        group = "own" if path.suffix in OWN else "font, icons and licences"
        totals[group][0] += len(data)
        totals[group][1] += packed
        print(f"{str(path.relative_to(site)):40} {len(data):10} {packed:10}")
    for group, (raw, packed) in totals.items():
        print(f"{'= ' + group:40} {raw:10} {packed:10}  ({packed / 1024:.1f} KiB gzipped)")


if __name__ == "__main__":
    main()
