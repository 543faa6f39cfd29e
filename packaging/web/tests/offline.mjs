// SPDX-License-Identifier: GPL-3.0-or-later
// The real page without a network, in Chromium or Firefox: after a visit, stopping the host
// takes the browser offline, and the page must start again with each list as its last definite
// answer left it: the copy of its last 200, or missing (its default entry, no box) after its
// last 404 or 410, whether or not the service worker was there when that answer came. A refusal
// (403) or a failure (500) leaves the last definite answer as it was; a list that never had one
// fails as the network does. The lists are never taken from the browser's HTTP cache, though
// the host lets it keep them a day; a new build's worker replaces the old program cache.
//
//   node offline.mjs ENGINE SITE       (KVOTARIUM_NODE_MODULES: the folder with puppeteer-core)

import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const TESTS_WEB = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../tests/web");
const { launch, runBounded } = await import(path.join(TESTS_WEB, "engines.mjs"));
const { LIST_NAMES, startServer } = await import(path.join(TESTS_WEB, "server.mjs"));
const { DEED, entries, messageBox, openList } = await import(path.join(TESTS_WEB, "page.mjs"));
const { filesOf, fragmentOf, listSet } = await import(path.join(TESTS_WEB, "link_set.mjs"));

const [engine, site] = process.argv.slice(2);
if (!["chromium", "firefox"].includes(engine) || !site) {
    console.error("usage: node offline.mjs chromium|firefox SITE");
    process.exit(2);
}

// Each list and the box that shows it first; the default entries of a missing one.
const BOX = { "mengde.txt": "ComboBox1", "enhet.txt": "ComboBox2", "gjerning.txt": "ComboBox6",
    "tidsenhet.txt": "ComboBox4" };
const DEFAULTS = { "mengde.txt": ["1"], "enhet.txt": ["kvinner"], "gjerning.txt": [DEED],
    "tidsenhet.txt": ["år"] };
assert.deepEqual(Object.keys(BOX), LIST_NAMES);

// A folder of lists: name -> entries (written as Windows-1252 with CR LF), null for none.
function writeLists(folder, lists) {
    for (const [name, items] of Object.entries(lists)) {
        const file = path.join(folder, name);
        if (items === null) fs.rmSync(file, { force: true });
        else fs.writeFileSync(file, Buffer.from(items.map((item) => `${item}\r\n`).join(""), "latin1"));
    }
}

// A host that comes and goes on one port, so that the page keeps its origin, its worker and
// its caches; stopped, every request finds nobody there.
function host(copy, lists) {
    let server = null;
    let port = 0;
    return {
        async start(failures = {}) {
            server = await startServer({ site: copy, lists, port, cacheControl: "max-age=86400" });
            port = server.port;
            for (const [name, status] of Object.entries(failures)) server.fail(name, { status });
            return server.url;
        },
        async stop() {
            await server?.stop();
            server = null;
        },
    };
}

// The page started, as it is once the worker controls it and has kept every definite answer.
async function visit(driver, url, expectedKept) {
    await driver.goto(url);
    await started(driver, "online");
    await driver.waitFor("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)",
        "the service worker to control the page", 20_000);
    await driver.waitFor(`caches.open("kvotarium / lists").then((c) => c.keys()).then((k) => k.length === ${expectedKept})`,
        `${expectedKept} lists kept`, 10_000);
}

async function started(driver, what) {
    const state = await driver.waitFor(
        "(state => state !== 'loading' && state)(document.documentElement.dataset.kvotarium)",
        `the program to start (${what})`, 30_000);
    assert.equal(state, "ready", `${what}: ${await driver.eval("document.getElementById('notice').textContent")}`);
}

// Each list's entries as the boxes show them: the names not given are missing (defaults).
async function expectLists(driver, lists, what) {
    for (const name of LIST_NAMES) {
        await openList(driver, BOX[name]);
        assert.deepEqual(await entries(driver, BOX[name]), lists[name] ?? DEFAULTS[name], `${what}: ${name}`);
        await driver.press("Escape");
        await driver.waitFor(`document.getElementById('${BOX[name]}-list').hidden`, "the list to close", 5_000);
    }
}

async function offlineStart(driver, server) {
    await server.stop();
    await driver.reload();
}

async function expectNoBox(driver, what) {
    assert.equal((await messageBox(driver)).open, false, `${what}: no message box`);
}

const FOUR = { "mengde.txt": ["1", "2,5"], "enhet.txt": ["kvinner", "menn"],
    "gjerning.txt": ["spiser ett eple i løpet av"], "tidsenhet.txt": ["år", "dager"] };

