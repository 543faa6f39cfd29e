// SPDX-License-Identifier: GPL-3.0-or-later
// The service worker (sw.js) in Chromium against serve.py: the page starts again without a
// network, with the lists it last fetched; a list that the host no longer has stays missing,
// offline too; a new build's worker replaces the old cache.
//
//   node offline.mjs SITE SERVE.PY   (KVOTARIUM_NODE_MODULES: the folder with puppeteer-core;
//                                     KVOTARIUM_CHROMIUM: the browser, /usr/bin/chromium)
//
// It works on a copy of SITE, whose sw.js it changes to stand for a new build. The page there
// is a probe in place of index.html and boot.js (so the worker caches it as the page): it
// fetches the four lists and the program's .wasm as the real page does, and reads the
// worker's answers directly.

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import readline from "node:readline";

const [site, serve] = process.argv.slice(2);
const modules = process.env.KVOTARIUM_NODE_MODULES;
if (!site || !serve || !modules) {
    console.error("usage: KVOTARIUM_NODE_MODULES=... node offline.mjs SITE SERVE.PY");
    process.exit(2);
}
const puppeteer = createRequire(path.join(modules, "x.js"))("puppeteer-core");

const work = fs.mkdtempSync(path.join(os.tmpdir(), "kvotarium-offline-"));
const copy = path.join(work, "site");
const lists = path.join(work, "lists");
fs.cpSync(site, copy, { recursive: true });
fs.mkdirSync(lists);
fs.writeFileSync(path.join(copy, "index.html"), `<!doctype html><meta charset="utf-8">
<title>probe</title><script src="boot.js"></script>`);
fs.writeFileSync(path.join(copy, "boot.js"), `
window.probe = async () => {
    const answer = {};
    for (const name of ["mengde.txt", "enhet.txt", "gjerning.txt", "tidsenhet.txt", "kvotarium.wasm", "index.html"]) {
        try {
            const response = await fetch(name, { cache: "no-cache" });
            answer[name] = response.status === 200 && name.endsWith(".txt")
                ? Array.from(new Uint8Array(await response.arrayBuffer())).join(",")
                : response.status;
        } catch (error) {
            answer[name] = "network error";
        }
    }
    answer.caches = (await caches.keys()).sort();
    return answer;
};`);

const bytes = (text) => Array.from(Buffer.from(text, "latin1")).join(",");
const write = (name, text) => fs.writeFileSync(path.join(lists, name), Buffer.from(text, "latin1"));

let server = null;
let port = 0;
async function startServer() {
    server = spawn("python3", [serve, "--site", copy, "--lists", lists],
        { env: { ...process.env, KVOTARIUM_PORT: String(port) }, stdio: ["ignore", "pipe", "ignore"] });
    const first = await new Promise((resolve) => readline.createInterface({ input: server.stdout }).once("line", resolve));
    port = Number(new URL(first).port);
}
const running = () => server !== null && server.exitCode === null && server.signalCode === null;
async function stopServer() {
    const ended = new Promise((resolve) => server.once("exit", resolve));
    server.kill();
    await ended;
}

const browser = await puppeteer.launch({
    executablePath: process.env.KVOTARIUM_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--no-first-run", `--user-data-dir=${path.join(work, "profile")}`],
});
let failed = false;
try {
    write("mengde.txt", "kg\r\nm\xe5l\r\n");
    write("enhet.txt", "\xef\xbb\xbfstk\n");
    write("gjerning.txt", "spiser\r\n");
    await startServer();
    const page = await browser.newPage();
    const base = `http://127.0.0.1:${port}/`;
    await page.goto(base);
    await page.evaluate(() => navigator.serviceWorker.register("sw.js"));
    await page.evaluate(() => navigator.serviceWorker.ready);
    const worker = fs.readFileSync(path.join(copy, "sw.js"), "utf8");
    const hash = worker.match(/^const CONTENTS_HASH = "([0-9a-f]+)";$/m)[1];

    // The first visit's lists were fetched before the worker was there: the next start
    // without a network still has them, raw bytes and all.
    await stopServer();
    await page.reload();
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), "the worker controls the page");
    const offline = await page.evaluate(() => window.probe());
    assert.equal(offline["mengde.txt"], bytes("kg\r\nm\xe5l\r\n"));
    assert.equal(offline["enhet.txt"], bytes("\xef\xbb\xbfstk\n"));
    assert.equal(offline["tidsenhet.txt"], "network error", "never there, so no copy");
    assert.equal(offline["kvotarium.wasm"], 200);
    assert.equal(offline.caches.length, 2, `two caches: ${offline.caches}`);
    assert.ok(offline.caches.some((name) => name.endsWith(hash)), `a cache named by the hash: ${offline.caches}`);

    // Online the network answers, a missing list with its 404.
    await startServer();
    await page.reload();
    const online = await page.evaluate(() => window.probe());
    assert.deepEqual(online, { ...offline, "tidsenhet.txt": 404 });
    await stopServer();
    const index = await browser.newPage();
    await index.goto(`${base}index.html?start`);
    assert.equal(await index.title(), "probe", "index.html, also with a query, from the cache");
    await index.close();

    // The host again, with a changed list and one taken away: the network wins, and the
    // missing list stays missing when the network goes again.
    write("mengde.txt", "liter\r\n");
    fs.rmSync(path.join(lists, "gjerning.txt"));
    await startServer();
    await page.reload();
    const changed = await page.evaluate(() => window.probe());
    assert.equal(changed["mengde.txt"], bytes("liter\r\n"));
    assert.equal(changed["gjerning.txt"], 404);
    await stopServer();
    await page.reload();
    const changedOffline = await page.evaluate(() => window.probe());
    assert.equal(changedOffline["mengde.txt"], bytes("liter\r\n"));
    assert.equal(changedOffline["gjerning.txt"], "network error");
    assert.equal(changedOffline["enhet.txt"], bytes("\xef\xbb\xbfstk\n"));

    // A new build: another hash, a new worker; the old program cache goes, the lists stay.
    fs.writeFileSync(path.join(copy, "sw.js"), worker.replace(hash, "0123456789abcdef"));
    await startServer();
    await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        const next = registration.installing || registration.waiting;
        if (next) {
            await new Promise((resolve) => {
                next.addEventListener("statechange", () => next.state === "activated" && resolve());
                if (next.state === "activated") resolve();
            });
        }
    });
    await page.reload();
    const rebuilt = await page.evaluate(() => window.probe());
    assert.equal(rebuilt.caches.length, 2, `two caches after the new build: ${rebuilt.caches}`);
    assert.ok(rebuilt.caches.some((name) => name.endsWith("0123456789abcdef")), `${rebuilt.caches}`);
    assert.ok(!rebuilt.caches.some((name) => name.endsWith(hash)), `the old cache is gone: ${rebuilt.caches}`);
    await stopServer();
    await page.reload();
    assert.equal((await page.evaluate(() => window.probe()))["mengde.txt"], bytes("liter\r\n"));
    console.log("offline: the page starts without a network, with its lists as last fetched");
} catch (error) {
    failed = true;
    console.error(error);
} finally {
    if (running()) await stopServer();
    // Chromium does not always end on request once a service worker has run in it.
    const closed = browser.close().then(() => true, () => false);
    if (!(await Promise.race([closed, new Promise((resolve) => setTimeout(resolve, 5000, false))]))) {
        browser.process()?.kill("SIGKILL");
    }
    fs.rmSync(work, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
