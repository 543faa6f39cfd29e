// SPDX-License-Identifier: GPL-3.0-or-later
// Random user sessions on the real page, each step checked: the desktop monkey's (tests/e2e/
// monkey.py) user and model, in the browser. A seeded random user picks with Down and Up, in
// the list opened with Alt+Down or a click on the arrow (then a click on an entry, or Escape),
// types prefixes of entries in mixed case and random characters, Backspace, Delete, Ctrl+A,
// End, Home, Tab and Shift+Tab, and opens the Om box. A model follows the window's rules and
// says after every step what each box, the question line, the time-unit echo, the answer and
// the worked solution show (the worked solution from the core itself, through solve_tool) and
// which error box comes up. The browser lets every field be read directly, so every step checks
// them all.
//
// Random steps alone seldom leave all six boxes with an entry and three numbers at once, so the
// seed also places one step in every ten that completes the problem (see complete()): at least a
// tenth of every run's steps end in a worked solution, which the core checks, and the run fails
// below that share. The quantity list holds at least two sure numbers beside one that always
// fails, so the error boxes still come.
//
// In every engine, in Chromium also dictating (several characters inserted at once). A fresh
// seed each run, printed with the line that replays it; --seed replays, --steps sets the
// length. The solver is KVOTARIUM_WEB_SOLVER (a native build of tests/e2e/solve_tool.cpp).

import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import readline from "node:readline";

import { within } from "./engines.mjs";
import { at, clickOk, control, expectShows, layout, messageBox, pickOption, settle } from "./page.mjs";

const ERROR_CAPTION = "kvotarium";
const POOLS = {
    "mengde.txt": ["1", "2", "0", "-0", "12", "1E4000", "1E-4000", "3E-5000", "abc", "", " 2 ",
        "0,5", "0.5", "-3", "7", "æøå", "ÆØÅ", "999999999999999,5", "999999999999999.5", "3", "4",
        "5", "25", "1,5", "1.5", "60"],
    "enhet.txt": ["kvinner", "Kvinner", "kvinne", "", " menn ", "æbler", "ÆBLER", "Øl", "ål",
        "kvinner", "katter"],
    "gjerning.txt": ["klarer å åpne én pakke i løpet av", "klarer", "", " spiser ", "ÅPNER", "øver på"],
    "tidsenhet.txt": ["år", "ÅR", "århundre", "uke", "", " dag ", "dager"],
};
// Quantities that the core reads as numbers under either separator, none zero (a given time of
// zero divides by zero) and none so large that a product of two overflows: with one of them in
// each quantity box, and every box with an entry selected, the recalculation writes a worked
// solution.
const SURE_QUANTITIES = ["1", "2", "3", "4", "5", "7", "12", "25", "60", "-3"];
const QUANTITY_BOXES = [0, 2, 4];
// Quantities that fail in any quantity box under either separator: no number at all, and one
// below the smallest value the core can hold.
const FAILING_QUANTITIES = ["abc", "", "æøå", "ÆØÅ", "3E-5000"];
// One step in this many completes the problem: the share of worked solutions a run must reach.
const COMPLETING_EVERY = 10;
const RANDOM_CHARACTERS = [..."0123456789,.,.EEe-- æøåÆØÅk"];
const FIELDS = ["Edit1", "Edit2", "Edit3", "Memo1"];
// A run's length in each engine, within the browser tests' time (about 7 steps a second in each;
// WebKitGTK's driver pays a round trip for every action).
const DEFAULT_STEPS = { chromium: 150, firefox: 80, webkit: 60 };

// A small seeded generator (SplitMix64 over BigInt): the same seed gives the same session in
// every engine and on every machine.
class Random {
    constructor(seed) {
        this.state = BigInt.asUintN(64, seed);
    }

