// SPDX-License-Identifier: GPL-3.0-or-later
// The bar below the window and the "Ordlister" dialog: files opened from the system's picker
// (in every engine) and dropped on the page (Chromium's trusted drag events), lists typed, kept
// on the device and used at the next start, the site's lists again, a list saved as a file, the
// files and kept sets that cannot be used; the bar and the open dialog on touch screens, and
// axe-core's audit of them.

import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { audit } from "./touch.mjs";
import { DEED, pointOf, pressOk, settle, start, waitForBox } from "./page.mjs";
import { boxEntries, ENCODINGS, expectEntries, MARKUP } from "./scenarios.mjs";

const [UTF8, WINDOWS_1252, UTF16] = ENCODINGS.map(([, encode]) => encode);
const crlf = (items) => items.map((item) => `${item}\r\n`).join("");
// The host's lists of every scenario here (run.mjs's defaults), entry for entry.
const HOST_LISTS = { "mengde.txt": ["1", "2"], "enhet.txt": ["kvinner"], "gjerning.txt": [DEED], "tidsenhet.txt": ["år"] };

// Files as a teacher has them: each in another encoding, one named in capitals, one named as no
// list is, which the user then says is the time units.
const FILES = [
    { name: "mengde.txt", entries: ["3", "7,5"], encode: WINDOWS_1252 },
    { name: "Enhet.TXT", entries: ["ærfugler", MARKUP], encode: UTF16 },
    { name: "gjerning.txt", entries: [DEED, "spiser én"], encode: UTF8 },
    { name: "uker og døgn.txt", entries: ["uker", "døgn"], encode: WINDOWS_1252, list: "tidsenhet.txt" },
];
const FILE_LISTS = { "mengde.txt": FILES[0].entries, "enhet.txt": FILES[1].entries,
    "gjerning.txt": FILES[2].entries, "tidsenhet.txt": FILES[3].entries };

function writeFiles(files) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kv-web-files-"));
    return { folder, paths: files.map((file) => {
        const at = path.join(folder, file.name);
        if (file.bytes) fs.writeFileSync(at, file.bytes);
        else fs.writeFileSync(at, file.encode(crlf(file.entries)));
        return at;
    }) };
}

const BOXES = [0, 1, 2, 3].map((index) => `lists-text-${index}`);
const boxTexts = (driver) => driver.eval(`${JSON.stringify(BOXES)}.map((id) => document.getElementById(id).value)`);

async function press(driver, id, how = "click") {
    await driver[how](...await pointOf(driver, id));
}

async function openDialog(driver, how = "click") {
    await press(driver, "bar-lists", how);
    await driver.waitFor("document.getElementById('lists')?.open", "the lists' dialog to open", 15_000);
}

// A button of the dialog that reloads the page, and the page started again.
async function pressAndRestart(driver, id, expected = "ready") {
    await driver.eval("window.kvBefore = true");
    await press(driver, id);
    const state = await driver.waitFor("!window.kvBefore && document.documentElement.dataset.kvotarium !== 'loading' && " +
        "document.documentElement.dataset.kvotarium", "the page to start again", 30_000);
    assert.equal(state, expected, "the page's state after the reload");
}

const barText = (driver) => driver.eval("document.getElementById('bar-text').textContent");

