// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the window's scenarios built for the browser (tests/window/web_window_tests.html and
// its program) in one engine: serves the program's folder, opens the page, waits for the
// program's result on <html data-tests> and prints its GoogleTest output.
//
// Usage: node window_tests.mjs <chromium|firefox|webkit> <folder> [GoogleTest option]...
//   <folder>  the folder of web_window_tests.js, .wasm and its page
//   e.g. --gtest_filter=WindowScenario.Tab*, passed to the program through the page's address
// Exit code 0: every test passed (and at least one ran); 1: one failed, or the run broke down;
// 2: the command line or the set-up is wrong.

import fs from "node:fs";
import path from "node:path";

import { ENGINES, findEngine, launch, missingEngineMessage, runBounded, within } from "./engines.mjs";
import { startServer } from "./server.mjs";

const PAGE = "web_window_tests.html";
const RUN_TIMEOUT_MS = 480_000;

function usage(message) {
    console.error(`window_tests.mjs: ${message}`);
    console.error("usage: node window_tests.mjs <chromium|firefox|webkit> <folder> [GoogleTest option]...");
    process.exit(2);
}

async function main() {
    const [engine, folder, ...options] = process.argv.slice(2);
    if (!ENGINES.includes(engine)) usage(`unknown engine '${engine}'`);
    if (!folder || !fs.existsSync(path.join(folder, PAGE))) {
        usage(`no ${PAGE} in ${folder}: build the target web_window_tests first`);
    }
    if (!findEngine(engine)) {
        console.error(missingEngineMessage(engine));
        return 1;
    }
    const server = await startServer({ site: path.resolve(folder), lists: null });
    let driver = null;
    const started = Date.now();
    try {
        driver = await launch(engine);
        const query = options.map((option) => `arg=${encodeURIComponent(option)}`).join("&");
        await driver.goto(`${server.url}${PAGE}${query ? `?${query}` : ""}`);
        // The program runs the tests in one go, without letting the page answer meanwhile: a
        // poll that comes in during the run waits for its end, or fails and is tried again.
        const result = await driver.waitFor(
            `["passed", "failed"].includes(document.documentElement.dataset.tests) && ` +
            `document.documentElement.dataset.tests`, "the tests' result", RUN_TIMEOUT_MS);
        const output = await driver.eval(`document.getElementById("tests-output").textContent`);
        process.stdout.write(output);
        const seconds = ((Date.now() - started) / 1000).toFixed(1);
        // GoogleTest passes a run in which no test ran; this runner does not.
        const ran = /\[  PASSED  \] [1-9]\d* tests?\./.test(output);
        if (result === "passed" && !ran) {
            console.log(`${engine}: no test ran`);
            return 1;
        }
        console.log(`${engine}: the window tests ${result} (${seconds} s)`);
        if (result !== "passed" && driver.consoleLines.length) {
            console.log(`console:\n  ${driver.consoleLines.slice(-20).join("\n  ")}`);
        }
        return result === "passed" ? 0 : 1;
    } finally {
        if (driver) await within(30_000, "closing the browser", driver.close()).catch(() => {});
        await server.stop().catch(() => {});
    }
}

runBounded(main, RUN_TIMEOUT_MS + 60_000, "the run");
