// SPDX-License-Identifier: GPL-3.0-or-later
// The driver's own checks, on the stand-in page in fixtures/: what every scenario of the real
// page takes for granted about its input. If an engine types without a keydown, or its
// beforeinput cannot be declined, the page's scenarios would fail for the driver's sake and
// not the program's; this says which.

import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const FIELD = [100, 20]; // inside #field (fixture.css)
const AREA = [100, 80];
const OPEN = [50, 142];

async function log(driver) {
    return driver.eval("window.kvLog.splice(0)");
}

// The lines of the log that are about one element and one kind of event, in order.
const only = (lines, prefix) => lines.filter((line) => line.startsWith(prefix));

// The width and height a PNG says it has (its IHDR chunk).
function pngSize(file) {
    const bytes = fs.readFileSync(file);
    assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a],
        "a screenshot is a PNG");
    return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

export const ENGINE_CHECKS = [
    {
        name: "engine_typing",
        fixture: true,
        async run({ driver }) {
            await driver.click(...FIELD);
            await driver.waitFor("document.activeElement.id === 'field'", "the click to focus the field");
            await log(driver);
            // A capital with Shift, a letter of its own key on a Norwegian keyboard, a declined
            // character, and one more to delete.
            await driver.type("Kå#x");
            let lines = await log(driver);
            assert.deepEqual(only(lines, "field beforeinput"), [
                'field beforeinput insertText "K"', 'field beforeinput insertText "å"',
                'field beforeinput insertText "#"', 'field beforeinput insertText "x"',
            ], lines.join("\n"));
            const keydowns = only(lines, "field keydown").filter((line) => !line.includes(" Shift "));
            assert.equal(keydowns.length, 4, `one keydown per character:\n${lines.join("\n")}`);
            assert.match(keydowns[0], /^field keydown K \S+ 75 shift$/, "K is typed with Shift");
            assert.match(keydowns[1], /^field keydown å /, "å has a keydown of its own");
            assert.ok(!lines.some((line) => line.includes("UNTRUSTED")), lines.join("\n"));
            assert.equal(await driver.eval("field.value"), "Kåx", "the declined # is not inserted");

            await driver.press("Backspace");
            lines = await log(driver);
            assert.deepEqual(only(lines, "field beforeinput"), ["field beforeinput deleteContentBackward null"]);
            assert.equal(await driver.eval("field.value"), "Kå");

            await driver.press("Ctrl+A");
            assert.deepEqual(await driver.eval("[field.selectionStart, field.selectionEnd]"), [0, 2],
                "Ctrl+A selects the whole text");
            await driver.press("Ctrl+C");
            assert.ok((await log(driver)).includes('field copy "Kå"'), "Ctrl+C copies the selection");

            // The keys that have no text reach keydown with their names, modifiers included.
            for (const chord of ["Tab", "Enter", "Escape", "Delete", "ArrowUp", "ArrowDown",
                "PageUp", "PageDown", "F4", "Alt+ArrowDown"]) {
                await driver.click(...FIELD);
                await log(driver);
                await driver.press(chord);
                const key = chord.replace("Alt+", "");
                const keydown = only(await log(driver), "field keydown").filter((line) => !/ (Alt|Control|Shift) /.test(line));
                assert.equal(keydown.length, 1, `${chord}: ${keydown}`);
                assert.match(keydown[0], new RegExp(`^field keydown ${key} ${key} \\d+${chord.startsWith("Alt+") ? " alt" : ""}$`), chord);
            }

            // The same typing in a textarea, replacing everything after Ctrl+A.
            await driver.click(...AREA);
            await driver.press("Ctrl+A");
            await driver.type("Øl");
            assert.equal(await driver.eval("area.value"), "Øl");
        },
    },
    {
        name: "engine_pointer",
        fixture: true,
        async run({ driver, engine }) {
            await log(driver);
            await driver.click(...OPEN);
            const lines = await log(driver);
            assert.ok(lines.includes(`pointerdown mouse ${OPEN[0]} ${OPEN[1]}`), lines.join("\n"));
            assert.ok(lines.includes(`click open ${OPEN[0]} ${OPEN[1]}`), lines.join("\n"));
            await driver.waitFor("document.getElementById('dialog').matches(':modal')", "the modal dialog");
            // While the dialog is modal, a click on the field behind it does not reach it.
            await driver.click(...FIELD);
            assert.notEqual(await driver.eval("document.activeElement.id"), "field", "the page behind a modal dialog is inert");
            const ok = await driver.eval("(r => [r.x + r.width / 2, r.y + r.height / 2])(document.getElementById('dialog-ok').getBoundingClientRect())");
            await driver.click(...ok);
            await driver.waitFor("!document.getElementById('dialog').open", "OK to close the dialog");

            await driver.wheel(400, 50, 120);
            assert.ok(only(await log(driver), "wheel").includes("wheel down"), "the wheel reaches the element under it");
            await driver.waitFor("scroller.scrollTop > 0", "the wheel to scroll");

            const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), `kv-shot-${engine}-`)), "shot.png");
            await driver.screenshot(file);
            const [width, height] = pngSize(file);
            const [innerWidth, innerHeight, ratio] = await driver.eval("[innerWidth, innerHeight, devicePixelRatio]");
            assert.deepEqual([width, height], [innerWidth * ratio, innerHeight * ratio], "the screenshot is the page's view");
            fs.rmSync(path.dirname(file), { recursive: true });
        },
    },
    // The language the browser is started with is what the page sees, and what its number format
    // takes its decimal separator from.
    ...[["nb-NO", ","], ["en-US", "."]].map(([lang, separator]) => ({
        name: `engine_language_${lang}`,
        fixture: true,
        lang,
        async run({ driver }) {
            assert.equal(await driver.eval("navigator.language"), lang);
            assert.equal(await driver.eval("Intl.NumberFormat(navigator.language).formatToParts(1.5)" +
                ".find((part) => part.type === 'decimal').value"), separator);
        },
    })),
    {
        name: "engine_touch_profile",
        fixture: true,
        engines: ["chromium"],
        touch: true,
        async run({ driver }) {
            assert.deepEqual(await driver.eval("[matchMedia('(pointer: coarse)').matches, " +
                "matchMedia('(hover: none)').matches, navigator.maxTouchPoints, /iPad/.test(navigator.userAgent)]"),
            [true, true, 1, true], "an iPad-like profile");
            await log(driver);
            await driver.tap(...OPEN);
            await driver.waitFor("document.getElementById('dialog').open", "a tap to press the button");
            const lines = await log(driver);
            assert.ok(lines.includes("touchstart 1"), lines.join("\n"));
            assert.ok(lines.some((line) => line.startsWith("pointerdown touch ")), lines.join("\n"));
            const ok = await driver.eval("(r => [r.x + r.width / 2, r.y + r.height / 2])(document.getElementById('dialog-ok').getBoundingClientRect())");
            await driver.tap(...ok);
            await driver.waitFor("!document.getElementById('dialog').open", "a tap on OK");
        },
    },
    {
        name: "engine_soft_keyboard_and_composition",
        fixture: true,
        engines: ["chromium"],
        async run({ driver }) {
            await driver.click(...FIELD);
            await log(driver);
            await driver.softKeyboard("kå");
            let lines = await log(driver);
            assert.deepEqual(lines.filter((line) => / (keydown|beforeinput) /.test(line)), [
                "field keydown Unidentified  229", 'field beforeinput insertText "k"',
                "field keydown Unidentified  229", 'field beforeinput insertText "å"',
            ], lines.join("\n"));
            assert.equal(await driver.eval("field.value"), "kå");

            await driver.press("Ctrl+A");
            await driver.press("Delete");
            await log(driver);
            await driver.compose(["a", "å"], "år");
            lines = await log(driver);
            assert.equal(lines[0], 'field compositionstart ""', lines.join("\n"));
            assert.ok(lines.includes('field beforeinput insertCompositionText "år"') ||
                lines.includes('field beforeinput insertFromComposition "år"'), lines.join("\n"));
            assert.equal(lines.filter((line) => line.includes("compositionend")).at(-1),
                'field compositionend "år"', lines.join("\n"));
            assert.equal(await driver.eval("field.value"), "år");
        },
    },
    {
        name: "engine_accessibility_tree",
        fixture: true,
        engines: ["chromium"],
        async run({ driver }) {
            assert.deepEqual(await driver.axNode("field"),
                { role: "textbox", name: "felt", description: "et felt å skrive i", ignored: false });
            const button = await driver.axNode("open");
            assert.deepEqual([button.role, button.name], ["button", "Åpne"]);
        },
    },
];
