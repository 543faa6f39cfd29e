// SPDX-License-Identifier: GPL-3.0-or-later
// The bar below the window and the "Ordlister" dialog: files opened from the system's picker
// (in every engine) and dropped on the page (Chromium's trusted drag events), lists typed, kept
// on the device and used at the next start, the site's lists again, a list saved as a file, the
// files and kept sets that cannot be used; links with the lists: shared, opened, a second one in
// the same tab, one pasted, one over a different kept set, every bad one, and the QR code read
// back by zbarimg; the bar and the open dialog on touch screens, and axe-core's audit of them.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { audit } from "./touch.mjs";
import { DEED, pointOf, pressOk, settle, start, waitForBox } from "./page.mjs";
import { boxEntries, ENCODINGS, expectEntries, MARKUP } from "./scenarios.mjs";
import { filesOf, fragmentOf, listSet } from "./link_set.mjs";
import { readPng } from "./png.mjs";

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

// Where the element stays: the dialog scrolls, and an engine may scroll it again of its own
// after typing (Firefox keeps a focused box's caret in view a frame later), so the element is
// brought into view until two looks a frame apart agree.
async function press(driver, id, how = "click") {
    let point = await pointOf(driver, id);
    for (let look = 0; look < 10; look++) {
        await settle(driver);
        const again = await pointOf(driver, id);
        if (again[0] === point[0] && again[1] === point[1]) break;
        point = again;
    }
    await driver[how](...point);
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

// The page opened anew at Address (never a same-document move to a fragment), and started.
async function openAt(driver, address, expected = "ready") {
    await driver.goto("about:blank");
    await driver.goto(address);
    const state = await driver.waitFor("(state => state !== 'loading' && state)(document.documentElement.dataset.kvotarium)",
        `the page at ${address.slice(0, 60)}`, 30_000);
    assert.equal(state, expected, "the page's state");
}

// Step, which makes the page start again by itself (a link's hashchange, a pasted link).
async function restartedBy(driver, step) {
    await driver.eval("window.kvBefore = true");
    await step();
    await driver.waitFor("!window.kvBefore && document.documentElement.dataset.kvotarium === 'ready'",
        "the page to start again", 30_000);
}

const keptSet = (driver) => driver.eval(`(async (page) => { const r = await caches.match(page.keptAddress,
    { cacheName: page.cache }); return r && localStorage.getItem(page.keptSign) ? [...new Uint8Array(await r.arrayBuffer())] : null;
    })(window.kvotariumLists)`);

async function waitForKept(driver, set, what) {
    await driver.waitFor(`(async (page) => { const r = await caches.match(page.keptAddress, { cacheName: page.cache });
        return !!r && !!localStorage.getItem(page.keptSign) && [...new Uint8Array(await r.arrayBuffer())].join() === ${JSON.stringify([...set].join())};
        })(window.kvotariumLists)`, what);
}

// The link that "Del med klassen" makes of the lists in the dialog.
async function shareLink(driver) {
    await press(driver, "links-share");
    await driver.waitFor("!document.getElementById('links-made').hidden", "the link");
    return driver.eval("document.getElementById('links-link').value");
}

// What zbarimg reads in the QR code as the page drew it: cut from a screenshot of the viewport
// (WebKitGTK's screenshot of a canvas element comes back black), by the canvas's place and the
// screen's pixel ratio, as a grey PGM.
async function readQrCode(driver, folder) {
    const place = () => driver.eval(`(c => { c.scrollIntoView({ block: "nearest" }); const r = c.getBoundingClientRect();
        return [r.left, r.top, r.width, r.height, devicePixelRatio]; })(document.getElementById('links-qr'))`);
    // Photographed once it stays where it is, painted there (as a button is pressed, above).
    let box = await place();
    for (let look = 0; look < 10; look++) {
        await settle(driver);
        const again = await place();
        if (JSON.stringify(again) === JSON.stringify(box)) break;
        box = again;
    }
    const shot = path.join(folder, "page.png");
    await driver.screenshot(shot);
    const image = readPng(shot);
    const ratio = image.width / await driver.eval("innerWidth");
    const [left, top, width, height] = box.slice(0, 4).map((value) => Math.round(value * ratio));
    const grey = Buffer.alloc(width * height);
    for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
            const at = ((top + y) * image.width + left + x) * image.channels;
            grey[y * width + x] = image.channels >= 3 ? (image.data[at] + image.data[at + 1] + image.data[at + 2]) / 3 : image.data[at];
        }
    }
    const file = path.join(folder, "code.pgm");
    fs.writeFileSync(file, Buffer.concat([Buffer.from(`P5 ${width} ${height} 255\n`), grey]));
    return execFileSync("zbarimg", ["--nodbus", "--raw", "-q", file], { encoding: "utf8", timeout: 30_000 }).replace(/\n$/, "");
}