    next() {
        this.state = BigInt.asUintN(64, this.state + 0x9e3779b97f4a7c15n);
        let z = this.state;
        z = BigInt.asUintN(64, (z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n);
        z = BigInt.asUintN(64, (z ^ (z >> 27n)) * 0x94d049bb133111ebn);
        z ^= z >> 31n;
        return Number(z >> 11n) / 2 ** 53;
    }

    below(n) {
        return Math.floor(this.next() * n);
    }

    choice(items) {
        return items[this.below(items.length)];
    }

    shuffled(items) {
        const copy = [...items];
        for (let i = copy.length - 1; i > 0; i--) {
            const j = this.below(i + 1);
            [copy[i], copy[j]] = [copy[j], copy[i]];
        }
        return copy;
    }
}

// The core's SolveProportion, through solve_tool, one request a line.
class Solver {
    constructor(path) {
        this.process = spawn(path, [], { stdio: ["pipe", "pipe", "inherit"] });
        this.lines = readline.createInterface({ input: this.process.stdout })[Symbol.asyncIterator]();
    }

    static hex(text) {
        return Buffer.from(text, "utf8").toString("hex") || "-";
    }

    static text(field) {
        return field === "-" ? "" : Buffer.from(field, "hex").toString("utf8");
    }

    async solve(separator, boxes) {
        const request = [Solver.hex(separator)];
        for (const box of boxes) request.push(box.index >= 0 ? "1" : "0", Solver.hex(box.text));
        this.process.stdin.write(`${request.join(" ")}\n`);
        const { value } = await within(10_000, "solve_tool", this.lines.next());
        const answer = value.split(" ");
        if (answer[0] === "none") return null;
        if (answer[0] === "fail") return { fail: Solver.text(answer[1]) };
        return { answer: Solver.text(answer[1]), lines: answer.slice(2).map(Solver.text) };
    }

    close() {
        this.process.stdin.end();
        this.process.kill();
    }
}

// What the model knows of one box: entries, text, selected entry, highlight and caret.
class Box {
    constructor(name, entries, text) {
        Object.assign(this, { name, entries, text, index: -1, highlight: null, caret: text.length });
    }

    selectAll() {
        this.highlight = this.text ? [0, this.text.length] : null;
        this.caret = this.text.length;
    }

    end() {
        this.highlight = null;
        this.caret = this.text.length;
    }

    home() {
        this.highlight = null;
        this.caret = 0;
    }

    replacedSpan() {
        return this.highlight ?? [this.caret, this.caret];
    }
}

// The monkey's plan, from its seed: the language and the lists, before the browser starts.
export function monkeyPlan(options) {
    const seed = options.seed ?? crypto.randomBytes(8).readBigUInt64BE() >> 1n;
    const steps = options.steps ?? Number(process.env.KVOTARIUM_WEB_MONKEY_STEPS ?? DEFAULT_STEPS[options.engine]);
    console.log(`monkey: seed 0x${seed.toString(16)}, ${steps} steps; replay with: node tests/web/run.mjs ` +
        `${options.engine} ${options.site} --scenario monkey --seed 0x${seed.toString(16)} --steps ${steps}`);
    const rng = new Random(seed);
    const separator = rng.choice([",", "."]);
    const lists = {};
    const files = {};
    for (const [name, pool] of Object.entries(POOLS)) {
        // The quantities: two to four sure numbers, so that a box holding one can always be
        // given another; one that always fails, for the error boxes; up to three more from the
        // whole pool. In random order, so that Down and Up meet both kinds.
        lists[name] = name === "mengde.txt"
            ? rng.shuffled([...Array.from({ length: 2 + rng.below(3) }, () => rng.choice(SURE_QUANTITIES)),
                rng.choice(FAILING_QUANTITIES), ...Array.from({ length: rng.below(4) }, () => rng.choice(pool))])
            : Array.from({ length: 1 + rng.below(6) }, () => rng.choice(pool));
        files[name] = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]),
            Buffer.from(lists[name].map((entry) => `${entry}\r\n`).join(""))]);
    }
    return { lang: separator === "," ? "nb-NO" : "en-US", lists: files, monkey: { rng, steps, separator, lists, seed } };
}

