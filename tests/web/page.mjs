// SPDX-License-Identifier: GPL-3.0-or-later
// The real page as a user works it, for the scenarios and the monkey: the design the tests hold
// it against (tests/e2e/layout.py, read once through Python, so there is one design for every
// harness), and clicks, picks and readings done the way PAGE.md lays the page out.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

const E2E = path.join(path.dirname(fileURLToPath(import.meta.url)), "../e2e");

export const DEED = "klarer å åpne én pakke i løpet av";

let design;
// {client: [w, h], controls: [{name, place: [l, t, w, h], text, role, spoken}], boxes: [[name, list]]}
export function layout() {
    design ??= JSON.parse(execFileSync("python3", ["-c",
        "import json, layout; print(json.dumps({'client': layout.CLIENT_SIZE, " +
        "'controls': [c._asdict() for c in layout.CONTROLS], 'boxes': layout.BOXES}))"],
    { cwd: E2E, timeout: 30_000, env: { ...process.env, PYTHONPATH: E2E, PYTHONDONTWRITEBYTECODE: "1" } }));
    return design;
}

export const control = (name) => layout().controls.find((c) => c.name === name);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Opens the page and waits until it has left "loading"; it must then be in the state asked for.
export async function start(driver, server, expected = "ready") {
    await driver.goto(server.url);
    const state = await driver.waitFor(
        "(state => state !== 'loading' && state)(document.documentElement.dataset.kvotarium)",
        "the program to start", 30_000);
    if (state !== expected) {
        const notice = await driver.eval("document.getElementById('notice')?.textContent ?? ''");
        throw new Error(`the page is '${state}', expected '${expected}'; notice: ${notice}`);
    }
}

// Where #form's client area starts in the viewport, and by how much it is scaled (the window
// with a mouse, for a click at a point of the design).
export async function formOrigin(driver) {
    return driver.eval(`(r => [r.left, r.top, r.width / ${layout().client[0]}])` +
        "(document.getElementById('form').getBoundingClientRect())");
}

// A point of the client area (design pixels) in viewport pixels.
export async function at(driver, x, y) {
    const [left, top, scale] = await formOrigin(driver);
    return [left + x * scale, top + y * scale];
}

// A point of the element with this id, where the page drew it (viewport pixels), brought into
// view first: x from its left edge in its own CSS pixels (its scale taken in), or its middle.
export function pointOf(driver, id, x = null) {
    return driver.eval(`(element => { element.scrollIntoView({ block: "nearest", inline: "nearest" });
        const r = element.getBoundingClientRect(); const scale = element.offsetWidth ? r.width / element.offsetWidth : 1;
        return [${x === null ? "r.left + r.width / 2" : `r.left + Math.min(${x} * scale, r.width / 2)`}, r.top + r.height / 2]; })` +
        `(document.getElementById(${JSON.stringify(id)}))`);
}

// Where a user clicks on a control: a box in its text, well left of the arrow, anything else in
// its middle.
export async function clickInto(driver, name, how = "click", x = null) {
    const point = await pointOf(driver, name, name.startsWith("ComboBox") ? x ?? 12 : null);
    await driver[how](...point);
}

// The arrow at a box's right end.
export async function clickArrow(driver, name, how = "click") {
    await driver[how](...await pointOf(driver, `${name}-arrow`));
}

export const listOpen = (driver, name) =>
    driver.eval(`!document.getElementById('${name}-list').hidden`);

export async function openList(driver, name, how = "click") {
    await clickArrow(driver, name, how);
    await driver.waitFor(`!document.getElementById('${name}-list').hidden`, `the list of ${name} to open`, 5_000);
}

export function entries(driver, name) {
    return driver.eval(`[...document.getElementById('${name}-list').querySelectorAll('[role=option]')]` +
        ".map((option) => option.textContent)");
}

// Picks row in the open list: a click (or tap) on its option, which closes the list.
export async function pickOption(driver, name, row, how = "click") {
    const point = await driver.eval(`(element => { element.scrollIntoView({ block: 'nearest' });` +
        " const r = element.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })" +
        `(document.getElementById('${name}-option-${row}'))`);
    await driver[how](...point);
    await driver.waitFor(`document.getElementById('${name}-list').hidden`, `the list of ${name} to close`, 5_000);
}

