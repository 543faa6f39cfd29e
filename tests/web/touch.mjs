// SPDX-License-Identifier: GPL-3.0-or-later
// The page on touch screens, from a small phone to an iPad Pro (Chromium's device emulation and
// Firefox with a coarse pointer), the switch between the touch layout and the window when the
// pointer's kind changes, and axe-core's audit of the page in the three engines.

import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";

import { nodeModulesDirs } from "./engines.mjs";
import {
    clickInto, DEED, describeControls, expectShows, layout, openList, pointOf,
    pressOk, settle, start, waitForBox,
} from "./page.mjs";
import { MEMO_ONE_TO_TWO } from "./scenarios.mjs";

// The controls in the problem's reading order: the given fact, the question, the worked
// solution, the answer and Om.
const GIVEN = ["ComboBox1", "ComboBox2", "ComboBox6", "ComboBox3", "ComboBox4"];
const QUESTION = ["Edit1", "ComboBox5", "Edit3"];
const READING = [...GIVEN, ...QUESTION, "Memo1", "Edit2", "Button2"];

// Portrait phones (the smallest, a common Android, an iPhone), then tablets both ways up to an
// iPad Pro in landscape.
const SCREENS = [[320, 568], [360, 740], [390, 844], [768, 1024], [820, 1180], [1024, 768],
    [1180, 820], [1366, 1024]];

const SOLUTION_LISTS = { "mengde.txt": "1\n2\n5\n", "enhet.txt": "kvinner\n", "gjerning.txt": `${DEED}\n`,
    "tidsenhet.txt": "år\n" };
const SOLVED = { Edit1: `, hvor mange kvinner ${DEED}`, Edit3: "år", Memo1: MEMO_ONE_TO_TWO,
    Edit2: `2 kvinner ${DEED} 2 år` };

const focusedField = "(e => e.tagName === 'INPUT' || e.tagName === 'TEXTAREA' ? e.id : null)(document.activeElement)";

// The screen as a finger has it: the visible part of the page, in the viewport's pixels.
const VISIBLE = "(v => v ? [v.offsetTop, v.offsetTop + v.height] : [0, innerHeight])(window.visualViewport)";

// A pick by taps: on the arrow, which opens the list, then on the entry. The entries are tall
// enough for a finger, the list lies within the screen with the entry in it, and no tap
// moves the focus into a text field (which would bring up the on-screen keyboard; the field
// the program focused at the start may keep it).
async function tapPick(driver, name, row) {
    const before = await driver.eval(focusedField);
    const noField = async (tap) => {
        const now = await driver.eval(focusedField);
        assert.ok(now === null || now === before, `the tap on ${tap} focused the text field ${now}`);
    };
    await openList(driver, name, "tap");
    const list = await driver.eval(`(list => { const option = document.getElementById('${name}-option-${row}');
        option.scrollIntoView({ block: 'nearest' });
        const r = list.getBoundingClientRect(), o = option.getBoundingClientRect();
        return { list: [r.top, r.bottom], option: [o.top, o.bottom], heights: [...list.querySelectorAll('[role=option]')]
            .map((e) => e.getBoundingClientRect().height), screen: ${VISIBLE} }; })(document.getElementById('${name}-list'))`);
    const [top, bottom] = list.screen;
    assert.ok(list.heights.every((height) => height >= 44), `${name}'s entries are ${list.heights} pixels high`);
    assert.ok(list.list[0] >= top - 0.5 && list.list[1] <= bottom + 0.5, `${name}'s list at ${list.list} leaves the screen ${list.screen}`);
    assert.ok(list.option[0] >= top - 0.5 && list.option[1] <= bottom + 0.5, `${name}'s entry ${row} is off the screen`);
    await noField(`${name}'s arrow`);
    await driver.tap(...await pointOf(driver, `${name}-option-${row}`));
    await driver.waitFor(`document.getElementById('${name}-list').hidden`, `the list of ${name} to close`, 5_000);
    await noField(`${name}'s entry ${row}`);
}

async function solveByTaps(driver) {
    for (const [name, row] of [["ComboBox1", 0], ["ComboBox2", 0], ["ComboBox6", 0], ["ComboBox3", 0],
        ["ComboBox4", 0], ["ComboBox5", 1]]) {
        await tapPick(driver, name, row);
    }
    await expectShows(driver, SOLVED, "the worked solution by taps");
}

