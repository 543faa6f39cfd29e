// SPDX-License-Identifier: GPL-3.0-or-later
// What a first visit transfers (never run as a test): the site served as a plain static web
// host serves it (a school's web space: ETag and Last-Modified, no Cache-Control, every body
// gzipped at level 9), with the four lists beside it, visited once in a fresh headless browser
// (Chromium, or Firefox with --firefox) until the service worker is installed and controls the
// page. Every answer is counted, the page's and the worker's alike, per file and in all.
//
//   node bench/web/first_visit.mjs [SITE_DIR] [--firefox]  the figures
//   node bench/web/first_visit.mjs [SITE_DIR] --serve     only the host, until Ctrl+C (for
//                                                         Lighthouse: the site served compressed)
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

import { launch } from "../../tests/web/engines.mjs";
import { LIST_NAMES } from "../../tests/web/server.mjs";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const args = process.argv.slice(2);
const serveOnly = args.includes("--serve");
const site = path.resolve(args.find((arg) => !arg.startsWith("--")) ?? path.join(ROOT, "build/web/site"));
if (!fs.existsSync(path.join(site, "index.html"))) {
    console.error(`first_visit.mjs: no site in ${site} (scripts/cross.sh web --no-tests builds it)`);
    process.exit(2);
}

const lists = fs.mkdtempSync(path.join(os.tmpdir(), "kvotarium-visit-"));
fs.writeFileSync(path.join(lists, "mengde.txt"), "1\r\n2\r\n3\r\n", "latin1");
fs.writeFileSync(path.join(lists, "enhet.txt"), "kvinner\r\nmenn\r\n", "latin1");
fs.writeFileSync(path.join(lists, "gjerning.txt"), "klarer \u00e5 \u00e5pne \u00e9n pakke i l\u00f8pet av\r\n", "latin1");
fs.writeFileSync(path.join(lists, "tidsenhet.txt"), "\u00e5r\r\ndager\r\n", "latin1");

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json", ".png": "image/png", ".svg": "image/svg+xml",
    ".ttf": "font/ttf", ".woff2": "font/woff2", ".txt": "text/plain" };

// name -> {answers, bytes}: what went over the wire, headers aside.
const counts = new Map();
function count(name, bytes) {
    const entry = counts.get(name) ?? { answers: 0, bytes: 0, bodies: 0 };
    entry.answers++;
    entry.bytes += bytes;
    if (bytes > 0) entry.bodies++;
    counts.set(name, entry);
}

const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://host").pathname).replace(/^\/+/, "") || "index.html";
    const file = path.join(LIST_NAMES.includes(name) ? lists : site, name);
    let stat;
    try {
        stat = fs.statSync(file);
        if (!stat.isFile() || path.relative(site, file).startsWith("..") && !LIST_NAMES.includes(name)) throw new Error();
    } catch {
        count(name, 0);
        response.writeHead(404).end();
        return;
    }
    const bytes = fs.readFileSync(file);
    const etag = `"${crypto.createHash("sha1").update(bytes).digest("hex").slice(0, 16)}"`;
    const headers = { "etag": etag, "last-modified": stat.mtime.toUTCString(),
        "content-type": TYPES[path.extname(name)] ?? "application/octet-stream", "vary": "accept-encoding" };
    const since = request.headers["if-modified-since"];
    if (request.headers["if-none-match"] === etag ||
        (!request.headers["if-none-match"] && since && Date.parse(since) >= Math.floor(stat.mtimeMs / 1000) * 1000)) {
        count(name, 0);
        response.writeHead(304, headers).end();
        return;
    }
    const body = /gzip/.test(request.headers["accept-encoding"] ?? "")
        ? zlib.gzipSync(bytes, { level: 9 }) : bytes;
    if (body !== bytes) headers["content-encoding"] = "gzip";
    headers["content-length"] = body.length;
    count(name, body.length);
    response.writeHead(200, headers).end(body);
});
server.listen(Number(process.env.KVOTARIUM_PORT ?? 0), "127.0.0.1");
await new Promise((resolve) => server.once("listening", resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

if (serveOnly) {
    console.log(url);
} else {
    const browser = await launch(args.includes("--firefox") ? "firefox" : "chromium", { lang: "nb-NO" });
    try {
        await browser.goto(url);
        await browser.waitFor("document.documentElement.dataset.kvotarium === 'ready'", "the window");
        await browser.waitFor("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)",
            "the service worker installed", 30_000);
        // What the page asks for after the load (the manifest, late icons) has its moment too.
        await new Promise((resolve) => setTimeout(resolve, 1500));
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(lists, { recursive: true, force: true });
    }
    let answers = 0;
    let bytes = 0;
    console.log(`${"file".padEnd(32)} ${"answers".padStart(7)} ${"bodies".padStart(6)} ${"bytes".padStart(8)}`);
    for (const [name, entry] of [...counts].sort((a, b) => b[1].bytes - a[1].bytes)) {
        console.log(`${name.padEnd(32)} ${String(entry.answers).padStart(7)} ${String(entry.bodies).padStart(6)} ${String(entry.bytes).padStart(8)}`);
        answers += entry.answers;
        bytes += entry.bytes;
    }
    console.log(`first visit: ${answers} answers, ${bytes} bytes (${(bytes / 1024).toFixed(1)} KiB) gzipped`);
}
