// SPDX-License-Identifier: GPL-3.0-or-later
// The real page's scenarios: each starts the program in a fresh browser on a host of its own,
// with the lists it writes (run.mjs), and works it as a user does. All run in every engine but
// those marked Chromium's, which need what only CDP gives (touch, the accessibility tree).

import assert from "node:assert/strict";
import path from "node:path";

import { runMonkey, monkeyPlan } from "./monkey.mjs";
import { TEXT_INPUT_SCENARIOS } from "./text_input.mjs";
import {
    clickInto, DEED, describeControls, entries, expectShows, layout, messageBox, openList,
    pickOption, pickWithKeys, pickWithMouse, pressOk, settle, start, waitForBox,
} from "./page.mjs";

const BOM = Buffer.from([0xef, 0xbb, 0xbf]);
const crlf = (items) => items.map((item) => `${item}\r\n`).join("");

// The lists in three encodings the desktop reads: the same entries must come out of each.
const ENCODED_LISTS = {
    "mengde.txt": ["1", "2,5"],
    "enhet.txt": ["kvinner", "ærfugler", "Øl-brygger"],
    "gjerning.txt": [DEED, "spiser én"],
    "tidsenhet.txt": ["år", "døgn"],
};
export const ENCODINGS = [
    ["UTF-8 with its byte-order mark", (text) => Buffer.concat([BOM, Buffer.from(text, "utf8")])],
    // æøåé are the same bytes in Latin-1 and Windows-1252.
    ["Windows-1252", (text) => Buffer.from(text, "latin1")],
    ["UTF-16 LE with its byte-order mark", (text) => Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, "utf16le")])],
];

// Each box's list and its entries, for the list table of a scenario.
export function boxEntries(lists) {
    return Object.fromEntries(layout().boxes.map(([name, list]) => [name, lists[list]]));
}

export async function expectEntries(driver, expected, what) {
    for (const [name, want] of Object.entries(expected)) {
        await openList(driver, name);
        assert.deepEqual(await entries(driver, name), want, `${what}: the list of ${name}`);
        await driver.press("Escape");
        await driver.waitFor(`document.getElementById('${name}-list').hidden`, `Escape to close ${name}`, 5_000);
    }
}

// The worked solutions written out, from the desktop's tests.
export const MEMO_ONE_TO_TWO = [
    "Utregning:",
    "1 kvinner : 1 år = x kvinner : 2 år",
    "(1 kvinner · 2 år) : 1 år = x kvinner",
    "x kvinner = (1 kvinner · 2 år) : 1 år",
    "x kvinner = 1 kvinner · 2",
    "x kvinner = 2 kvinner",
];
const memoFiveTwoFive = (sep) => [
    "Utregning:",
    "5 kvinner : 2 år = x kvinner : 5 år",
    "(5 kvinner · 5 år) : 2 år = x kvinner",
    "x kvinner = (5 kvinner · 5 år) : 2 år",
    `x kvinner = 5 kvinner · 2${sep}5`,
    `x kvinner = 12${sep}5 kvinner`,
];

export const MARKUP = "<img src=x onerror=alert(1)>";

