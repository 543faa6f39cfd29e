// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the browser scenarios in one engine, one after another, each in a browser and on a web
// host of its own, and prints each one's name and result.
//
// Usage: node run.mjs <chromium|firefox|webkit> <site-dir> [--scenario NAME]... [--engine-checks]
//                     [--page-scenarios] [--seed N] [--steps N] [--artifacts DIR] [--list]
//   <site-dir>       the built site (build/web/site); "-" with --engine-checks
//   --engine-checks  only the checks of the driver itself, on the stand-in page in fixtures/
//   --page-scenarios only the real page's scenarios
//   --scenario NAME  only this scenario (repeatable); --list prints the names
//   --seed, --steps  the web monkey's seed (a fresh one each run, printed) and length
//   --artifacts DIR  where a failed scenario's screenshot goes (default: a temporary folder)
// Exit code 0: every scenario passed; 1: one failed; 2: the command line or the set-up is wrong.

import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { ENGINES, findEngine, launch, missingEngineMessage, runBounded, within } from "./engines.mjs";
import { LIST_NAMES, startServer } from "./server.mjs";
import { ENGINE_CHECKS } from "./engine_checks.mjs";
import { SCENARIOS } from "./scenarios.mjs";
import { TOUCH_SCENARIOS } from "./touch.mjs";
import { LETTER_SCENARIOS } from "./letters.mjs";
import { LIST_SCENARIOS } from "./lists.mjs";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const SCENARIO_TIMEOUT_MS = 180_000;
const RUN_TIMEOUT_MS = Number(process.env.KVOTARIUM_WEB_RUN_TIMEOUT_S ?? 1500) * 1000;

function usage(message) {
    console.error(`run.mjs: ${message}`);
    console.error("usage: node run.mjs <chromium|firefox|webkit> <site-dir> [--scenario NAME]... " +
        "[--engine-checks|--page-scenarios] [--seed N] [--steps N] [--artifacts DIR] [--list]");
    process.exit(2);
}

function parseArguments(argv) {
    const options = { scenarios: [], engineChecks: false, pageScenarios: false, seed: null, steps: null, artifacts: null, list: false };
    const positional = [];
    for (let i = 0; i < argv.length; i++) {
        const argument = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) usage(`${argument} needs a value`);
            return argv[++i];
        };
        if (argument === "--scenario") options.scenarios.push(value());
        else if (argument === "--engine-checks") options.engineChecks = true;
        else if (argument === "--page-scenarios") options.pageScenarios = true;
        else if (argument === "--seed") options.seed = BigInt(value());
        else if (argument === "--steps") options.steps = Number(value());
        else if (argument === "--artifacts") options.artifacts = value();
        else if (argument === "--list") options.list = true;
        else if (argument.startsWith("--")) usage(`unknown option ${argument}`);
        else positional.push(argument);
    }
    if (positional.length !== 2) usage("an engine and a site folder are needed");
    [options.engine, options.site] = positional;
    if (!ENGINES.includes(options.engine)) usage(`unknown engine '${options.engine}'`);
    return options;
}

// A scenario's lists: its own folder, written from the scenario's table (a Buffer or a string,
// which goes out as UTF-8 with the byte-order mark and CR LF, as the desktop's lists are; null
// leaves the file out, so that the host answers 404).
function writeLists(folder, lists) {
    for (const name of LIST_NAMES) {
        const content = lists[name];
        if (content === undefined) continue;
        if (content === null) {
            fs.rmSync(path.join(folder, name), { force: true });
            continue;
        }
        const bytes = Buffer.isBuffer(content) ? content
            : Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(content.replace(/\r?\n/g, "\r\n"))]);
        fs.writeFileSync(path.join(folder, name), bytes);
    }
}

// The lists of a scenario that names none: one entry each, the desktop's first start.
export const DEFAULT_LISTS = {
    "mengde.txt": "1\n2\n",
    "enhet.txt": "kvinner\n",
    "gjerning.txt": "klarer å åpne én pakke i løpet av\n",
    "tidsenhet.txt": "år\n",
};

