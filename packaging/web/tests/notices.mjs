// SPDX-License-Identifier: GPL-3.0-or-later
// The page's plain words where it cannot start, in Chromium or Firefox:
//   - served under a policy that refuses WebAssembly (no 'wasm-unsafe-eval', as Safari before 16
//     takes the page's own policy): the browser is too old, and what works; never the network;
//   - the program's files not loaded: the notice asks for a reload and has the button that
//     reloads (a web app started from a home screen has no reload button of its own).
//
//   node notices.mjs ENGINE SITE       (KVOTARIUM_NODE_MODULES: the folder with puppeteer-core)

import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const TESTS_WEB = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../tests/web");
const { launch, runBounded } = await import(path.join(TESTS_WEB, "engines.mjs"));
const { startServer } = await import(path.join(TESTS_WEB, "server.mjs"));

const [engine, site] = process.argv.slice(2);
if (!["chromium", "firefox"].includes(engine) || !site) {
    console.error("usage: node notices.mjs chromium|firefox SITE");
    process.exit(2);
}

const notice = (driver) => driver.eval(`(n => ({ hidden: n.hidden, text: n.textContent,
    buttons: [...n.querySelectorAll("button")].map((b) => b.textContent) }))(document.getElementById("notice"))`);
const state = (driver) => driver.waitFor(
    "(state => state !== 'loading' && state)(document.documentElement.dataset.kvotarium)", "the page's state", 30_000);

async function main() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "kvotarium-notices-"));
    const refusing = path.join(work, "refusing");
    const lists = path.join(work, "lists");
    fs.mkdirSync(lists);
    fs.cpSync(site, refusing, { recursive: true });
    const page = fs.readFileSync(path.join(site, "index.html"), "utf8");
    assert.match(page, / 'wasm-unsafe-eval'/);
    fs.writeFileSync(path.join(refusing, "index.html"), page.replace(" 'wasm-unsafe-eval'", ""));
    const servers = [];
    const driver = await launch(engine, { lang: "nb-NO" });
    let failed = 0;
    const check = async (what, steps) => {
        try {
            await steps();
            console.log(`ok ${engine} notices: ${what}`);
        } catch (error) {
            failed++;
            console.log(`FAIL ${engine} notices: ${what}\n${error.stack ?? error}`);
        }
    };
    try {
        const refused = await startServer({ site: refusing, lists });
        servers.push(refused);
        await check("WebAssembly refused by the policy", async () => {
            await driver.goto(refused.url);
            assert.equal(await state(driver), "failed");
            const shown = await notice(driver);
            assert.equal(shown.hidden, false);
            assert.match(shown.text, /for gammel/);
            assert.match(shown.text, /iOS eller iPadOS 16 eller nyere/);
            assert.match(shown.text, /Chrome, Edge, Firefox eller Safari/);
            assert.doesNotMatch(shown.text, /nettforbindelsen/);
            assert.deepEqual(shown.buttons, [], "a newer browser, not a reload");
            assert.ok(!refused.requests.includes("/mengde.txt"), "no list asked for in vain");
        });

        const server = await startServer({ site, lists });
        servers.push(server);
        await check("the program's files not loaded, and the button that reloads", async () => {
            server.fail("kvotarium.wasm", { status: 500 });
            await driver.goto(server.url);
            assert.equal(await state(driver), "failed");
            const shown = await notice(driver);
            assert.match(shown.text, /kunne ikke lastes.*last inn siden på nytt/s);
            assert.deepEqual(shown.buttons, ["Last inn på nytt"]);
            server.clear("kvotarium.wasm");
            await driver.eval(`document.querySelector("#notice button").click(), true`);
            await driver.waitFor("document.documentElement.dataset.kvotarium === 'ready'", "the page after the reload", 30_000);
            assert.equal((await notice(driver)).hidden, true);
        });
    } finally {
        await driver.close().catch(() => {});
        for (const server of servers) await server.stop().catch(() => {});
        fs.rmSync(work, { recursive: true, force: true });
    }
    console.log(`${2 - failed} passed, ${failed} failed`);
    return failed ? 1 : 0;
}

runBounded(main, 180_000, `the notices test in ${engine}`);