// What is wrong with the touch layout as the page shows it now: every control within the
// width and uncovered, big enough for a finger, in the reading order; the given fact and the
// question on a line each where the screen is wide enough; the memo's lines and the sentences
// of the question and the answer whole.
async function touchLayoutProblems(driver, what) {
    const shown = await driver.eval(`(() => {
        const page = (r) => [r.left + scrollX, r.top + scrollY, r.width, r.height];
        const controls = ${JSON.stringify(READING)}.map((name) => {
            const field = document.getElementById(name);
            const root = document.getElementById(name + '-box') ?? field;
            root.scrollIntoView({ block: 'center', inline: 'nearest' });
            const r = root.getBoundingClientRect();
            const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            const arrow = document.getElementById(name + '-arrow');
            const copy = root.querySelector('.shown');
            const whole = field.tagName === 'TEXTAREA'
                ? field.scrollHeight <= field.clientHeight + 1 && field.scrollWidth <= field.clientWidth + 1
                : !copy || (copy.textContent === field.value && getComputedStyle(copy).visibility === 'visible' &&
                    copy.scrollWidth <= copy.clientWidth + 1 && copy.scrollHeight <= copy.clientHeight + 1);
            return { name, box: page(r), arrow: arrow ? arrow.getBoundingClientRect().width : null,
                font: parseFloat(getComputedStyle(field).fontSize), covered: !hit || !root.contains(hit), whole };
        });
        scrollTo(0, 0);
        const order = [...document.querySelectorAll('#form input, #form textarea, #form button')]
            .filter((e) => !e.disabled && e.getClientRects().length > 0).map((e) => e.id);
        return { width: document.documentElement.clientWidth, scrollWidth: document.documentElement.scrollWidth, controls, order };
    })()`);
    const problems = [];
    const say = (line) => problems.push(`${what}: ${line}`);
    if (shown.scrollWidth > shown.width) say(`the page scrolls sideways (${shown.scrollWidth} > ${shown.width})`);
    const tabOrder = layout().controls.filter((c) => c.role !== null).map((c) => c.name);
    if (JSON.stringify(shown.order) !== JSON.stringify(tabOrder)) say(`the elements' order is ${shown.order}`);
    const byName = Object.fromEntries(shown.controls.map((c) => [c.name, c]));
    for (const c of shown.controls) {
        const [left, , width, height] = c.box;
        if (left < -0.5 || left + width > shown.width + 0.5) say(`${c.name} at ${left}..${left + width} passes the edge ${shown.width}`);
        if (height < 44) say(`${c.name} is ${height} pixels high`);
        if (c.arrow !== null && c.arrow < 44) say(`${c.name}'s arrow is ${c.arrow} pixels wide`);
        if (c.font < 16) say(`${c.name}'s text is ${c.font} pixels`);
        if (c.covered) say(`${c.name} is covered in its middle`);
        if (["Edit1", "Edit2", "Memo1"].includes(c.name) && !c.whole) say(`${c.name} does not show its whole text`);
        for (const d of shown.controls) {
            const overlap = (a, b) => Math.min(a[0] + a[2], b[0] + b[2]) - Math.max(a[0], b[0]) > 0.5 &&
                Math.min(a[1] + a[3], b[1] + b[3]) - Math.max(a[1], b[1]) > 0.5;
            if (c.name < d.name && overlap(c.box, d.box)) say(`${c.name} and ${d.name} overlap`);
        }
    }
    // Each control right of the one before it on the same line, or on a later line.
    for (let i = 1; i < READING.length; i++) {
        const [a, b] = [byName[READING[i - 1]].box, byName[READING[i]].box];
        const sameLine = Math.abs(a[1] - b[1]) < 1;
        if (sameLine ? b[0] < a[0] + a[2] - 0.5 : b[1] < a[1] + a[3] - 0.5) say(`${READING[i]} is read before ${READING[i - 1]}`);
    }
    if (shown.width >= 1024) {
        for (const line of [GIVEN, QUESTION]) {
            if (new Set(line.map((name) => Math.round(byName[name].box[1]))).size !== 1) say(`${line.join(" ")} are not one line`);
        }
    }
    return problems;
}

// The defined window, as with a mouse: every control at its place at 1x.
async function windowProblems(driver, what) {
    const places = await describeControls(driver);
    return layout().controls.filter((c) => c.role !== null).flatMap((designed) => {
        const got = places.find((c) => c.name === designed.name).place;
        return got.some((value, i) => Math.abs(value - designed.place[i]) > 0.01)
            ? [`${what}: ${designed.name} is at ${got}, designed at ${designed.place}`] : [];
    });
}

// --- axe-core ---------------------------------------------------------------------------------

let axeSource;
function axe() {
    if (!axeSource) {
        const dir = nodeModulesDirs().find((candidate) => fs.existsSync(path.join(candidate, "axe-core/axe.min.js")));
        if (!dir) throw new Error("axe-core is not installed (npm ci with tests/web/package.json; see tests/web/README.md)");
        axeSource = fs.readFileSync(path.join(dir, "axe-core/axe.min.js"), "utf8");
    }
    return axeSource;
}