const SCENARIOS = [
    {
        name: "all four lists",
        lists: FOUR,
        async run(driver, server) {
            await visit(driver, await server.start(), 4);
            await offlineStart(driver, server);
            await started(driver, "offline");
            await expectNoBox(driver, "offline");
            await expectLists(driver, FOUR, "offline");
        },
    },
    {
        // The worker was not there when the 404s came: the page kept them all the same.
        name: "two of the lists, the others missing",
        lists: { "enhet.txt": ["menn"], "tidsenhet.txt": ["uker"] },
        async run(driver, server) {
            await visit(driver, await server.start(), 4);
            await offlineStart(driver, server);
            await started(driver, "offline");
            await expectNoBox(driver, "offline");
            await expectLists(driver, { "enhet.txt": ["menn"], "tidsenhet.txt": ["uker"] }, "offline");
        },
    },
    {
        // Between visits, with the worker in control: one list taken away (404), one gone (410),
        // one changed (its new bytes, though the host allowed the old ones to be kept), one
        // refused (403: the last definite answer stays).
        name: "lists removed and changed between visits",
        lists: FOUR,
        async run(driver, server, lists) {
            await visit(driver, await server.start(), 4);
            await server.stop();
            writeLists(lists, { "gjerning.txt": null, "mengde.txt": ["7", "8"] });
            const url = await server.start({ "tidsenhet.txt": 410, "enhet.txt": 403 });
            await driver.goto(url);
            await driver.waitFor("document.getElementById('messagebox').open", "the box of the refused list");
            assert.match((await messageBox(driver)).text, /enhet\.txt.*Forbidden/);
            await driver.waitFor("caches.open('kvotarium / lists').then((c) => c.match('enhet.txt'))" +
                ".then((r) => r && r.status === 200)", "the refused list's copy kept");
            await driver.waitFor("caches.open('kvotarium / lists').then((c) => c.match('tidsenhet.txt'))" +
                ".then((r) => r && r.status === 410)", "the 410 kept");
            await offlineStart(driver, server);
            await started(driver, "offline");
            await expectNoBox(driver, "offline");
            await expectLists(driver, { "mengde.txt": ["7", "8"], "enhet.txt": FOUR["enhet.txt"] }, "offline");
        },
    },
    {
        // No definite answer ever (refused at every visit): offline it cannot be opened, as
        // when the host cannot be reached, and the program says so as it does for any list.
        name: "a list never answered",
        lists: FOUR,
        async run(driver, server) {
            const url = await server.start({ "gjerning.txt": 500 });
            await driver.goto(url);
            await driver.waitFor("document.getElementById('messagebox').open", "the box of the failed list");
            await driver.waitFor("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)",
                "the service worker to control the page", 20_000);
            await driver.waitFor("caches.open('kvotarium / lists').then((c) => c.keys()).then((k) => k.length === 3)",
                "three lists kept");
            await offlineStart(driver, server);
            await driver.waitFor("document.getElementById('messagebox').open", "the box offline");
            assert.match((await messageBox(driver)).text, /gjerning\.txt.*Network error/);
        },
    },
    {
        // A link opened for the first time without a network, after one visit without it: the
        // page, its program and the link's reading are the worker's, and the link's lists are
        // the window's, not the host's kept ones.
        name: "a link after one visit",
        lists: FOUR,
        async run(driver, server) {
            const url = await server.start();
            await visit(driver, url, 4);
            await server.stop();
            const link = { "mengde.txt": ["13", "14"], "enhet.txt": ["måker"], "gjerning.txt": [DEED], "tidsenhet.txt": ["uker"] };
            await driver.goto("about:blank");
            await driver.goto(url + fragmentOf(listSet(filesOf(link))));
            await started(driver, "offline from the link");
            await expectNoBox(driver, "offline from the link");
            await expectLists(driver, link, "offline from the link");
        },
    },
    {
        // A new build: another worker, whose cache replaces the old one; the lists stay.
        name: "a new build",
        lists: FOUR,
        async run(driver, server, lists, copy) {
            const url = await server.start();
            await visit(driver, url, 4);
            const worker = fs.readFileSync(path.join(copy, "sw.js"), "utf8");
            const hash = worker.match(/[ ,]CONTENTS_HASH="([0-9a-f]+)"/)[1];
            fs.writeFileSync(path.join(copy, "sw.js"), worker.replace(hash, "0123456789abcdef"));
            await driver.eval(`navigator.serviceWorker.getRegistration().then(async (registration) => {
                await registration.update();
                const next = registration.installing || registration.waiting;
                if (next && next.state !== "activated") {
                    await new Promise((resolve) => next.addEventListener("statechange",
                        () => next.state === "activated" && resolve()));
                }
                return true;
            })`);
            const names = await driver.eval("caches.keys()");
            assert.ok(names.some((name) => name.endsWith("0123456789abcdef")), `${names}`);
            assert.ok(!names.some((name) => name.endsWith(hash)), `the old cache is gone: ${names}`);
            await offlineStart(driver, server);
            await started(driver, "offline after the new build");
            await expectLists(driver, FOUR, "offline after the new build");
        },
    },
];

async function main() {
    let failed = 0;
    for (const scenario of SCENARIOS) {
        const work = fs.mkdtempSync(path.join(os.tmpdir(), "kvotarium-offline-"));
        const lists = path.join(work, "lists");
        const copy = path.join(work, "site");
        fs.mkdirSync(lists);
        fs.cpSync(site, copy, { recursive: true });
        writeLists(lists, scenario.lists);
        const server = host(copy, lists);
        const driver = await launch(engine, { lang: "nb-NO" });
        try {
            await scenario.run(driver, server, lists, copy);
            console.log(`ok ${engine} offline: ${scenario.name}`);
        } catch (error) {
            failed++;
            console.log(`FAIL ${engine} offline: ${scenario.name}\n${error.stack ?? error}`);
            if (driver.consoleLines.length) console.log(`  console:\n    ${driver.consoleLines.slice(-20).join("\n    ")}`);
        } finally {
            await driver.close().catch(() => {});
            await server.stop().catch(() => {});
            fs.rmSync(work, { recursive: true, force: true });
        }
    }
    console.log(`${SCENARIOS.length - failed} passed, ${failed} failed`);
    return failed ? 1 : 0;
}

runBounded(main, 300_000, `the offline test in ${engine}`);