const FILE_BYTES = Object.fromEntries(FILES.map((file) => [file.list ?? file.name.toLowerCase(), file.encode(crlf(file.entries))]));
// Three more sets, for the links made here without the page.
const SECOND = { "mengde.txt": ["5", "9"], "enhet.txt": ["måker"], "gjerning.txt": ["fanger én fisk i løpet av"], "tidsenhet.txt": ["timer"] };
const THIRD = { ...HOST_LISTS, "enhet.txt": ["elger", "rever"] };
const KEPT = { ...HOST_LISTS, "mengde.txt": ["11", "12"] };
// A link's missing lists are missing files: their default entries.
const withDefaults = (lists) => ({ "mengde.txt": ["1"], "enhet.txt": ["kvinner"], "gjerning.txt": [DEED], "tidsenhet.txt": ["år"], ...lists });

export const LIST_SCENARIOS = [
    {
        // The four files of three encodings beside the page; "Del med klassen" makes a link, and
        // the QR code drawn for it reads back as the same link. Opened with other lists beside
        // the page, the link's window is exactly the one the files gave; its lists are kept,
        // and the next start without the link has them too.
        name: "links_round_trip",
        lists: FILE_BYTES,
        viewport: { width: 800, height: 720 },
        async run({ driver, server, writeLists }) {
            await start(driver, server);
            await expectEntries(driver, boxEntries(FILE_LISTS), "the files beside the page");
            await openDialog(driver);
            const link = await shareLink(driver);
            assert.ok(link.startsWith(`${server.url.replace(/\/?$/, "/")}#lister.`), link);
            assert.equal(await driver.eval("document.getElementById('links-note').hidden"), true, "a short link's code needs no word");
            const folder = fs.mkdtempSync(path.join(os.tmpdir(), "kv-web-qr-"));
            try {
                assert.equal(await readQrCode(driver, folder), link, "the QR code read back");
            } finally {
                fs.rmSync(folder, { recursive: true, force: true });
            }
            writeLists(Object.fromEntries(Object.entries(HOST_LISTS).map(([name, entries]) => [name, `${entries.join("\n")}\n`])));
            await openAt(driver, link);
            assert.equal(await barText(driver), "Ordlister fra en lenke er i bruk.");
            await expectEntries(driver, boxEntries(FILE_LISTS), "the window opened from the link");
            await openDialog(driver);
            assert.match(await driver.eval("document.getElementById('lists-source').textContent"), /^I bruk nå: ordlistene fra en lenke\./);
            await waitForKept(driver, listSet(FILE_BYTES), "the link's lists kept");
            await openAt(driver, server.url);
            assert.match(await barText(driver), /Egne ordlister/);
            await expectEntries(driver, boxEntries(FILE_LISTS), "the kept lists without the link");
        },
    },
    {
        // A second link in the same tab, over the first one's kept lists: the question, and
        // "Behold" keeps them (the second link's lists in use meanwhile); a link pasted into
        // "Åpne en lenke" then replaces them when the user says so.
        name: "links_second_and_pasted",
        async run({ driver, server }) {
            const first = listSet(filesOf(SECOND));
            await openAt(driver, server.url + fragmentOf(first));
            await waitForKept(driver, first, "the first link's lists kept");
            const second = listSet(filesOf({ "enhet.txt": THIRD["enhet.txt"] }));
            await restartedBy(driver, () => driver.eval(`location.hash = ${JSON.stringify(fragmentOf(second))}`));
            await driver.waitFor("document.getElementById('links-replace')?.open", "the question over the kept lists");
            assert.match(await driver.eval("document.getElementById('links-replace-text').textContent"), /^Lenken har andre ordlister/);
            await press(driver, "links-replace-no");
            await driver.waitFor("!document.getElementById('links-replace')", "the question to close");
            await expectEntries(driver, boxEntries(withDefaults({ "enhet.txt": THIRD["enhet.txt"] })), "the second link's lists");
            assert.deepEqual(await keptSet(driver), [...first], "the kept lists as they were");

            const third = listSet(filesOf(THIRD));
            await openDialog(driver);
            await press(driver, "links-paste");
            await driver.type("ingen lenke");
            await press(driver, "links-open");
            await driver.waitFor("!document.getElementById('links-open-message').hidden", "the word on a text that is no link");
            await press(driver, "links-paste");
            await driver.press("Ctrl+A");
            await driver.type(`https://skole.example/kvotarium/${fragmentOf(third)}`);
            await restartedBy(driver, () => press(driver, "links-open"));
            await driver.waitFor("document.getElementById('links-replace')?.open", "the question again");
            await press(driver, "links-replace-yes");
            await waitForKept(driver, third, "the pasted link's lists kept in their place");
            await openAt(driver, server.url);
            await expectEntries(driver, boxEntries(THIRD), "the kept lists without the link");
        },
    },
    {
        // Every bad link over a kept set: the program's box says what is wrong before the
        // window, the kept lists come next, and they stay as they were.
        name: "links_bad",
        async run({ driver, server }) {
            const kept = listSet(filesOf(KEPT));
            await openAt(driver, server.url + fragmentOf(kept));
            await waitForKept(driver, kept, "the set kept");
            const good = fragmentOf(listSet(filesOf(SECOND)));
            const cut = (text, at) => text.slice(0, at) + (text[at] === "A" ? "B" : "A") + text.slice(at + 1);
            const LINKS = [
                // what, fragment, the box's text after "Ordlistene i lenken kunne ikke brukes. "
                ["cut short", good.slice(0, -6), /^Lenken er ufullstendig eller endret/],
                ["altered", cut(good, 20), /^Lenken er ufullstendig eller endret/],
                ["not base64url", `${good.slice(0, 20)}*${good.slice(21)}`, /^Lenken er ufullstendig eller endret: ordlistene i den kan ikke pakkes ut\.$/],
                ["another form of link", `#lister2.${good.slice(8)}`, /^Lenken er laget av en nyere utgave av Kvotarium/],
                ["a set of an unknown version", fragmentOf(listSet(filesOf(SECOND), 2)), /^Lenken er laget av en nyere utgave av Kvotarium/],
                ["a byte after the last record", fragmentOf(Buffer.concat([listSet(filesOf({ "mengde.txt": ["3"] })), Buffer.from([0])])),
                    /^Lenken er ufullstendig eller endret: en ordliste står to ganger eller på feil plass\.$/],
                ["over 64 KiB", `#lister.${"A".repeat(65536)}`, /^Lenken er for lang: en lenke med ordlister kan ha høyst 64 KiB\.$/],
                // 40 MiB of zeros: a version the program does not know, if it were ever unpacked.
                ["a deflate bomb", fragmentOf(Buffer.alloc(40 << 20)), /^Lenken er endret: ordlistene i den blir for store når de pakkes ut\.$/],
            ];
            let first = true;
            for (const [what, fragment, expected] of LINKS) {
                await openAt(driver, server.url + fragment, "box");
                const box = await waitForBox(driver, what);
                assert.ok(box.text.startsWith("Ordlistene i lenken kunne ikke brukes. "), `${what}: ${box.text}`);
                assert.match(box.text.slice("Ordlistene i lenken kunne ikke brukes. ".length), expected, what);
                await pressOk(driver);
                await driver.waitFor("document.documentElement.dataset.kvotarium === 'ready'", `${what}: the window after the box`);
                assert.match(await barText(driver), /Egne ordlister/, `${what}: the kept lists next`);
                if (first) await expectEntries(driver, boxEntries(KEPT), `${what}: the kept lists`);
                first = false;
                assert.deepEqual(await keptSet(driver), [...kept], `${what}: the kept set as it was`);
            }
        },
    },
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
        // the window, which then holds the site's lists, and the set is still kept. It is kept
        // under the names every earlier build used (the site at the host's root): users' sets
        // are there, and a page that looked elsewhere would lose them.
        name: "lists_kept_set_unusable",
        async run({ driver, server }) {
            await start(driver, server);
            await driver.eval(`(async () => {
                const cache = await caches.open("kvotarium / lists");
                await cache.put(new URL("/kvotarium-kept-lists", location.href).href,
                    new Response(new Uint8Array([2, 0, 1, 0x31])));
                localStorage.setItem("kvotarium / lists kept", "1");
            })()`);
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
            await shareLink(driver);
            problems.push(...await audit(driver, "the lists' dialog with a link made"));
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
                if (!await driver.eval("document.getElementById('lists')?.open")) {
                    await openDialog(driver, "tap");
                    await driver.waitFor("document.getElementById('links-share')", "the share part");
                    await press(driver, "links-share", "tap");
                    await driver.waitFor("!document.getElementById('links-made').hidden", "the link");
                }
                const shown = await driver.eval(`(() => { const d = document.getElementById('lists'); const r = d.getBoundingClientRect();
                    const code = document.getElementById('links-qr').getBoundingClientRect();
                    return { box: [r.left, r.right], code: [code.left, code.right], width: document.documentElement.clientWidth, sideways: d.scrollWidth > d.clientWidth,
                        small: [...d.querySelectorAll('button, textarea, input[type=text]')].filter((e) => e.getClientRects().length > 0 &&
                            (e.getBoundingClientRect().height < 44 || parseFloat(getComputedStyle(e).fontSize) < 16)).map((e) => e.id) }; })()`);
                if (shown.box[0] < 0 || shown.box[1] > shown.width) problems.push(`${what}: the dialog at ${shown.box} leaves the screen`);
                if (shown.sideways) problems.push(`${what}: the dialog scrolls sideways`);
                if (shown.code[0] < shown.box[0] || shown.code[1] > shown.box[1]) problems.push(`${what}: the QR code at ${shown.code} leaves the dialog`);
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