// axe-core's findings on the page as it is now: WCAG 2.2 A and AA, and axe's best practices.
export async function audit(driver, what) {
    const violations = await driver.eval(`(async () => {
        if (!window.axe) { ${axe()}\n; }
        const result = await window.axe.run(document, { runOnly: { type: 'tag',
            values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] } });
        return result.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '));
    })()`);
    return violations.map((line) => `${what}: ${line}`);
}

async function auditWindowListAndBox(driver, how) {
    const problems = [...await audit(driver, "the window")];
    if (how === "tap") await openList(driver, "ComboBox2", "tap");
    else await openList(driver, "ComboBox2");
    problems.push(...await audit(driver, "an open list"));
    await driver.press("Escape");
    await clickInto(driver, "Button2", how);
    await waitForBox(driver, "the Om box");
    problems.push(...await audit(driver, "the Om box"));
    await pressOk(driver, how);
    return problems;
}

// A phone of this size, in Chromium and Firefox.
const onPhone = (width, height) => ({ engines: ["chromium", "firefox"], touch: { width, height } });

export const TOUCH_SCENARIOS = [
    {
        // A worked solution by taps on the smallest phone, then the layout at every screen size,
        // turned to each in the running page.
        name: "touch_layout_at_each_size",
        ...onPhone(...SCREENS[0]),
        lists: SOLUTION_LISTS,
        async run({ driver, server }) {
            await start(driver, server);
            await solveByTaps(driver);
            const problems = [];
            for (const [width, height] of SCREENS) {
                await driver.setViewport({ width, height });
                await settle(driver);
                problems.push(...await touchLayoutProblems(driver, `${width} × ${height}`));
            }
            // The message box on the smallest screen: whole, its text big enough, OK a target.
            await driver.setViewport({ width: SCREENS[0][0], height: SCREENS[0][1] });
            await clickInto(driver, "Button2", "tap");
            await waitForBox(driver, "the Om box");
            const box = await driver.eval(`(r => ({ box: [r.left, r.right, r.top, r.bottom], width: document.documentElement.clientWidth,
                height: innerHeight, font: parseFloat(getComputedStyle(document.getElementById('messagebox-text')).fontSize),
                ok: document.getElementById('messagebox-ok').getBoundingClientRect().height }))(document.getElementById('messagebox').getBoundingClientRect())`);
            if (box.box[0] < 0 || box.box[1] > box.width || box.box[2] < 0 || box.box[3] > box.height) problems.push(`the box at ${box.box} leaves the screen`);
            if (box.font < 16) problems.push(`the box's text is ${box.font} pixels`);
            if (box.ok < 44) problems.push(`OK is ${box.ok} pixels high`);
            await pressOk(driver, "tap");
            assert.deepEqual(problems, [], problems.join("\n"));
        },
    },
    {
        // A list with no room below: shorter, or upward where there is more room above; the
        // keys of a hardware keyboard work a list opened by a tap, Page Down by the rows shown;
        // a tap outside closes it without a pick.
        name: "touch_lists_within_the_screen",
        ...onPhone(740, 360),
        lists: { "mengde.txt": Array.from({ length: 40 }, (_, i) => `${i + 1}\n`).join("") },
        async run({ driver, server }) {
            await start(driver, server);
            const shape = (name) => driver.eval(`(list => ({ box: (r => [r.top, r.bottom])(document.getElementById('${name}-box').getBoundingClientRect()),
                list: (r => [r.top, r.bottom])(list.getBoundingClientRect()), rows: Math.round(list.clientHeight /
                list.querySelector('[role=option]').getBoundingClientRect().height), screen: ${VISIBLE} }))(document.getElementById('${name}-list'))`);
            await driver.eval("scrollTo(0, 0)");
            await openList(driver, "ComboBox5", "tap");
            const asked = await shape("ComboBox5");
            assert.ok(asked.list[0] >= asked.screen[0] - 0.5 && asked.list[1] <= asked.screen[1] + 0.5,
                `the list at ${asked.list} leaves the screen ${asked.screen}`);
            assert.ok(asked.rows < 8, `the list shows ${asked.rows} rows where 8 do not fit`);
            if (asked.screen[1] - asked.box[1] < asked.box[0] - asked.screen[0]) {
                assert.ok(asked.list[1] <= asked.box[0] + 0.5, "with more room above, the list opens upward");
            }
            assert.equal(await driver.eval("document.activeElement.id"), "ComboBox5-list", "the listbox holds the focus");
            await driver.press("ArrowDown");
            await driver.press("PageDown");
            const selected = `document.querySelector('#ComboBox5-list [aria-selected=true]')?.dataset.index`;
            assert.equal(await driver.eval(selected), String(asked.rows - 1), "Page Down moves by the rows shown, less one");
            await driver.press("Enter");
            await expectShows(driver, { ComboBox5: String(asked.rows) }, "Return in a list opened by a tap");
            assert.equal(await driver.eval(focusedField), null, "the keys put the focus into no text field");

            await openList(driver, "ComboBox1", "tap");
            // A point of the page's own background on the screen, from the bottom up: far from
            // every control, since a browser moves a tap onto a target near it.
            const [x, y] = await driver.eval(`(() => { const [top, bottom] = ${VISIBLE};
                for (let y = bottom - 2; y > top; y -= 4) for (let x = 2; x < innerWidth; x += 4) {
                    const at = document.elementFromPoint(x, y);
                    if (at && (at.id === 'form' || at === document.body || at === document.documentElement)) return [x, y - top];
                } return null; })()`);
            await driver.tap(x, y);
            await driver.waitFor("document.getElementById('ComboBox1-list').hidden", "a tap outside to close the list", 5_000);
            await expectShows(driver, { ComboBox1: "mengde", Memo1: ["Utregning"] }, "a tap outside picks nothing");
            assert.equal(await driver.eval(focusedField), null, "the tap outside focused no text field");
        },
    },
    {
        // Firefox reading the page's viewport as a phone does, on an iPad's screen.
        name: "touch_mobile_viewport",
        engines: ["firefox"],
        touch: { width: 820, height: 1180, mobileViewport: true },
        lists: SOLUTION_LISTS,
        async run({ driver, server }) {
            await start(driver, server);
            await solveByTaps(driver);
            const problems = await touchLayoutProblems(driver, "820 × 1180, a mobile viewport");
            assert.deepEqual(problems, [], problems.join("\n"));
        },
    },
    {
        // A Chromebook folded into tablet mode and back: the pointer's kind changes while the
        // page runs, and the layout with it; an open list closes.
        name: "layout_follows_the_pointer",
        engines: ["chromium"],
        viewport: { width: 1280, height: 800 },
        async run({ driver, server }) {
            await start(driver, server);
            const problems = await windowProblems(driver, "a mouse at 1280 pixels");
            await openList(driver, "ComboBox2");
            const coarse = async (enabled) => {
                await driver.cdp("Emulation.setTouchEmulationEnabled", { enabled, maxTouchPoints: 1 });
                await driver.waitFor(`matchMedia('(pointer: coarse)').matches === ${enabled}`, "the pointer's kind to change", 5_000);
                await settle(driver);
            };
            await coarse(true);
            assert.equal(await driver.eval("document.getElementById('ComboBox2-list').hidden"), true, "the open list closes");
            problems.push(...await touchLayoutProblems(driver, "a coarse pointer at 1280 pixels"));
            await coarse(false);
            problems.push(...await windowProblems(driver, "the mouse again"));
            assert.deepEqual(problems, [], problems.join("\n"));
        },
    },
    {
        // A mobile viewport with a fine pointer (a phone's browser asked for the desktop page,
        // a stylus): the window is scaled down to the screen's width, however wide the browser
        // makes the page for content wider than the screen.
        name: "window_fits_a_mobile_viewport",
        engines: ["chromium"],
        async run({ driver, server }) {
            await start(driver, server);
            await driver.cdp("Emulation.setDeviceMetricsOverride", { width: 360, height: 740, deviceScaleFactor: 2, mobile: true });
            await driver.waitFor("document.getElementById('form').style.transform !== ''", "the window to be scaled", 5_000);
            await settle(driver);
            const [right, width, scrollWidth] = await driver.eval("[document.getElementById('form').getBoundingClientRect().right, " +
                "document.documentElement.clientWidth, document.documentElement.scrollWidth]");
            assert.ok(right <= width && scrollWidth <= width, `the window ends at ${right}, the page is ${scrollWidth} wide, the screen ${width}`);
        },
    },
    // axe-core in every engine: with a mouse, and on a phone where the engine can be one.
    {
        name: "axe_with_a_mouse",
        async run({ driver, server }) {
            await start(driver, server);
            const problems = await auditWindowListAndBox(driver, "click");
            assert.deepEqual(problems, [], problems.join("\n"));
        },
    },
    {
        name: "axe_on_a_phone",
        ...onPhone(360, 740),
        async run({ driver, server }) {
            await start(driver, server);
            const problems = await auditWindowListAndBox(driver, "tap");
            assert.deepEqual(problems, [], problems.join("\n"));
        },
    },
];