class Monkey {
    constructor(driver, solver, { rng, separator, lists, steps }) {
        this.driver = driver;
        this.solver = solver;
        this.rng = rng;
        this.separator = separator;
        this.steps = steps;
        // The number of the step in the current ten that completes the problem.
        this.completingStep = 0;
        // What the last recalculation gave: "none", "fail" or "solution".
        this.lastOutcome = "none";
        this.boxes = layout().boxes.map(([name, list]) =>
            new Box(name, lists[list], control(name).text ?? ""));
        this.fields = Object.fromEntries(FIELDS.map((name) => [name, control(name).text ?? ""]));
        this.expectedBoxes = [];
        this.boxesAnswered = 0;
        this.counts = { picks: 0, completions: 0, dictations: 0, solutions: 0, "error boxes": 0, "Om boxes": 0,
            "completing steps": 0 };
    }

    // --- The model: monkey.py's, rule for rule ---

    async fire(number) {
        const boxes = this.boxes;
        if ([0, 1, 5].includes(number)) this.fields.Edit1 = `, hvor mange ${boxes[1].text} ${boxes[5].text}`;
        else if (number === 3) this.fields.Edit3 = boxes[3].text;
        const outcome = await this.solver.solve(this.separator, boxes);
        this.lastOutcome = outcome === null ? "none" : outcome.fail !== undefined ? "fail" : "solution";
        if (outcome === null) return;
        if (outcome.fail !== undefined) {
            let text = outcome.fail;
            if (text && text.at(-1) > ".") text += ".";
            this.expectedBoxes.push(text);
            this.counts["error boxes"]++;
            return;
        }
        this.counts.solutions++;
        this.fields.Edit2 = outcome.answer;
        this.fields.Memo1 = outcome.lines.map((line) => `${line}\r\n`).join("");
    }

    async pick(number, row) {
        const box = this.boxes[number];
        box.index = row;
        box.text = box.entries[row];
        box.selectAll();
        this.counts.picks++;
        await this.fire(number);
    }

    async edit(number, text, caret) {
        const box = this.boxes[number];
        box.highlight = null;
        box.caret = caret;
        if (text !== box.text) {
            box.text = text;
            box.index = -1;
            await this.fire(number);
        }
    }

    async typeCharacter(number, character) {
        const box = this.boxes[number];
        const [start, end] = box.replacedSpan();
        const candidate = box.text.slice(0, start) + character + box.text.slice(end);
        for (const [row, entry] of box.entries.entries()) {
            if (entry.length >= candidate.length &&
                entry.slice(0, candidate.length).toLowerCase() === candidate.toLowerCase()) {
                const completed = candidate + entry.slice(candidate.length);
                const changed = row !== box.index || completed !== box.text;
                box.index = row;
                box.text = completed;
                box.highlight = completed.length > candidate.length ? [candidate.length, completed.length] : null;
                box.caret = completed.length;
                this.counts.completions++;
                if (changed) await this.fire(number);
                return;
            }
        }
        await this.edit(number, candidate, start + 1);
    }

    async backspace(number) {
        const box = this.boxes[number];
        const wasEmpty = !box.text;
        if (box.highlight) {
            const [start, end] = box.highlight;
            box.text = box.text.slice(0, start) + box.text.slice(end);
            box.caret = start;
        } else if (box.caret > 0) {
            box.text = box.text.slice(0, box.caret - 1) + box.text.slice(box.caret);
            box.caret--;
        }
        box.highlight = null;
        if (!wasEmpty) box.index = -1;
        await this.fire(number);
    }

    async delete(number) {
        const box = this.boxes[number];
        if (box.highlight) {
            const [start, end] = box.highlight;
            await this.edit(number, box.text.slice(0, start) + box.text.slice(end), start);
        } else {
            await this.edit(number, box.text.slice(0, box.caret) + box.text.slice(box.caret + 1), box.caret);
        }
    }

    // --- Driving the page ---

    async focusBox(number) {
        const box = this.boxes[number];
        const [left, top, width, height] = control(box.name).place;
        await this.driver.click(...await at(this.driver, left + 4 + this.rng.below(Math.max(1, width - 24)), top + height / 2));
        const how = this.rng.choice(["Ctrl+A", "Ctrl+A", "End", "Home"]);
        await this.driver.press(how);
        ({ "Ctrl+A": () => box.selectAll(), End: () => box.end(), Home: () => box.home() })[how]();
        return `click into ${box.name}, ${how}`;
    }

