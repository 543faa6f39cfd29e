// SPDX-License-Identifier: GPL-3.0-or-later
// The test's web host: the site folder, and beside index.html the four lists from a folder of
// the scenario's own, each of which can be made to fail (a status, or the connection dropped).
// On 127.0.0.1 and a port the system picks, so that runs side by side never meet.

import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

// The names every host of the site shares, and the rule of their types, as data
// (packaging/web/site_names.py, their one home), read once through Python.
const SITE_NAMES = JSON.parse(execFileSync("python3",
    [path.join(path.dirname(fileURLToPath(import.meta.url)), "../../packaging/web/site_names.py")],
    { timeout: 30_000, env: { ...process.env, PYTHONDONTWRITEBYTECODE: "1" } }));
export const LIST_NAMES = SITE_NAMES.lists;

// Applied as site_names.py's content_type() applies it, so that serve.py and this host agree.
function contentType(name) {
    const { byName, byEnding, otherwise } = SITE_NAMES.types;
    if (Object.hasOwn(byName, name)) return byName[name];
    return byEnding[path.extname(name).toLowerCase()] ?? otherwise;
}

const STATUS_TEXT = { 403: "Forbidden", 404: "Not Found", 410: "Gone", 500: "Internal Server Error" };

// startServer({site, lists, port}) -> {url, port, requests, fail(name, how), clear(name), stop()}.
// how: {status: 403} answers that status; {drop: true} closes the connection unanswered. A
// port of 0 (the default) is one the system picks; the same port again is the same origin.
// cacheControl is the files' Cache-Control (a long max-age tries whether a request can be
// answered from the browser's HTTP cache).
export async function startServer({ site, lists, port: wanted = 0, cacheControl = "no-cache" }) {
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
                "content-type": contentType(name === "" ? "index.html" : name),
                "content-length": bytes.length,
                "cache-control": cacheControl,
            });
            response.end(request.method === "HEAD" ? undefined : bytes);
        });
    });
    server.on("connection", (socket) => {
        sockets.add(socket);
        socket.on("close", () => sockets.delete(socket));
    });
    server.listen(wanted, "127.0.0.1");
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
