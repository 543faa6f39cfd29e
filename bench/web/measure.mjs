// SPDX-License-Identifier: GPL-3.0-or-later
// The browser build's speed, measured in headless Chromium (never run as a test):
//   start-up  from navigation to the window ready (every box filled from its list, the font
//             loaded), against the reference page baseline/index.html (the same twelve
//             elements, style and font, no program), the two alternated in one run, with the
//             HTTP cache and the service worker bypassed, so each load is a first visit;
//   memory    the WebAssembly memory the program reserves and the part of it in use, once the
//             window is ready;
//   keys      the time from a key's arrival in the page (Down and Up in turn in ComboBox5, each a
//             pick and a recalculation) to the memo holding the new worked solution, and to the
//             next frame.
//
//   node bench/web/measure.mjs [SITE_DIR] [--runs N] [--keys N]
//
// Goals: start-up within 1.5x the reference's time.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { launch, nodeModulesDirs } from "../../tests/web/engines.mjs";
import { startServer } from "../../tests/web/server.mjs";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(HERE, "../..");

function options(argv) {
    const result = { site: path.join(ROOT, "build/web/site"), runs: 15, keys: 300 };
    for (let i = 0; i < argv.length; i++) {
        if (argv[i] === "--runs") result.runs = Number(argv[++i]);
        else if (argv[i] === "--keys") result.keys = Number(argv[++i]);
        else result.site = path.resolve(argv[i]);
    }
    if (!fs.existsSync(path.join(result.site, "index.html"))) {
        console.error(`measure.mjs: no site in ${result.site} (scripts/cross.sh web --no-tests builds it)`);
        process.exit(2);
    }
    return result;
}

const percentile = (values, p) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
};
const median = (values) => percentile(values, 0.5);
const ms = (value) => `${value.toFixed(1)} ms`;

// Lists that a first start could meet: forty quantities, one entry in each other list. "år"
// in Windows-1252, as an editor without a byte-order mark saves it.
function writeLists(folder) {
    const quantities = Array.from({ length: 40 }, (_, i) => `${i + 1}\r\n`).join("");
    fs.writeFileSync(path.join(folder, "mengde.txt"), quantities, "latin1");
    fs.writeFileSync(path.join(folder, "enhet.txt"), "kvinner\r\n", "latin1");
    fs.writeFileSync(path.join(folder, "gjerning.txt"), "klarer \u00e5 \u00e5pne \u00e9n pakke i l\u00f8pet av\r\n", "latin1");
    fs.writeFileSync(path.join(folder, "tidsenhet.txt"), "\u00e5r\r\n", "latin1");
}

// The window's font: the stylesheet's first face (the one the window's own texts use).
function windowFont(site) {
    const face = fs.readFileSync(path.join(site, "kvotarium.css"), "utf8").match(/@font-face\s*\{[^}]*url\("([^"]+)"\)/);
    if (!face) throw new Error(`no @font-face in ${site}/kvotarium.css`);
    return face[1];
}

// The reference site: its page and the program's own style and font, the font asked for as
// early as the program's page asks for it.
function referenceSite(site, folder) {
    const font = windowFont(site);
    for (const name of fs.readdirSync(path.join(HERE, "baseline"))) {
        const text = fs.readFileSync(path.join(HERE, "baseline", name), "utf8");
        fs.writeFileSync(path.join(folder, name), text.replaceAll("@WINDOW_FONT@", font)
            .replaceAll("@WINDOW_FONT_TYPE@", font.endsWith(".woff2") ? "font/woff2" : "font/ttf"));
    }
    fs.copyFileSync(path.join(site, "kvotarium.css"), path.join(folder, "kvotarium.css"));
    fs.cpSync(path.join(site, "fonts"), path.join(folder, "fonts"), { recursive: true });
}

// When the page became ready, in ms since navigation began: its mark, or the window font's
// arrival when that came later.
const readyCheck = (font) => `(() => {
    const mark = performance.getEntriesByName("kvotarium-ready")[0];
    const font = performance.getEntriesByType("resource").find((e) => e.name.endsWith(${JSON.stringify(`/${font}`)}));
    return mark ? Math.max(mark.startTime, font ? font.responseEnd : 0) : null;
})()`;

// puppeteer-core, which the browser tests install into the build folder: installed here the
// same way when it is missing (npm ci of tests/web's lock), or one line says what to run.
function ensurePuppeteer() {
    if (nodeModulesDirs().some((dir) => fs.existsSync(path.join(dir, "puppeteer-core")))) return;
    const dest = path.join(ROOT, "build/web/node-tests");
    const install = ["-DSOURCE=" + path.join(ROOT, "tests/web"), `-DDEST=${dest}`, "-DNPM=npm",
        "-P", path.join(ROOT, "tests/web/install_node_modules.cmake")];
    console.error(`measure.mjs: installing puppeteer-core into ${dest}`);
    const result = spawnSync("cmake", install, { stdio: ["ignore", "inherit", "inherit"] });
    if (result.status !== 0 || !fs.existsSync(path.join(dest, "node_modules/puppeteer-core"))) {
        console.error(`measure.mjs: puppeteer-core is missing; run: cmake ${install.join(" ")}`);
        process.exit(2);
    }
    process.env.KVOTARIUM_NODE_MODULES = path.join(dest, "node_modules");
}