    randomText(number) {
        const box = this.boxes[number];
        if (box.entries.length && this.rng.next() < 0.6) {
            const entry = this.rng.choice(box.entries);
            if (entry) {
                const prefix = [...entry].slice(0, 1 + this.rng.below([...entry].length));
                return prefix.map((c) => (this.rng.next() < 0.4 ? c.toUpperCase() : c.toLowerCase())).join("");
            }
        }
        return Array.from({ length: 1 + this.rng.below(3) }, () => this.rng.choice(RANDOM_CHARACTERS)).join("");
    }

    // Sends keys one by one, each after its model step; stops after one whose change brings up
    // an error box: while it is up the page takes no input.
    async send(keys) {
        const sent = [];
        for (const [key, model] of keys) {
            const before = this.expectedBoxes.length;
            if (model) await model();
            if (key.startsWith("type:")) await this.driver.type(key.slice(5));
            else await this.driver.press(key);
            sent.push(key.startsWith("type:") ? key.slice(5) : key);
            if (this.expectedBoxes.length > before) break;
        }
        return sent.join(" ");
    }

    // Opens the list of box number with Alt+Down or a click on its arrow.
    async openList(number) {
        const box = this.boxes[number];
        let how;
        if (this.rng.next() < 0.5) {
            how = `${await this.focusBox(number)}, Alt+ArrowDown`;
            await this.driver.press("Alt+ArrowDown");
        } else {
            const [left, top, width, height] = control(box.name).place;
            await this.driver.click(...await at(this.driver, left + width - 6, top + height / 2));
            how = `click the arrow of ${box.name}`;
        }
        await this.driver.waitFor(`!document.getElementById('${box.name}-list').hidden`, `the list of ${box.name}`, 5_000);
        return how;
    }

    // Whether box number, showing text with an entry selected, lets the recalculation write a
    // worked solution whatever the other boxes hold.
    static sure(number, text) {
        return !QUANTITY_BOXES.includes(number) || SURE_QUANTITIES.includes(text);
    }

    // The step that completes the problem. Each box that keeps the recalculation from a worked
    // solution (no entry selected, or a quantity that is not a sure number) gets a sure entry
    // from its opened list, in random order; when none needs one, a quantity box gets another of
    // its sure entries (it has two), so the step always ends with a recalculation. After its
    // last pick every box has a sure entry, and that recalculation writes a worked solution. A
    // pick before it may still bring up an error box (a quantity not yet mended); it is answered
    // there, since the page takes no input while it is up.
    async complete() {
        const needing = this.boxes.map((_, number) => number)
            .filter((number) => this.boxes[number].index < 0 || !Monkey.sure(number, this.boxes[number].text));
        const order = needing.length ? this.rng.shuffled(needing) : [this.rng.choice(QUANTITY_BOXES)];
        const done = [];
        for (const number of order) {
            const box = this.boxes[number];
            const rows = box.entries.map((_, row) => row)
                .filter((row) => row !== box.index && Monkey.sure(number, box.entries[row]));
            const row = this.rng.choice(rows);
            const how = await this.openList(number);
            await this.pick(number, row);
            await pickOption(this.driver, box.name, row);
            done.push(`${how}, click entry ${row}`);
            const problems = await this.answerBoxes();
            if (problems.length) throw new Error(`after ${done.join("; ")}:\n  ${problems.join("\n  ")}`);
        }
        if (this.lastOutcome !== "solution") {
            throw new Error(`completing the problem ended in "${this.lastOutcome}", not in a worked solution: ` +
                `the boxes hold ${JSON.stringify(this.boxes.map((box) => [box.index, box.text]))}`);
        }
        this.counts["completing steps"]++;
        return `complete the problem: ${done.join("; ")}`;
    }

