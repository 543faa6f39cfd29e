#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Where a QR code of a lists' link gets too dense to scan from the back of a classroom (never
# run as a test; links.js holds the line it found). Codes of links of growing length, at level
# M with node-qrcode-generator as the page draws them, are made into what a phone's camera sees
# of a projected code: the code and its quiet zone W pixels across (a code of 1.2 m on the
# screen seen from 8 m through a 1920-pixel video frame of 65 degrees is some 225; through a
# 1280-pixel one some 150), the contrast washed out as a projector's in a lit room (black at
# 35 %, white at 90 %), blurred and noisy; zbarimg (zbar-tools) reads each back or not.
#
#   bench/web/qr_density.sh        a table: a row per W, "length:ok" or "length:--"
# Needs node, node-qrcode-generator, ImageMagick's convert and zbar-tools.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lengths="100 150 200 250 300 350 400 500 600 800 1000"
node - "$work" $lengths <<'JS'
const qrcode = require("/usr/share/nodejs/qrcode-generator/qrcode.js");
const fs = require("fs");
const [work, ...lengths] = process.argv.slice(2);
const base = "https://skole.example/kvotarium/#lister.";
const digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
let seed = 7;
const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
for (const length of lengths.map(Number)) {
    let link = base;
    while (link.length < length) link += digits[Math.floor(next() * 64)];
    const code = qrcode(0, "M");
    code.addData(link, "Byte");
    code.make();
    const count = code.getModuleCount(), module = 8, side = (count + 8) * module;
    const pixels = Buffer.alloc(side * side, 255);
    for (let row = 0; row < count; row++) for (let column = 0; column < count; column++) {
        if (!code.isDark(row, column)) continue;
        for (let y = 0; y < module; y++) pixels.fill(0, ((row + 4) * module + y) * side + (column + 4) * module,
            ((row + 4) * module + y) * side + (column + 5) * module);
    }
    fs.writeFileSync(`${work}/${length}.pgm`, Buffer.concat([Buffer.from(`P5 ${side} ${side} 255\n`), pixels]));
    fs.writeFileSync(`${work}/${length}.txt`, link);
    console.log(`${length} characters: ${count} modules`);
}
JS
for width in 150 200 250 300; do
    line="W=$width:"
    for length in $lengths; do
        convert "$work/$length.pgm" -filter Triangle -resize "${width}x${width}" \
            -level-colors 'gray(35%),gray(90%)' -blur 0x0.7 -attenuate 0.15 +noise Gaussian \
            -bordercolor 'gray(90%)' -border 40 "$work/seen.png"
        read=$(zbarimg --nodbus -q --raw "$work/seen.png" 2>/dev/null || true)
        if [ "$read" = "$(cat "$work/$length.txt")" ]; then line+=" $length:ok"; else line+=" $length:--"; fi
    done
    echo "$line"
done