export const SCENARIOS = [
    {
        name: "window_layout",
        async run({ driver, server }) {
            await start(driver, server);
            const { client, controls } = layout();
            const problems = [];
            const form = await driver.eval("(f => [f.hidden, f.getBoundingClientRect().width, f.getBoundingClientRect().height])(document.getElementById('form'))");
            if (JSON.stringify(form) !== JSON.stringify([false, ...client])) problems.push(`#form (hidden, width, height) is ${form}`);
            const shown = await describeControls(driver);
            for (const designed of controls) {
                const got = shown.find((c) => c.name === designed.name);
                if (got.missing) {
                    problems.push(`${designed.name}: no element`);
                    continue;
                }
                if (designed.role === null) {
                    // Button1, the recalculation's trigger: never seen, never reached.
                    if (!got.hidden || !got.disabled) problems.push(`${designed.name} is not hidden and disabled`);
                    continue;
                }
                if (got.place.some((value, i) => Math.abs(value - designed.place[i]) > 0.01)) {
                    problems.push(`${designed.name} is at ${got.place}, designed at ${designed.place}`);
                }
                if (got.text !== (designed.text ?? "")) problems.push(`${designed.name} shows ${JSON.stringify(got.text)}, designed ${JSON.stringify(designed.text ?? "")}`);
                const kind = designed.name.startsWith("ComboBox") ? ["input", "combobox"]
                    : designed.name.startsWith("Edit") ? ["input", null]
                        : designed.name === "Memo1" ? ["textarea", null] : ["button", null];
                if (got.tag !== kind[0] || got.role !== kind[1]) problems.push(`${designed.name} is <${got.tag} role=${got.role}>, expected <${kind[0]} role=${kind[1]}>`);
                const [name, description] = designed.spoken;
                if ((got.label ?? got.text) !== name) problems.push(`${designed.name} is named ${JSON.stringify(got.label)}, designed ${JSON.stringify(name)}`);
                if (got.description !== description) problems.push(`${designed.name} is described ${JSON.stringify(got.description)}, designed ${JSON.stringify(description)}`);
            }
            // Tab visits the controls in the design's order, from the first box on.
            const order = controls.filter((c) => c.role !== null).map((c) => c.name);
            await clickInto(driver, order[0]);
            const visited = [await driver.eval("document.activeElement.id")];
            for (let i = 1; i < order.length; i++) {
                await driver.press("Tab");
                visited.push(await driver.eval("document.activeElement.id"));
            }
            if (JSON.stringify(visited) !== JSON.stringify(order)) problems.push(`Tab visits ${visited.join(" ")}, designed ${order.join(" ")}`);
            assert.deepEqual(problems, [], problems.join("\n"));
        },
    },
    {
        name: "lists_in_three_encodings",
        async run({ driver, server, listsDir, writeLists }) {
            for (const [encoding, encode] of ENCODINGS) {
                writeLists(Object.fromEntries(Object.entries(ENCODED_LISTS).map(([name, items]) => [name, encode(crlf(items))])));
                await start(driver, server);
                await expectEntries(driver, boxEntries(ENCODED_LISTS), encoding);
            }
        },
    },
    {
        name: "missing_lists_get_their_default_entry",
        lists: { "mengde.txt": null, "enhet.txt": null, "gjerning.txt": null, "tidsenhet.txt": null },
        async run({ driver, server }) {
            await start(driver, server);
            assert.equal((await messageBox(driver)).open, false, "no box for a list that is not there");
            await expectEntries(driver, boxEntries({ "mengde.txt": ["1"], "enhet.txt": ["kvinner"],
                "gjerning.txt": [DEED], "tidsenhet.txt": ["år"] }), "404");
        },
    },
    // Picks with the mouse and with Down, then the worked solution, in both number formats.
    ...[["nb-NO", ","], ["en-US", "."]].map(([lang, sep]) => ({
        name: `worked_solution_${lang}`,
        lang,
        lists: { "mengde.txt": "1\n2\n5\n", "enhet.txt": "kvinner\n", "gjerning.txt": `${DEED}\n`, "tidsenhet.txt": "år\n" },
        async run({ driver, server }) {
            await start(driver, server);
            await pickWithKeys(driver, "ComboBox1");
            await pickWithMouse(driver, "ComboBox2", 0);
            await expectShows(driver, { ComboBox1: "1", ComboBox2: "kvinner", Edit1: ", hvor mange kvinner gjerning" }, "after two picks");
            await pickWithKeys(driver, "ComboBox6");
            await pickWithKeys(driver, "ComboBox3");
            await pickWithMouse(driver, "ComboBox4", 0);
            await expectShows(driver, { Edit3: "år", Memo1: ["Utregning"], Edit2: "" }, "before the last pick");
            await pickWithMouse(driver, "ComboBox5", 1);
            await expectShows(driver, {
                Edit1: `, hvor mange kvinner ${DEED}`, Edit3: "år", Memo1: MEMO_ONE_TO_TWO,
                Edit2: `2 kvinner ${DEED} 2 år`,
            }, "1 kvinner in 1 år, asked 2");
            // Down picks on from the picked entry.
            await pickWithKeys(driver, "ComboBox1", 2);
            await pickWithKeys(driver, "ComboBox5", 1);
            await pickWithKeys(driver, "ComboBox3", 1);
            await expectShows(driver, { ComboBox1: "5", ComboBox3: "2", ComboBox5: "5",
                Memo1: memoFiveTwoFive(sep), Edit2: `12${sep}5 kvinner ${DEED} 5 år` }, `5 kvinner in 2 år, asked 5 (${sep})`);
        },
    })),
    {
        name: "typing_completes_from_the_list",
        lists: { "enhet.txt": "kvinner\nmenn\n", "tidsenhet.txt": "år\nuke\n" },
        async run({ driver, server }) {
            await start(driver, server);
            const selection = (name) => driver.eval(`(e => [e.selectionStart, e.selectionEnd])(document.getElementById('${name}'))`);
            await clickInto(driver, "ComboBox2");
            await driver.press("Ctrl+A");
            await driver.type("K");
            await expectShows(driver, { ComboBox2: "Kvinner", Edit1: ", hvor mange Kvinner gjerning" }, "K typed");
            assert.deepEqual(await selection("ComboBox2"), [1, 7], "the completed rest is highlighted");
            await driver.press("Backspace");
            await expectShows(driver, { ComboBox2: "K", Edit1: ", hvor mange K gjerning" }, "Backspace takes the completion back");
            await driver.type("x");
            await expectShows(driver, { ComboBox2: "Kx", Edit1: ", hvor mange Kx gjerning" }, "a letter no entry begins with");

            await clickInto(driver, "ComboBox4");
            await driver.press("Ctrl+A");
            await driver.type("å");
            await expectShows(driver, { ComboBox4: "år", Edit3: "år" }, "å typed");
            assert.deepEqual(await selection("ComboBox4"), [1, 2]);
            await driver.press("Ctrl+A");
            await driver.type("U");
            await expectShows(driver, { ComboBox4: "Uke", Edit3: "Uke" }, "U typed");
            // Backspace with nothing before the caret deletes nothing, yet leaves no entry
            // selected (WebKit sends no beforeinput for it): Down then picks the first entry.
            await driver.press("Home");
            await driver.press("Backspace");
            await driver.press("ArrowDown");
            await expectShows(driver, { ComboBox4: "år", Edit3: "år" }, "Down after Backspace at the start");
        },
    },
    {
        name: "division_by_zero_box",
        lists: { "mengde.txt": "0\n5\n2\n" },
        async run({ driver, server }) {
            await start(driver, server);
            await pickWithKeys(driver, "ComboBox1", 2);
            for (const name of ["ComboBox2", "ComboBox6", "ComboBox4"]) await pickWithKeys(driver, name);
            await pickWithKeys(driver, "ComboBox5", 2);
            await expectShows(driver, { ComboBox1: "5", ComboBox5: "5", Memo1: ["Utregning"] }, "all but the given time");
            await pickWithKeys(driver, "ComboBox3");
            const box = await waitForBox(driver, "the division-by-zero box");
            assert.deepEqual(box, { open: true, modal: true, caption: "kvotarium",
                text: "Floating point division by zero.", icon: "icon-error.svg", markup: 0 });
            // While the box is up the page takes no input: a quantity typed now would show in
            // the next result.
            await clickInto(driver, "ComboBox1");
            await driver.type("0");
            await settle(driver);
            assert.equal(await driver.eval("document.getElementById('ComboBox1').value"), "5", "the page behind the box is inert");
            await pressOk(driver);
            // From "0", two rows down to "2".
            await pickWithKeys(driver, "ComboBox3", 2);
            await expectShows(driver, { ComboBox1: "5", ComboBox3: "2", Memo1: memoFiveTwoFive(","),
                Edit2: `12,5 kvinner ${DEED} 5 år` }, "the next pick after OK");
            assert.equal((await messageBox(driver)).open, false);
        },
    },
    {
        name: "not_a_number_box",
        lists: { "mengde.txt": "1\nabc\n" },
        async run({ driver, server }) {
            await start(driver, server);
            for (const name of ["ComboBox1", "ComboBox2", "ComboBox6", "ComboBox3", "ComboBox4", "ComboBox5"]) {
                await pickWithKeys(driver, name);
            }
            await expectShows(driver, { Edit2: `1 kvinner ${DEED} 1 år` }, "the first answer");
            await pickWithKeys(driver, "ComboBox1");
            const box = await waitForBox(driver, "the not-a-number box");
            assert.deepEqual([box.caption, box.text, box.icon],
                ["kvotarium", "'abc' is not a valid floating point value.", "icon-error.svg"]);
            await pressOk(driver);
            // The failed calculation leaves the last answer standing.
            await expectShows(driver, { ComboBox1: "abc", Edit2: `1 kvinner ${DEED} 1 år` }, "after OK");
        },
    },
    {
        name: "forbidden_list_at_start",
        failures: { "mengde.txt": { status: 403 } },
        async run({ driver, server }) {
            await start(driver, server, "box");
            assert.equal(await driver.eval("document.getElementById('form').hidden"), true,
                "the window is not shown while the start-up box is up");
            const box = await messageBox(driver);
            const prefix = `Cannot open file "${server.url}mengde.txt". Forbidden`;
            assert.ok(box.open && box.modal, "the start-up box is modal");
            assert.ok(box.text.startsWith(prefix), `the box says ${JSON.stringify(box.text)}, expected ${JSON.stringify(prefix)}…`);
            assert.equal(box.caption, "kvotarium");
            await pressOk(driver);
            await driver.waitFor("document.documentElement.dataset.kvotarium === 'ready'", "the window after OK", 10_000);
            assert.equal(await driver.eval("document.getElementById('form').hidden"), false);
        },
    },
    {
        name: "om_box",
        async run({ driver, server }) {
            await start(driver, server);
            await clickInto(driver, "Button2");
            const box = await waitForBox(driver, "the Om box");
            assert.equal(box.caption, "Om Kvotarium");
            assert.ok(box.text.startsWith("Kvotarium 1.0.0"), `the Om box says ${JSON.stringify(box.text)}`);
            assert.equal(box.icon, "icon-information.svg");
            await pressOk(driver);
            await expectShows(driver, { Memo1: ["Utregning"] }, "after the Om box");
        },
    },
    {
        // Return, Space and Escape close a box as OK does, the focus goes back to where it was,
        // and Ctrl+C copies the box as Windows' own box does.
        name: "box_keys_focus_and_copy",
        async run({ driver, server }) {
            await start(driver, server);
            for (const key of ["Enter", "Space", "Escape"]) {
                await clickInto(driver, "Button2");
                await waitForBox(driver, `the Om box, to close with ${key}`);
                await driver.press(key === "Space" ? " " : key);
                await driver.waitFor("!document.getElementById('messagebox').open", `${key} to close the box`, 5_000);
                assert.equal(await driver.eval("document.activeElement.id"), "Button2", `the focus after ${key}`);
            }
            await clickInto(driver, "Button2");
            await waitForBox(driver, "the Om box, to copy");
            await driver.press("Ctrl+C");
            await pressOk(driver);
            await clickInto(driver, "Memo1");
            await driver.press("Ctrl+A");
            await driver.press("Ctrl+V");
            const rule = "---------------------------";
            await expectShows(driver, { Memo1: [rule, "Om Kvotarium", rule, "Kvotarium 1.0.0", "",
                "Setter opp og løser reguladetri-oppgaver på norsk, med utregningen steg for steg.",
                rule, "OK", rule] }, "the box pasted into the memo");
        },
    },
    {
        // Opened from disk no engine runs the program: the page says so in plain words.
        name: "opened_as_a_file",
        async run({ driver, site }) {
            await driver.goto(`file://${path.resolve(site)}/index.html`);
            await settle(driver);
            const notice = await driver.eval(`(n => ({ shown: !!n && !n.hidden && n.getClientRects().length > 0,
                text: n ? n.textContent.replace(/\\s+/g, " ") : "" }))(document.getElementById("notice"))`);
            assert.ok(notice.shown, "the notice is shown");
            assert.match(notice.text, /Kvotarium må åpnes fra en nettadresse/);
            assert.notEqual(await driver.eval("document.documentElement.dataset.kvotarium"), "ready");
        },
    },
    {
        name: "markup_in_a_list_is_text",
        lists: { "enhet.txt": `${MARKUP}\nkvinner\n` },
        async run({ driver, server }) {
            await start(driver, server);
            const images = "document.querySelectorAll('img').length";
            const before = await driver.eval(images);
            await openList(driver, "ComboBox2");
            assert.deepEqual(await entries(driver, "ComboBox2"), [MARKUP, "kvinner"]);
            await pickOption(driver, "ComboBox2", 0);
            await expectShows(driver, { ComboBox2: MARKUP, Edit1: `, hvor mange ${MARKUP} gjerning` }, "the entry picked");
            await settle(driver);
            assert.equal(await driver.eval(images), before, "no element made from an entry");
            assert.equal(await driver.eval("document.querySelectorAll('[onerror]').length"), 0);
            assert.deepEqual(driver.alerts, [], "no script of an entry ran");
        },
    },
    {
        name: "touch_ipad",
        engines: ["chromium"],
        touch: true,
        lists: { "enhet.txt": "kvinner\nmenn\n", "tidsenhet.txt": "år\nuke\n" },
        async run({ driver, server }) {
            await start(driver, server);
            await openList(driver, "ComboBox2", "tap");
            await pickOption(driver, "ComboBox2", 1, "tap");
            await expectShows(driver, { ComboBox2: "menn", Edit1: ", hvor mange menn gjerning" }, "a tap on the second entry");

            // An on-screen keyboard: keyCode 229, then the text inserted.
            await clickInto(driver, "ComboBox4", "tap");
            await driver.press("Ctrl+A");
            await driver.softKeyboard("å");
            await expectShows(driver, { ComboBox4: "år", Edit3: "år" }, "å from the on-screen keyboard");
            assert.deepEqual(await driver.eval("(e => [e.selectionStart, e.selectionEnd])(document.getElementById('ComboBox4'))"), [1, 2]);

            // A composition goes to the rules when it ends, and completes as typing does.
            await clickInto(driver, "ComboBox2", "tap");
            await driver.press("Ctrl+A");
            await driver.compose(["k", "kv"], "kv");
            await expectShows(driver, { ComboBox2: "kvinner", Edit1: ", hvor mange kvinner gjerning" }, "the composition kv");
            assert.deepEqual(await driver.eval("(e => [e.selectionStart, e.selectionEnd])(document.getElementById('ComboBox2'))"), [2, 7]);
        },
    },
    {
        name: "accessibility_tree",
        engines: ["chromium"],
        async run({ driver, server }) {
            await start(driver, server);
            const problems = [];
            for (const designed of layout().controls) {
                const node = await driver.axNode(designed.name);
                if (designed.role === null) {
                    if (node && !node.ignored) problems.push(`${designed.name} is in the tree: ${JSON.stringify(node)}`);
                    continue;
                }
                const role = designed.name.startsWith("ComboBox") ? "combobox"
                    : designed.name === "Button2" ? "button" : "textbox";
                const want = { role, name: designed.spoken[0], description: designed.spoken[1], ignored: false };
                if (JSON.stringify(node) !== JSON.stringify(want)) problems.push(`${designed.name}: ${JSON.stringify(node)}, expected ${JSON.stringify(want)}`);
            }
            assert.deepEqual(problems, [], problems.join("\n"));
        },
    },
    {
        // The new answer is said by the polite status region outside the window, once the
        // answer has stood still: once for a number typed key by key, never for the same
        // answer again, and never by moving the focus.
        name: "answer_said_by_the_status_region",
        lists: { "mengde.txt": "1\n2\n25\n", "enhet.txt": "kvinner\n", "gjerning.txt": `${DEED}\n`, "tidsenhet.txt": "år\n" },
        async run({ driver, server, engine }) {
            await start(driver, server);
            const region = await driver.eval(`(r => r && ({ role: r.getAttribute("role"), text: r.textContent,
                inWindow: document.getElementById("form").contains(r), width: r.getBoundingClientRect().width,
                height: r.getBoundingClientRect().height }))(document.getElementById("status"))`);
            assert.ok(region, "the page has a status region");
            assert.deepEqual([region.role, region.text, region.inWindow], ["status", "", false],
                "a role=status region outside the window, silent at the start");
            assert.ok(region.width <= 1 && region.height <= 1, `the region is visually hidden (${region.width} × ${region.height})`);
            // Every text the region is given, from now on.
            await driver.eval(`(r => { window.kvSaid = []; new MutationObserver(() => kvSaid.push(r.textContent))
                .observe(r, { childList: true, characterData: true, subtree: true }); return true; })(document.getElementById("status"))`);
            const said = () => driver.eval("kvSaid");
            const saying = (text, what) => driver.waitFor(`document.getElementById("status").textContent === ${JSON.stringify(text)}`, what, 10_000);

            for (const name of ["ComboBox1", "ComboBox2", "ComboBox6", "ComboBox3", "ComboBox4", "ComboBox5"]) {
                await pickWithKeys(driver, name);
            }
            const first = `1 kvinner ${DEED} 1 år`;
            await expectShows(driver, { Edit2: first }, "the first answer");
            await saying(first, "the first answer said");
            assert.deepEqual(await said(), [first], "said once");
            if (engine === "chromium") {
                assert.deepEqual(await driver.axLive("status"), { role: "status", live: "polite", text: first, ignored: false },
                    "the region in the accessibility tree");
            }
            assert.equal(await driver.eval("document.activeElement.id"), "ComboBox5", "the focus stays in the box");

            // "2", then "25": two answers on screen, one said. The wait is made long here so
            // that the two keys fall within it on any machine, however slow.
            await driver.eval(`(document.getElementById("status").dataset.settleMs = "3000", true)`);
            await driver.press("Ctrl+A");
            await driver.type("25");
            const typed = `25 kvinner ${DEED} 25 år`;
            await expectShows(driver, { ComboBox5: "25", Edit2: typed }, "25 typed");
            await saying(typed, "the typed answer said");
            assert.deepEqual(await said(), [first, typed], "the answer of 2 on the way is not said");

            // The same entry picked again makes the same answer: nothing new is said.
            await driver.eval(`(document.getElementById("status").dataset.settleMs = "500", true)`);
            await pickWithMouse(driver, "ComboBox5", 2);
            await expectShows(driver, { ComboBox5: "25", Edit2: typed }, "25 picked again");
            await new Promise((resolve) => setTimeout(resolve, 1500));
            await settle(driver);
            assert.deepEqual(await said(), [first, typed], "nothing said for the same answer");
        },
    },
    {
        name: "offline_after_one_visit",
        engines: ["chromium"],
        lists: { "enhet.txt": "kvinner\nmenn\n" },
        async run({ driver, server }) {
            await start(driver, server);
            await driver.waitFor("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)",
                "the service worker to control the page", 20_000);
            await server.stop();
            await driver.reload();
            await driver.waitFor("(state => state !== 'loading' && state)(document.documentElement.dataset.kvotarium)",
                "the program to start offline", 30_000);
            assert.equal(await driver.eval("document.documentElement.dataset.kvotarium"), "ready",
                await driver.eval("document.getElementById('notice')?.textContent ?? ''"));
            await expectEntries(driver, { ComboBox2: ["kvinner", "menn"] }, "offline");
        },
    },
    ...TEXT_INPUT_SCENARIOS,
    {
        name: "monkey",
        prepare: monkeyPlan,
        timeoutMs: 600_000,
        run: runMonkey,
    },
];
