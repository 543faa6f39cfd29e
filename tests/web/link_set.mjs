// SPDX-License-Identifier: GPL-3.0-or-later
// Links with lists, made here without the page: the set's bytes as src/wordlists/list_set.h
// describes them (version 01, then each present file's kind, its length in LEB128 and its
// bytes), deflated raw and in base64url after "#lister.", as the page writes and reads them.

import zlib from "node:zlib";

import { LIST_NAMES } from "./server.mjs";

function leb128(value) {
    const bytes = [];
    do {
        bytes.push((value & 0x7f) | (value >= 0x80 ? 0x80 : 0));
        value >>>= 7;
    } while (value > 0);
    return Buffer.from(bytes);
}

// name -> file bytes (a Buffer), the names not given absent from the set.
export function listSet(files, version = 1) {
    const parts = [Buffer.from([version])];
    LIST_NAMES.forEach((name, kind) => {
        if (files[name]) parts.push(Buffer.from([kind]), leb128(files[name].length), files[name]);
    });
    return Buffer.concat(parts);
}

export const fragmentOf = (bytes) => `#lister.${zlib.deflateRawSync(bytes).toString("base64url")}`;

// name -> entries: each file UTF-8 with the byte-order mark and CR LF, as the desktop writes.
export const filesOf = (lists) => Object.fromEntries(Object.entries(lists).map(([name, entries]) =>
    [name, Buffer.from(`\ufeff${entries.map((entry) => `${entry}\r\n`).join("")}`)]));