    // One step in every ten completes the problem, at a place the seed chooses within its ten
    // (within what is left of the run, in a shorter last ten): ceil(steps / 10) such steps, at
    // least a tenth of any run whatever the other steps do.
    completes(stepNumber) {
        if ((stepNumber - 1) % COMPLETING_EVERY === 0) {
            this.completingStep = stepNumber + this.rng.below(Math.min(COMPLETING_EVERY, this.steps - stepNumber + 1));
        }
        return stepNumber === this.completingStep;
    }

    async step(stepNumber) {
        if (this.completes(stepNumber)) return this.complete();
        const number = this.rng.below(6);
        const box = this.boxes[number];
        const roll = this.rng.next();
        if (roll < 0.10) {
            // A round of the lesson: one Down in every box, in random order, until one brings up
            // an error box.
            const done = [];
            for (const other of this.rng.shuffled([0, 1, 2, 3, 4, 5])) {
                const picked = this.boxes[other];
                if (!picked.entries.length) continue;
                const before = this.expectedBoxes.length;
                await this.focusBox(other);
                await this.send([["ArrowDown", async () => {
                    if (picked.index + 1 < picked.entries.length) await this.pick(other, picked.index + 1);
                }]]);
                done.push(picked.name);
                if (this.expectedBoxes.length > before) break;
            }
            return `Down in ${done.join(" ")}`;
        }
        if (roll < 0.40 && box.entries.length) {
            const how = await this.focusBox(number);
            const key = this.rng.next() < 0.65 ? "ArrowDown" : "ArrowUp";
            const move = async () => {
                const row = box.index + (key === "ArrowDown" ? 1 : -1);
                if (row >= 0 && row < box.entries.length) await this.pick(number, row);
            };
            return `${how}, ${await this.send(Array(1 + this.rng.below(2)).fill([key, move]))}`;
        }
        if (roll < 0.55 && box.entries.length) {
            const row = this.rng.below(box.entries.length);
            // Escape, or a click on another entry than the picked one: whether a click on the
            // picked entry fires again is the toolkit's detail, not the program's rule.
            const escape = this.rng.next() < 0.25 || row === box.index;
            const how = await this.openList(number);
            if (escape) {
                await this.driver.press("Escape");
                await this.driver.waitFor(`document.getElementById('${box.name}-list').hidden`, "Escape to close the list", 5_000);
                return `${how}, Escape`;
            }
            await this.pick(number, row);
            await pickOption(this.driver, box.name, row);
            return `${how}, click entry ${row}`;
        }
        if (roll < 0.80) {
            const how = await this.focusBox(number);
            const text = this.randomText(number);
            // Dictation (Chromium's insertText): the characters at once, each typed in turn, so
            // that every change they make fires, an error box among them or not.
            if (this.rng.next() < 0.3 && this.driver.engine === "chromium" && [...text].length > 1) {
                for (const c of text) await this.typeCharacter(number, c);
                await this.driver.cdp("Input.insertText", { text });
                this.counts.dictations++;
                return `${how}, dictate ${text}`;
            }
            return `${how}, type ${await this.send([...text].map((c) => [`type:${c}`, () => this.typeCharacter(number, c)]))}`;
        }
        if (roll < 0.88) {
            const how = await this.focusBox(number);
            return `${how}, ${await this.send(Array(1 + this.rng.below(2)).fill(["Backspace", () => this.backspace(number)]))}`;
        }
        if (roll < 0.93) {
            const how = await this.focusBox(number);
            return `${how}, ${await this.send([["Delete", () => this.delete(number)]])}`;
        }
        if (roll < 0.99) {
            const how = await this.focusBox(number);
            const keys = Array.from({ length: 1 + this.rng.below(3) }, () => [this.rng.choice(["Tab", "Shift+Tab"]), null]);
            return `${how}, ${await this.send(keys)}`;
        }
        const [left, top, width, height] = control("Button2").place;
        await this.driver.click(...await at(this.driver, left + width / 2, top + height / 2));
        const shown = await this.nextBox("the Om box");
        assert.equal(shown.caption, "Om Kvotarium");
        await clickOk(this.driver);
        this.counts["Om boxes"]++;
        return "click Om, OK";
    }