async function main() {
    const { site, runs, keys } = options(process.argv.slice(2));
    ensurePuppeteer();
    const READY = readyCheck(windowFont(site));
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "kvotarium-bench-"));
    const lists = path.join(work, "lists");
    const reference = path.join(work, "reference");
    fs.mkdirSync(lists);
    fs.mkdirSync(reference);
    writeLists(lists);
    referenceSite(site, reference);
    const program = await startServer({ site, lists });
    const baseline = await startServer({ site: reference, lists });
    const browser = await launch("chromium", { lang: "nb-NO" });
    try {
        await browser.cdp("Network.enable");
        await browser.cdp("Network.setCacheDisabled", { cacheDisabled: true });
        await browser.cdp("Network.setBypassServiceWorker", { bypass: true });

        // 1. Start-up, alternated, the order swapped every round.
        const times = { program: [], reference: [] };
        const load = async (which, url) => {
            await browser.goto(`${url}?run=${Math.random()}`);
            await browser.waitFor("document.documentElement.dataset.kvotarium === 'ready'", `${which} ready`);
            times[which].push(await browser.waitFor(READY, `${which}'s ready mark`));
        };
        await load("program", program.url); // warm-up: the browser's own first start
        await load("reference", baseline.url);
        times.program.length = times.reference.length = 0;
        for (let run = 0; run < runs; run++) {
            const pair = [["program", program.url], ["reference", baseline.url]];
            if (run % 2) pair.reverse();
            for (const [which, url] of pair) await load(which, url);
        }
        const ratio = median(times.program) / median(times.reference);
        console.log(`start-up (${runs} runs each): program median ${ms(median(times.program))} ` +
            `(worst ${ms(Math.max(...times.program))}), reference median ${ms(median(times.reference))} ` +
            `(worst ${ms(Math.max(...times.reference))}): ${ratio.toFixed(2)}x (goal 1.5x)`);

        // 2. Memory, on the program's page: the WebAssembly memory its module exports, seen
        // through a hook on instantiation that is put into the page before its own scripts
        // run. "Written up to" is how far into it anything is not zero: where the heap has
        // grown to, since the heap lies above the stack and the data.
        await browser.cdp("Page.enable");
        await browser.cdp("Page.addScriptToEvaluateOnNewDocument", { source: `
            globalThis.__kvMemories = [];
            for (const name of ["instantiateStreaming", "instantiate"]) {
                const original = WebAssembly[name];
                WebAssembly[name] = function (...args) {
                    return original.apply(this, args).then((result) => {
                        const exports = (result.instance || result).exports || {};
                        for (const value of Object.values(exports)) {
                            if (value instanceof WebAssembly.Memory) globalThis.__kvMemories.push(value);
                        }
                        return result;
                    });
                };
            }` });
        await load("program", program.url);
        const memories = await browser.eval(`globalThis.__kvMemories.map((memory) => {
            const bytes = new Uint8Array(memory.buffer);
            let top = bytes.length;
            while (top > 0 && bytes[top - 1] === 0) top--;
            return { reserved: bytes.length, used: top };
        })`);
        if (memories.length === 0) throw new Error("the program's page instantiated no WebAssembly memory");
        for (const memory of memories) {
            console.log(`memory: reserved ${(memory.reserved / 1024).toFixed(0)} KiB, ` +
                `written up to ${(memory.used / 1024).toFixed(0)} KiB`);
        }

        // 3. Keys: every box gets its first entry, then Down and Up in turn in ComboBox5 (forty
        // entries, so each key moves the selection and the worked solution changes).
        await browser.eval(`(() => {
            const memo = document.getElementById("Memo1");
            const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
            const getter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").get;
            globalThis.__keys = [];
            let pressed = 0;
            // The keydown's arrival in the page (a synthetic key's own timeStamp is the driver's
            // clock, not the page's).
            document.addEventListener("keydown", () => { pressed = performance.now(); }, true);
            Object.defineProperty(memo, "value", {
                get() { return getter.call(this); },
                set(text) {
                    setter.call(this, text);
                    const start = pressed;
                    const updated = performance.now();
                    requestAnimationFrame(() => globalThis.__keys.push([updated - start, performance.now() - start]));
                },
            });
        })()`);
        for (const box of ["ComboBox6", "ComboBox4", "ComboBox3", "ComboBox2", "ComboBox1", "ComboBox5"]) {
            const [x, y] = await browser.eval(`(() => { const r = document.getElementById("${box}").getBoundingClientRect(); return [r.left + 8, r.top + r.height / 2]; })()`);
            await browser.click(x, y);
            await browser.press("ArrowDown");
        }
        await browser.waitFor("globalThis.__keys.length >= 1", "the first worked solution");
        await browser.eval("globalThis.__keys.length = 0");
        for (let key = 0; key < keys; key++) {
            await browser.press(key % 2 ? "ArrowUp" : "ArrowDown");
        }
        await browser.waitFor(`globalThis.__keys.length >= ${keys}`, `${keys} worked solutions`);
        const samples = await browser.eval("globalThis.__keys");
        const updated = samples.map((s) => s[0]);
        const painted = samples.map((s) => s[1]);
        console.log(`keys (${samples.length}): to the memo median ${ms(median(updated))}, ` +
            `worst ${ms(Math.max(...updated))}; to the next frame median ${ms(median(painted))}, ` +
            `worst ${ms(Math.max(...painted))}`);
    } finally {
        await browser.close();
        await program.stop();
        await baseline.stop();
        fs.rmSync(work, { recursive: true, force: true });
    }
}

await main();
