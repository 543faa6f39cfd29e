// SPDX-License-Identifier: GPL-3.0-or-later
// The test's web host: the site folder, and beside index.html the four lists from a folder of
// the scenario's own, each of which can be made to fail (a status, or the connection dropped).
// On 127.0.0.1 and a port the system picks, so that runs side by side never meet.

import fs from "node:fs";
import http from "node:http";
import path from "node:path";

export const LIST_NAMES = ["mengde.txt", "enhet.txt", "gjerning.txt", "tidsenhet.txt"];

const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".ttf": "font/ttf",
    ".woff2": "font/woff2",
    // The lists go out as raw bytes: their encoding is the program's to find out.
    ".txt": "text/plain",
    ".lib": "text/plain",
};

const STATUS_TEXT = { 403: "Forbidden", 404: "Not Found", 500: "Internal Server Error" };

// startServer({site, lists}) -> {url, port, requests, fail(name, how), clear(name), stop()}.
// how: {status: 403} answers that status; {drop: true} closes the connection unanswered.
export async function startServer({ site, lists }) {
    const failures = new Map();
    const requests = [];
    const sockets = new Set();
    const server = http.createServer((request, response) => {
        const pathname = decodeURIComponent(new URL(request.url, "http://host").pathname);
        requests.push(pathname);
        const name = pathname.replace(/^\/+/, "");
        const failure = failures.get(name);
        if (failure?.drop) {
            request.socket.destroy();
            return;
        }
        if (failure?.status) {
            response.writeHead(failure.status, STATUS_TEXT[failure.status] ?? "Failed",
                { "content-type": "text/plain", "cache-control": "no-cache" });
            response.end(`${failure.status}\n`);
            return;
        }
        const root = LIST_NAMES.includes(name) ? lists : site;
        const file = path.join(root, name === "" ? "index.html" : name);
        // Nothing outside the two folders, whatever the path says.
        const inside = path.relative(root, file);
        if (!root || inside.startsWith("..") || path.isAbsolute(inside)) {
            response.writeHead(404, { "cache-control": "no-cache" }).end();
            return;
        }
        fs.readFile(file, (error, bytes) => {
            if (error) {
                response.writeHead(404, { "content-type": "text/plain", "cache-control": "no-cache" });
                response.end("not found\n");
                return;
            }
            response.writeHead(200, {
                "content-type": TYPES[path.extname(file).toLowerCase()] ?? "application/octet-stream",
                "content-length": bytes.length,
                "cache-control": "no-cache",
            });
            response.end(request.method === "HEAD" ? undefined : bytes);
        });
    });
    server.on("connection", (socket) => {
        sockets.add(socket);
        socket.on("close", () => sockets.delete(socket));
    });
    server.listen(0, "127.0.0.1");
    await new Promise((resolve, reject) => {
        server.once("listening", resolve);
        server.once("error", reject);
    });
    const { port } = server.address();
    return {
        port,
        url: `http://127.0.0.1:${port}/`,
        requests,
        fail(name, how) { failures.set(name, how); },
        clear(name) { failures.delete(name); },
        // Stops listening and cuts the connections a browser keeps open, so that the next
        // request finds nobody there (the offline test).
        async stop() {
            const closed = new Promise((resolve) => server.close(resolve));
            for (const socket of sockets) socket.destroy();
            await closed;
        },
    };
}