    // The next box the page shows. A box asked for while one is up comes the moment OK closes
    // that one (a dictation can bring up several), so the page counts the boxes it shows.
    async nextBox(what) {
        await this.driver.waitFor(`window.kvBoxesShown > ${this.boxesAnswered} && ` +
            "document.getElementById('messagebox').open", what, 10_000);
        this.boxesAnswered++;
        return messageBox(this.driver);
    }

    // Answers the error boxes the model expects, in order, each checked; returns what differed.
    async answerBoxes() {
        const problems = [];
        for (const expected of this.expectedBoxes) {
            try {
                const shown = await this.nextBox(`the error box ${JSON.stringify(expected)}`);
                if (shown.caption !== ERROR_CAPTION || shown.text !== expected) {
                    problems.push(`error box ${JSON.stringify(shown.caption)}: ${JSON.stringify(shown.text)}, expected ${JSON.stringify(expected)}`);
                }
                await clickOk(this.driver);
            } catch (error) {
                problems.push(`no error box ${JSON.stringify(expected)}: ${error.message}`);
                break;
            }
        }
        this.expectedBoxes = [];
        return problems;
    }

    async check(action) {
        const problems = await this.answerBoxes();
        const expected = { ...this.fields };
        for (const box of this.boxes) expected[box.name] = box.text;
        try {
            await expectShows(this.driver, expected, "the page", 3_000);
        } catch (error) {
            problems.push(error.message);
        }
        await settle(this.driver);
        if ((await messageBox(this.driver)).open) problems.push("a box is up that the model did not expect");
        if (problems.length) throw new Error(`after ${action}:\n  ${problems.join("\n  ")}`);
    }
}

export async function runMonkey({ driver, server, plan, note }) {
    const solverPath = process.env.KVOTARIUM_WEB_SOLVER;
    if (!solverPath || !fs.existsSync(solverPath)) {
        throw new Error(`the monkey needs solve_tool (KVOTARIUM_WEB_SOLVER=${solverPath ?? ""}): ` +
            "a native build of tests/e2e/solve_tool.cpp, see tests/web/README.md");
    }
    const { start } = await import("./page.mjs");
    const solver = new Solver(solverPath);
    const log = [];
    try {
        await start(driver, server);
        await driver.eval(`(dialog => { window.kvBoxesShown = 0;
            new MutationObserver((records) => { kvBoxesShown += records.filter((r) => r.oldValue === null).length; })
                .observe(dialog, { attributes: true, attributeFilter: ["open"], attributeOldValue: true });
            return true; })(document.getElementById('messagebox'))`);
        const monkey = new Monkey(driver, solver, plan.monkey);
        const begun = Date.now();
        const { steps } = plan.monkey;
        // Steps whose recalculations wrote a worked solution, as the desktop's soak counts them.
        let solved = 0;
        for (let number = 1; number <= steps; number++) {
            const solutionsBefore = monkey.counts.solutions;
            try {
                const action = await monkey.step(number);
                log.push(`${number}: ${action}`);
                await monkey.check(`step ${number}: ${action}`);
            } catch (error) {
                error.message += `\nin step ${number}; the last steps:\n  ${log.slice(-25).join("\n  ")}\n` +
                    `replay with --seed 0x${plan.monkey.seed.toString(16)} --steps ${steps}`;
                throw error;
            }
            if (monkey.counts.solutions > solutionsBefore) solved++;
        }
        note(`${steps} steps in ${Math.round((Date.now() - begun) / 1000)} s, ${solved} ending in a worked solution; ` +
            Object.entries(monkey.counts).map(([what, count]) => `${count} ${what}`).join(", "));
        if (solved * COMPLETING_EVERY < steps) {
            throw new Error(`only ${solved} of ${steps} steps ended in a worked solution: at least one in ` +
                `${COMPLETING_EVERY} must, or the core's worked solution is hardly checked; replay with ` +
                `--seed 0x${plan.monkey.seed.toString(16)} --steps ${steps}`);
        }
    } finally {
        solver.close();
    }
}