export const LIST_SCENARIOS = [
    {
        // Four files in three encodings from the picker, matched by their names whatever their
        // case, one by the user's answer; "Bruk listene", and after the reload the window holds
        // exactly their entries, the bar and the dialog say where they come from; then the
        // site's lists again.
        name: "lists_from_files_kept_and_forgotten",
        async run({ driver, server }) {
            await start(driver, server);
            assert.equal(await barText(driver), "", "the site's lists need no word");
            await openDialog(driver);
            const { folder, paths } = writeFiles(FILES);
            try {
                await driver.upload("#lists-files", paths);
                await driver.waitFor("!document.getElementById('lists-choose').hidden", "the question for the fourth file");
                assert.equal(await driver.eval("document.getElementById('lists-question').textContent"),
                    "Hvilken liste er filen «uker og døgn.txt»?");
                await press(driver, "lists-choose-3");
                await driver.waitFor("document.getElementById('lists-text-3').value !== 'år'", "the fourth file in its box");
                assert.deepEqual(await boxTexts(driver), Object.values(FILE_LISTS).map((entries) => entries.join("\n")));
                if (driver.engine === "chromium") {
                    // Saved, a list keeps its file's own bytes: Windows-1252 stays Windows-1252.
                    const downloads = path.join(folder, "saved");
                    fs.mkdirSync(downloads);
                    await driver.cdp("Page.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
                    await press(driver, "lists-save-0");
                    const saved = path.join(downloads, "mengde.txt");
                    const deadline = Date.now() + 10_000;
                    while (!fs.existsSync(saved) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50));
                    assert.deepEqual(fs.readFileSync(saved), FILES[0].encode(crlf(FILES[0].entries)), "the saved mengde.txt");
                }
            } finally {
                fs.rmSync(folder, { recursive: true, force: true });
            }
            await pressAndRestart(driver, "lists-use");
            assert.match(await barText(driver), /Egne ordlister/);
            await expectEntries(driver, boxEntries(FILE_LISTS), "the kept lists");
            assert.equal(await driver.eval("document.querySelectorAll('img').length"), 1, "an entry is text, never markup");
            await openDialog(driver);
            assert.match(await driver.eval("document.getElementById('lists-source').textContent"), /lagret på denne enheten/);
            await pressAndRestart(driver, "lists-site");
            assert.equal(await barText(driver), "");
            await expectEntries(driver, boxEntries(HOST_LISTS), "the site's lists again");
        },
    },
    {
        // Lists typed in the boxes over the site's: the typed text is what the window shows
        // after "Bruk listene", entry for entry, the untouched ones as they were.
        name: "lists_typed_and_used",
        async run({ driver, server }) {
            await start(driver, server);
            await openDialog(driver);
            await press(driver, "lists-text-0");
            await driver.press("Ctrl+A");
            await driver.type("4");
            await driver.press("Enter");
            await driver.type("12,5");
            await press(driver, "lists-text-1");
            await driver.press("Ctrl+A");
            await driver.type("ærfugler");
            await pressAndRestart(driver, "lists-use");
            await expectEntries(driver, boxEntries({ ...HOST_LISTS, "mengde.txt": ["4", "12,5"], "enhet.txt": ["ærfugler"] }),
                "the typed lists");
        },
    },
    {
        // A file too large for a list and a folder: each said in Norwegian, and no list changes.
        name: "lists_bad_files",
        engines: ["chromium", "firefox"],
        async run({ driver, server }) {
            await start(driver, server);
            await openDialog(driver);
            const before = await boxTexts(driver);
            const { folder, paths } = writeFiles([{ name: "mengde.txt", bytes: Buffer.alloc((16 << 20) + 1, 0x31) }]);
            const folderPath = path.join(folder, "enhet.txt");
            fs.mkdirSync(folderPath);
            try {
                await driver.upload("#lists-files", paths);
                await driver.waitFor("!document.getElementById('lists-message').hidden", "the message on the large file");
                assert.match(await driver.eval("document.getElementById('lists-message').textContent"),
                    /^«mengde\.txt»: Ordlisten er for stor: en ordliste kan være på høyst 16 MiB\.$/);
                let refused = false;
                try {
                    await driver.upload("#lists-files", [folderPath]);
                } catch {
                    // The engine's picker takes no folder: nothing reaches the page.
                    refused = true;
                }
                if (!refused) {
                    await driver.waitFor("/kunne ikke leses/.test(document.getElementById('lists-message').textContent)",
                        "the message on the folder");
                }
                assert.deepEqual(await boxTexts(driver), before, "no list changed");
            } finally {
                fs.rmSync(folder, { recursive: true, force: true });
            }
        },
    },
    {
        // A file dragged from the system onto the window: the dialog opens with it, and the page
        // stays where it was.
        name: "lists_dropped_on_the_page",
        engines: ["chromium"],
        async run({ driver, server }) {
            await start(driver, server);
            const { folder, paths } = writeFiles([FILES[2]]);
            try {
                const address = await driver.eval("location.href");
                await driver.dropFiles(...await pointOf(driver, "Memo1"), paths);
                await driver.waitFor("document.getElementById('lists')?.open", "the dialog to open with the file");
                await driver.waitFor(`document.getElementById('lists-text-2').value === ${JSON.stringify(FILES[2].entries.join("\n"))}`,
                    "the dropped file in its box");
                assert.equal(await driver.eval("location.href"), address, "the drop left the page where it was");
            } finally {
                fs.rmSync(folder, { recursive: true, force: true });
            }
        },
    },
    {
        // A kept set that cannot be read (a newer version's): the program's box says so before
        // the window, which then holds the site's lists, and the set is still kept.
        name: "lists_kept_set_unusable",
        async run({ driver, server }) {
            await start(driver, server);
            await driver.eval(`(async (page) => {
                const cache = await caches.open(page.cache);
                await cache.put(page.keptAddress, new Response(new Uint8Array([2, 0, 1, 0x31])));
                localStorage.setItem(page.keptSign, '1');
            })(window.kvotariumLists)`);
            await driver.reload();
            const box = await waitForBox(driver, "the box on the kept set");
            assert.match(box.text, /^Ordlistene som er lagret på denne enheten, kunne ikke brukes: /);
            assert.equal(await driver.eval("document.documentElement.dataset.kvotarium"), "box", "the box comes before the window");
            await pressOk(driver);
            await driver.waitFor("document.documentElement.dataset.kvotarium === 'ready'", "the window after the box");
            await expectEntries(driver, boxEntries(HOST_LISTS), "the site's lists in its place");
            assert.equal(await barText(driver), "", "the site's lists are in use");
            const kept = await driver.eval(`(async (page) => [...new Uint8Array(await (await caches.match(page.keptAddress,
                { cacheName: page.cache })).arrayBuffer())])(window.kvotariumLists)`);
            assert.deepEqual(kept, [2, 0, 1, 0x31], "the kept set is as it was");
        },
    },
    {
        // With a mouse the bar lies under the window, which keeps its place; it follows the
        // window's last control in the elements' order, so Tab comes to it after Om.
        name: "lists_bar_with_a_mouse",
        async run({ driver, server, note }) {
            await start(driver, server);
            const places = await driver.eval(`(() => { const f = document.getElementById('form').getBoundingClientRect();
                const b = document.getElementById('bar').getBoundingClientRect(); return { form: [f.left, f.top], formBottom: f.bottom, bar: b.top }; })()`);
            assert.deepEqual(places.form, [8, 8], "the window at its place");
            assert.ok(places.bar >= places.formBottom, `the bar at ${places.bar} lies under the window (${places.formBottom})`);
            await press(driver, "Button2");
            await waitForBox(driver, "the Om box");
            await pressOk(driver);
            await driver.press("Tab");
            assert.equal(await driver.eval("document.activeElement.id"), "bar-lists", "Tab after Om");
            if (driver.engine === "firefox") {
                // Firefox over BiDi sends the key's events without the button's activation
                // (the page sees keydown, keypress and keyup of Space, and no click).
                note("Firefox: the dialog opened by a click, its keys' activation not driven");
                await press(driver, "bar-lists");
            } else {
                await driver.press(" ");
            }
            await driver.waitFor("document.getElementById('lists')?.open", "Space to open the dialog");
            assert.equal(await driver.eval("document.activeElement?.closest('#lists') !== null"), true, "the focus in the dialog");
            await driver.press("Escape");
            await driver.waitFor("!document.getElementById('lists').open", "Escape to close it");
            const problems = [];
            await openDialog(driver);
            problems.push(...await audit(driver, "the lists' dialog"));
            assert.deepEqual(problems, [], problems.join("\n"));
        },
    },
    {
        // On phones and tablets: the bar after Om, a finger's height, the page around the window
        // in its colour; the dialog within the screen at 320 and 820 pixels, its controls a
        // finger's height, its text 16 pixels, nothing sideways; axe-core finds nothing.
        name: "lists_on_touch_screens",
        engines: ["chromium", "firefox"],
        touch: { width: 320, height: 568 },
        async run({ driver, server }) {
            await start(driver, server);
            const problems = [];
            for (const [width, height] of [[320, 568], [820, 1180]]) {
                const what = `${width} × ${height}`;
                await driver.setViewport({ width, height });
                await settle(driver);
                const bar = await driver.eval(`(() => { const b = document.getElementById('bar-lists').getBoundingClientRect();
                    const om = document.getElementById('Button2').getBoundingClientRect();
                    return { height: b.height, top: b.top + scrollY, omBottom: om.bottom + scrollY,
                        page: getComputedStyle(document.body).backgroundColor,
                        form: getComputedStyle(document.getElementById('form')).backgroundColor }; })()`);
                if (bar.height < 44) problems.push(`${what}: the bar's button is ${bar.height} pixels high`);
                if (bar.top < bar.omBottom) problems.push(`${what}: the bar at ${bar.top} is not after Om (${bar.omBottom})`);
                if (bar.page !== bar.form) problems.push(`${what}: the page is ${bar.page} around a window of ${bar.form}`);
                if (!await driver.eval("document.getElementById('lists')?.open")) await openDialog(driver, "tap");
                const shown = await driver.eval(`(() => { const d = document.getElementById('lists'); const r = d.getBoundingClientRect();
                    return { box: [r.left, r.right], width: document.documentElement.clientWidth, sideways: d.scrollWidth > d.clientWidth,
                        small: [...d.querySelectorAll('button, textarea')].filter((e) => e.getClientRects().length > 0 &&
                            (e.getBoundingClientRect().height < 44 || parseFloat(getComputedStyle(e).fontSize) < 16)).map((e) => e.id) }; })()`);
                if (shown.box[0] < 0 || shown.box[1] > shown.width) problems.push(`${what}: the dialog at ${shown.box} leaves the screen`);
                if (shown.sideways) problems.push(`${what}: the dialog scrolls sideways`);
                if (shown.small.length) problems.push(`${what}: too small for a finger: ${shown.small.join(" ")}`);
                problems.push(...await audit(driver, `the dialog at ${what}`));
            }
            await press(driver, "lists-close", "tap");
            await driver.waitFor("!document.getElementById('lists').open", "Lukk to close the dialog");
            problems.push(...await audit(driver, "the window and the bar"));
            assert.deepEqual(problems, [], problems.join("\n"));
        },
    },
];
