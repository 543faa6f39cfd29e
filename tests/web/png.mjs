// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels of a screenshot: a PNG as the three engines' drivers write it (8 bits a channel,
// grey, RGB or RGBA, not interlaced), read with node's zlib alone.

import fs from "node:fs";
import zlib from "node:zlib";

const CHANNELS = { 0: 1, 2: 3, 4: 2, 6: 4 };

// { width, height, channels, data }: data holds the rows one after another, unfiltered.
export function readPng(file) {
    const bytes = fs.readFileSync(file);
    if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error(`${file}: not a PNG`);
    let offset = 8;
    let header = null;
    const compressed = [];
    while (offset < bytes.length) {
        const length = bytes.readUInt32BE(offset);
        const type = bytes.toString("latin1", offset + 4, offset + 8);
        const body = bytes.subarray(offset + 8, offset + 8 + length);
        if (type === "IHDR") {
            header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8],
                colour: body[9], interlace: body[12] };
        } else if (type === "IDAT") {
            compressed.push(body);
        } else if (type === "IEND") {
            break;
        }
        offset += 12 + length;
    }
    const channels = CHANNELS[header?.colour];
    if (!header || header.depth !== 8 || !channels || header.interlace !== 0) {
        throw new Error(`${file}: a PNG this reader does not take (${JSON.stringify(header)})`);
    }
    const { width, height } = header;
    const raw = zlib.inflateSync(Buffer.concat(compressed));
    const stride = width * channels;
    const data = Buffer.alloc(stride * height);
    // Each row: its filter's byte, then the row filtered against the one above (PNG's five).
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)];
        const source = y * (stride + 1) + 1;
        const row = y * stride;
        for (let x = 0; x < stride; x++) {
            const left = x >= channels ? data[row + x - channels] : 0;
            const up = y > 0 ? data[row - stride + x] : 0;
            const upLeft = y > 0 && x >= channels ? data[row - stride + x - channels] : 0;
            let predicted = 0;
            if (filter === 1) predicted = left;
            else if (filter === 2) predicted = up;
            else if (filter === 3) predicted = (left + up) >> 1;
            else if (filter === 4) {
                const p = left + up - upLeft;
                const pa = Math.abs(p - left);
                const pb = Math.abs(p - up);
                const pc = Math.abs(p - upLeft);
                predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
            } else if (filter !== 0) {
                throw new Error(`${file}: row ${y} has the unknown filter ${filter}`);
            }
            data[row + x] = (raw[source + x] + predicted) & 0xff;
        }
    }
    return { width, height, channels, data };
}

// The colour at a pixel, as [r, g, b] (grey repeated).
export function pixel(image, x, y) {
    const at = (y * image.width + x) * image.channels;
    if (image.channels < 3) return [image.data[at], image.data[at], image.data[at]];
    return [image.data[at], image.data[at + 1], image.data[at + 2]];
}