export async function pickWithMouse(driver, name, row) {
    await openList(driver, name);
    await pickOption(driver, name, row);
}

// Down pressed `downs` times in the box, the list closed: each picks the next entry.
export async function pickWithKeys(driver, name, downs = 1) {
    await clickInto(driver, name);
    for (let i = 0; i < downs; i++) await driver.press("ArrowDown");
}

// Gives the page its turn: every event sent so far handled, and what the program put off to a
// timer or the next frame done too. Only for checking that something did not happen.
export function settle(driver) {
    return driver.eval("new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(" +
        "() => setTimeout(resolve, 100))))");
}

export const lines = (text) => text.replace(/\r\n/g, "\n").replace(/\n$/, "").split("\n");

// What the controls show, waited for: the program may answer a key in its own time. Memo1 is
// compared by lines (a textarea gives its line breaks as LF). Fails with every difference.
export async function expectShows(driver, expected, what = "the window", ms = 5_000) {
    const names = Object.keys(expected);
    const read = () => driver.eval(`${JSON.stringify(names)}.map((id) => document.getElementById(id).value)`);
    const normal = (name, value) => (name === "Memo1" ? lines(value) : value);
    const want = names.map((name) => normal(name, Array.isArray(expected[name]) ? expected[name].join("\n") : expected[name]));
    const deadline = Date.now() + ms;
    let shown;
    for (;;) {
        shown = (await read()).map((value, i) => normal(names[i], value));
        if (JSON.stringify(shown) === JSON.stringify(want)) return;
        if (Date.now() > deadline) break;
        await sleep(50);
    }
    const problems = names.filter((_, i) => JSON.stringify(shown[i]) !== JSON.stringify(want[i]))
        .map((name) => `${name} shows ${JSON.stringify(shown[names.indexOf(name)])}, expected ` +
            `${JSON.stringify(want[names.indexOf(name)])}`);
    throw new assert.AssertionError({ message: `${what}:\n  ${problems.join("\n  ")}` });
}

export function messageBox(driver) {
    return driver.eval(`(dialog => ({ open: dialog.open, modal: dialog.matches(':modal'),
        caption: document.getElementById('messagebox-caption').textContent,
        text: document.getElementById('messagebox-text').textContent,
        icon: (document.getElementById('messagebox-icon').getAttribute('src') ?? '').replace(/.*\\//, ''),
        markup: document.getElementById('messagebox-text').children.length }))(document.getElementById('messagebox'))`);
}

export async function waitForBox(driver, what) {
    await driver.waitFor("document.getElementById('messagebox').open", what, 10_000);
    return messageBox(driver);
}

// A click (or tap) on the box's OK; the next box asked for meanwhile, if any, comes at once.
export async function clickOk(driver, how = "click") {
    const point = await driver.eval("(r => [r.left + r.width / 2, r.top + r.height / 2])" +
        "(document.getElementById('messagebox-ok').getBoundingClientRect())");
    await driver[how](...point);
}

export async function pressOk(driver, how = "click") {
    await clickOk(driver, how);
    await driver.waitFor("!document.getElementById('messagebox').open", "OK to close the box", 5_000);
}

// Each control's place in #form, first text, kind of element and what it says to assistive
// technology, as the page has them.
export function describeControls(driver) {
    return driver.eval(`(() => {
        const form = document.getElementById('form').getBoundingClientRect();
        const described = (element) => (element.getAttribute('aria-describedby') ?? '').split(/\\s+/)
            .filter(Boolean).map((id) => document.getElementById(id)?.textContent ?? '<missing #' + id + '>').join(' ');
        return ${JSON.stringify(layout().controls.map((c) => c.name))}.map((name) => {
            const element = document.getElementById(name);
            if (!element) return { name, missing: true };
            const r = element.getBoundingClientRect();
            const box = name.startsWith('ComboBox') ? document.getElementById(name + '-box').getBoundingClientRect() : r;
            return { name, tag: element.tagName.toLowerCase(), type: element.getAttribute('type'),
                role: element.getAttribute('role'), hidden: element.hidden, disabled: element.disabled,
                place: [box.left - form.left, box.top - form.top, box.width, box.height],
                text: 'value' in element && element.tagName !== 'BUTTON' ? element.value : element.textContent.trim(),
                label: element.getAttribute('aria-label'), description: described(element) };
        });
    })()`);
}