async function runScenario(scenario_, options, artifacts) {
    // A scenario may settle its language and lists only now (the monkey, from its seed).
    const plan = scenario_.prepare ? scenario_.prepare(options) : {};
    const scenario = { ...scenario_, ...plan };
    const listsDir = fs.mkdtempSync(path.join(os.tmpdir(), "kv-web-lists-"));
    const site = scenario.fixture ? path.join(HERE, "fixtures") : options.site;
    // A scenario's table gives the lists it cares about; the others are the defaults.
    writeLists(listsDir, { ...DEFAULT_LISTS, ...(scenario.lists ?? {}) });
    const server = await startServer({ site, lists: listsDir });
    for (const [name, how] of Object.entries(scenario.failures ?? {})) server.fail(name, how);
    let driver = null;
    const notes = [];
    try {
        driver = await launch(options.engine, { lang: scenario.lang ?? "nb-NO",
            viewport: scenario.viewport ?? { width: 800, height: 400 }, touch: scenario.touch ?? false });
        const context = { driver, server, engine: options.engine, listsDir, site, options, plan,
            writeLists: (lists) => writeLists(listsDir, lists), note: (line) => notes.push(line) };
        // The stand-in page is simply there; the real page's scenarios open it themselves,
        // since some look at what happens while it starts.
        if (scenario.fixture) await driver.goto(server.url);
        await within(scenario.timeoutMs ?? SCENARIO_TIMEOUT_MS, `the scenario ${scenario.name}`,
            scenario.run(context));
        return { ok: true, notes };
    } catch (error) {
        let detail = error.stack ?? String(error);
        if (driver) {
            const file = path.join(artifacts(), `${options.engine}-${scenario.name.replace(/[^\w.-]+/g, "_")}.png`);
            try {
                await driver.screenshot(file);
                detail += `\n  screenshot: ${file}`;
            } catch (shotError) {
                detail += `\n  (no screenshot: ${shotError.message})`;
            }
            if (driver.consoleLines.length) detail += `\n  console:\n    ${driver.consoleLines.slice(-20).join("\n    ")}`;
        }
        return { ok: false, notes, detail };
    } finally {
        if (driver) await within(30_000, "closing the browser", driver.close()).catch(() => {});
        await server.stop().catch(() => {});
        fs.rmSync(listsDir, { recursive: true, force: true });
    }
}

async function main() {
    const options = parseArguments(process.argv.slice(2));
    let scenarios = [...(options.pageScenarios ? [] : ENGINE_CHECKS),
        ...(options.engineChecks ? [] : [...SCENARIOS, ...TOUCH_SCENARIOS, ...LETTER_SCENARIOS, ...LIST_SCENARIOS])];
    scenarios = scenarios.filter((scenario) => !scenario.engines || scenario.engines.includes(options.engine));
    if (options.list) {
        for (const scenario of scenarios) console.log(scenario.name);
        return 0;
    }
    if (options.scenarios.length) {
        const unknown = options.scenarios.filter((name) => !scenarios.some((s) => s.name === name));
        if (unknown.length) usage(`no scenario ${unknown.join(", ")} for ${options.engine} (see --list)`);
        scenarios = scenarios.filter((scenario) => options.scenarios.includes(scenario.name));
    }
    if (scenarios.length === 0) {
        console.error(`run.mjs: no scenario to run for ${options.engine}`);
        return 1;
    }
    if (!findEngine(options.engine)) {
        console.error(missingEngineMessage(options.engine));
        return 1;
    }
    if (scenarios.some((scenario) => !scenario.fixture) &&
        !fs.existsSync(path.join(options.site, "index.html"))) {
        console.error(`run.mjs: no site in ${options.site} (index.html missing): build the web ` +
            "backend first (scripts/cross.sh web), or run --engine-checks alone");
        return 1;
    }
    // Made only when a scenario fails, so that a passing run leaves nothing behind.
    let artifactsDir = null;
    const artifacts = () => {
        artifactsDir ??= options.artifacts ?? fs.mkdtempSync(path.join(os.tmpdir(), "kv-web-artifacts-"));
        fs.mkdirSync(artifactsDir, { recursive: true });
        return artifactsDir;
    };

    const started = Date.now();
    let passed = 0;
    let failed = 0;
    for (const scenario of scenarios) {
        const begun = Date.now();
        const result = await runScenario(scenario, options, artifacts);
        const seconds = ((Date.now() - begun) / 1000).toFixed(1);
        for (const line of result.notes) console.log(`  ${scenario.name}: ${line}`);
        if (result.ok) {
            passed++;
            console.log(`PASS ${options.engine} ${scenario.name} (${seconds} s)`);
        } else {
            failed++;
            console.log(`FAIL ${options.engine} ${scenario.name} (${seconds} s)\n  ${result.detail.replace(/\n/g, "\n  ")}`);
        }
    }
    console.log(`${options.engine}: ${((Date.now() - started) / 1000).toFixed(0)} s`);
    console.log(`${passed} passed, ${failed} failed`);
    return failed === 0 && passed > 0 ? 0 : 1;
}

runBounded(main, RUN_TIMEOUT_MS, "the whole run");
