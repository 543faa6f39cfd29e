// SPDX-License-Identifier: GPL-3.0-or-later
// Every letter whole in every field: each field that shows a list's text, photographed, against
// the same text drawn with no field around it, in the same font, size and weight. A field that
// clips its line (the ring of Å, the accent of È, the tail of у) has ink that reaches less far.
//
// One table: the fields × the characters × the pixel ratios (and the touch layout). For each
// character the columns it takes are found in the reference (a Range over it), and the ink's
// height in those columns is compared; a field may lose one device pixel of antialiasing, no
// more.

import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import { clickInto, openList, pickWithKeys, settle, start, waitForBox } from "./page.mjs";
import { pixel, readPng } from "./png.mjs";

// Norwegian's own letters, and the tallest and deepest letters of the Latin and Cyrillic that
// the site's faces carry, by the font's glyph bounds (units of 2048 above the baseline): È 2090
// (Latin's tallest), ý -429 (Latin's deepest, with y and ÿ), Ќ 2036 (Cyrillic's tallest, with
// Ѓ), у -426 (Cyrillic's deepest). Å reaches 1980, where the font's own ascender said 1566.
export const CHARACTERS = ["Å", "å", "Ø", "ø", "Æ", "æ", "É", "é", "È", "ý", "Ќ", "у"];

// The lists put them into every field: the unit box is narrow, the others take more. The
// question is ", hvor mange <unit> <deed>", the answer "<n> <unit> <deed> <n> <time unit>".
const UNIT = "Åå Øø Èý";
const DEED = "Ææ Éé Ќу";
const TIME_UNIT = "Øø Ææ Éé";
// A quantity that is no number: its error box says it.
const BAD_QUANTITY = "Åå Èý Ќу";
const LISTS = {
    "mengde.txt": `1\n2\n${BAD_QUANTITY}\n`,
    "enhet.txt": `${UNIT}\n${DEED}\n`,
    "gjerning.txt": `${DEED}\n`,
    "tidsenhet.txt": `${TIME_UNIT}\n`,
};

const BOXES = ["ComboBox1", "ComboBox2", "ComboBox6", "ComboBox3", "ComboBox4", "ComboBox5"];
const EDITS = ["Edit1", "Edit3", "Edit2"];
// A pixel counts as ink where it differs from the background by this share of the text's own
// contrast (its farthest pixel's): a field's grey and the reference's white then count the same
// antialiased edge alike.
const INK = 0.4;

// In the page: each element's text, the device pixels of the box that clips it, where its text
// starts, and a reference of the same text beside the window with the columns of each character.
// Single-line texts are compared character by character; a block (the memo, the message box's
// text) as a whole, from its first line's top to its last line's bottom.
const MEASURE = `(async (ids, characters) => {
    await document.fonts.ready;
    document.getElementById("kv-references")?.remove();
    const holder = document.createElement("div");
    holder.id = "kv-references";
    holder.style.cssText = "position: absolute; left: 0; top: 0; width: 0; height: 0";
    document.body.append(holder);
    const ratio = devicePixelRatio;
    const form = document.getElementById("form").getBoundingClientRect();
    // Below everything shown, the message box (in the top layer, over anything) among it.
    const dialog = document.getElementById("messagebox");
    let top = Math.max(form.bottom, dialog.open ? dialog.getBoundingClientRect().bottom : 0,
        ...ids.map((id) => document.getElementById(id).getBoundingClientRect().bottom)) + 8;
    const measured = [];
    for (const id of ids) {
        const element = document.getElementById(id);
        const style = getComputedStyle(element);
        const text = "value" in element && element.tagName !== "BUTTON" ? element.value : element.textContent;
        // The memo is a block; its first line is the program's own "Utregning:", so its lines
        // from the second on are judged, whose marks may reach up into the first's. The message
        // box's text clips nothing itself (the box's margins are around it): its first line,
        // where the quoted entry is, with the marks that stand out of the line.
        const block = element.tagName === "TEXTAREA";
        const box = id === "messagebox-text";
        const rect = element.getBoundingClientRect();
        const px = (name) => parseFloat(style[name]) || 0;
        const line = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.2;
        const clip = { left: rect.left + px("borderLeftWidth"), top: rect.top + px("borderTopWidth"),
            right: rect.right - px("borderRightWidth"), bottom: rect.bottom - px("borderBottomWidth") };
        if (block) clip.top += px("paddingTop") + line;
        if (box) {
            clip.top = rect.top - line / 2;
            clip.bottom = rect.top + line;
        }
        const reference = document.createElement("div");
        reference.textContent = text;
        reference.style.cssText = "position: absolute; left: 8px; padding: 1em 0; margin: 0; border: 0; " +
            "background: Canvas; color: CanvasText; white-space: " + (block ? "pre-wrap" : "pre");
        if (box) reference.style.lineHeight = style.lineHeight;
        for (const name of ["fontFamily", "fontSize", "fontWeight", "fontStyle", "fontStretch", "letterSpacing", "overflowWrap", "fontKerning", "textRendering", "fontFeatureSettings", "fontVariantLigatures"]) {
            reference.style[name] = style[name];
        }
        if (!box) reference.style.lineHeight = block ? style.lineHeight : "2";
        if (block) reference.style.width = (clip.right - clip.left - px("paddingLeft") - px("paddingRight") + 0.5) + "px";
        reference.style.top = top + "px";
        holder.append(reference);
        const area = reference.getBoundingClientRect().toJSON();
        top = area.bottom + 8;
        const padding = parseFloat(getComputedStyle(reference).paddingTop);
        if (block) area.top += padding + line;
        if (box) {
            area.top += padding - line / 2;
            area.bottom = area.top + line * 1.5;
        }
        const start = area.left;
        const columns = [];
        if (!block) {
            const node = reference.firstChild;
            [...text].forEach((character, index) => {
                if (!characters.includes(character)) return;
                const offset = [...text].slice(0, index).join("").length;
                const range = document.createRange();
                range.setStart(node, offset);
                range.setEnd(node, offset + character.length);
                const r = range.getBoundingClientRect();
                columns.push({ character, from: r.left - start, to: r.right - start });
            });
        }
        const device = (r) => ({ left: Math.round(r.left * ratio), top: Math.round(r.top * ratio),
            right: Math.round(r.right * ratio), bottom: Math.round(r.bottom * ratio) });
        measured.push({ id, text, block, ratio, clip: device(clip),
            reference: device(area), referenceStart: start * ratio,
            columns: columns.map((c) => ({ ...c, from: c.from * ratio, to: c.to * ratio })) });
    }
    return measured;
})`;

// The most common colour of an area, taken as its background.
function background(image, box) {
    const counts = new Map();
    for (let y = box.top; y < box.bottom; y++) {
        for (let x = box.left; x < box.right; x++) {
            const key = pixel(image, x, y).join(",");
            counts.set(key, (counts.get(key) ?? 0) + 1);
        }
    }
    return [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0].split(",").map(Number);
}

// The leftmost column with ink in a box (its right edge when none).
function firstInkColumn(image, box) {
    const { away, contrast } = inkOf(image, box);
    for (let x = Math.max(0, box.left); x < Math.min(image.width, box.right); x++) {
        for (let y = Math.max(0, box.top); y < Math.min(image.height, box.bottom); y++) {
            if (contrast > 0 && away(x, y) >= INK * contrast) return x;
        }
    }
    return box.right;
}

// How far a pixel of a box lies from its background, and the farthest (the text's contrast).
function inkOf(image, box) {
    const ground = background(image, box);
    const away = (x, y) => Math.max(...pixel(image, x, y).map((value, i) => Math.abs(value - ground[i])));
    let contrast = 0;
    for (let y = Math.max(0, box.top); y < Math.min(image.height, box.bottom); y++) {
        for (let x = Math.max(0, box.left); x < Math.min(image.width, box.right); x++) contrast = Math.max(contrast, away(x, y));
    }
    return { away, contrast };
}

// The first and last rows with ink in the columns [from, to) of a box; null when none.
function inkRows(image, box, from, to) {
    const { away, contrast } = inkOf(image, box);
    const left = Math.max(box.left, Math.floor(from));
    const right = Math.min(box.right, Math.ceil(to));
    const top = Math.max(0, box.top);
    const bottom = Math.min(image.height, box.bottom);
    let first = null;
    let last = null;
    for (let y = top; y < bottom; y++) {
        for (let x = left; x < right; x++) {
            if (contrast > 0 && away(x, y) >= INK * contrast) {
                first ??= y;
                last = y;
                break;
            }
        }
    }
    return first === null ? null : { first, last, height: last - first + 1 };
}

// Each measured element's rows of the table: [field, character, ink in the field, ink outside].
function compare(image, measured) {
    const rows = [];
    for (const m of measured) {
        if (m.block) {
            rows.push([m.id, "(block)", inkRows(image, m.clip, m.clip.left, m.clip.right),
                inkRows(image, m.reference, m.reference.left, m.reference.right)]);
            continue;
        }
        // Where the field's text starts is read off its ink, as the reference's is: an engine
        // may place it a few pixels from where its padding says (Firefox on a touch screen).
        // (Past the clip's first CSS pixel, where a neighbouring border's antialiasing may lie.)
        const inner = { ...m.clip, left: m.clip.left + Math.ceil(m.ratio) };
        const shift = firstInkColumn(image, inner) - firstInkColumn(image, m.reference);
        for (const column of m.columns) {
            const from = m.referenceStart + column.from + shift;
            const to = m.referenceStart + column.to + shift;
            // A character the field shows only in part, past its right edge, is not judged.
            if (to > m.clip.right - 1) continue;
            rows.push([m.id, column.character, inkRows(image, m.clip, from, to),
                inkRows(image, m.reference, m.referenceStart + column.from, m.referenceStart + column.to)]);
        }
    }
    return rows;
}

async function photograph(driver, ids, what) {
    const measured = await driver.eval(`${MEASURE}(${JSON.stringify(ids)}, ${JSON.stringify(CHARACTERS)})`);
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "kv-letters-")), "shot.png");
    try {
        await driver.screenshot(file);
        const image = readPng(file);
        return compare(image, measured).map((row) => [what, ...row]);
    } finally {
        // KVOTARIUM_LETTERS_SHOTS=<folder> keeps each photograph, to look at what was measured.
        const keep = process.env.KVOTARIUM_LETTERS_SHOTS;
        if (keep) {
            fs.mkdirSync(keep, { recursive: true });
            fs.copyFileSync(file, path.join(keep, `${driver.engine}-${what}-${ids[0]}-${Date.now()}.png`));
        }
        fs.rmSync(path.dirname(file), { recursive: true, force: true });
    }
}

// How many device pixels of ink a field may lose: one of antialiasing; a list's row a quarter of
// a CSS pixel more. A row is 13 pixels, as on Windows (Tahoma's ascent and descent there, 11 and
// 2), and its text's baseline 11 below its top: È's accent (11.2 pixels high) and ý's tail
// (2.3 deep) cannot both fit, and lose that quarter between them, as on Windows.
function allowance(what, ratio) {
    return what === "list" ? Math.round(0.25 * ratio) + 1 : 1;
}

// The whole table for one engine and layout; fails with every short row.
async function lettersWhole({ driver, server, note }, touch) {
    await start(driver, server);
    const how = touch ? "tap" : "click";
    for (const name of BOXES) {
        if (touch) {
            await clickInto(driver, name, "tap");
            await driver.press("ArrowDown");
        } else {
            await pickWithKeys(driver, name);
        }
    }
    // The answer from the first entries; no field focused, so that no text is highlighted: a
    // click (or tap) on the page below the window.
    await driver.waitFor("document.getElementById('Edit2').value !== ''", "the answer", 5_000);
    await driver[how](...await driver.eval("[4, innerHeight - 4]"));
    await settle(driver);
    const rows = await photograph(driver, [...BOXES, ...EDITS, "Memo1"], "window");
    if (touch) {
        // On a touch screen an edit shows a copy of its text until it has the focus: the edit's
        // own line, each in turn, with the caret after the text.
        for (const name of EDITS) {
            await driver.eval(`(e => { e.focus(); e.setSelectionRange(e.value.length, e.value.length); })(document.getElementById('${name}'))`);
            await settle(driver);
            rows.push(...await photograph(driver, [name], "focused"));
        }
        await driver.eval("document.activeElement?.blur()");
    }
    // The unit box's list: its first row lies at the list's top edge.
    await openList(driver, "ComboBox2", how);
    await settle(driver);
    rows.push(...await photograph(driver, ["ComboBox2-option-0", "ComboBox2-option-1"], "list"));
    await driver.press("Escape");
    // A quantity that is no number: the error box quotes it.
    await openList(driver, "ComboBox3", how);
    await driver.eval("document.getElementById('ComboBox3-option-2').scrollIntoView({ block: 'nearest' })");
    const point = await driver.eval("(r => [r.left + r.width / 2, r.top + r.height / 2])(document.getElementById('ComboBox3-option-2').getBoundingClientRect())");
    await driver[how](...point);
    const box = await waitForBox(driver, "the error box of a quantity that is no number");
    assert.ok(box.text.includes(BAD_QUANTITY), `the box says ${JSON.stringify(box.text)}`);
    rows.push(...await photograph(driver, ["messagebox-text"], "box"));

    const ratio = await driver.eval("devicePixelRatio");
    const problems = [];
    const seen = new Set();
    for (const [what, id, character, field, outside] of rows) {
        seen.add(character);
        const label = `${what} ${id} ${character}`;
        if (!outside) problems.push(`${label}: no ink in the reference`);
        else if (!field) problems.push(`${label}: no ink in the field (${outside.height} px outside)`);
        else if (field.height < outside.height - allowance(what, ratio)) problems.push(`${label}: ${field.height} px of ink in the field (rows ${field.first}-${field.last}), ${outside.height} px outside (${outside.first}-${outside.last})`);
    }
    for (const character of CHARACTERS) {
        if (!seen.has(character)) problems.push(`${character}: shown in no field`);
    }
    note(`${rows.length} rows at ${ratio}x${touch ? ", touch" : ""}`);
    assert.equal(problems.length, 0, `letters cut at ${ratio}x${touch ? " (touch)" : ""}:\n  ${problems.join("\n  ")}`);
}

const scenario = (name, options) => ({ name, lists: LISTS, timeoutMs: 240_000, ...options,
    run: (context) => lettersWhole(context, !!options.touch) });

// Three pixel ratios with a mouse in every engine (WebKitGTK's through GTK's scale), and on an
// iPad's touch screen in portrait in Chromium and Firefox (WebKitGTK emulates no touch).
const mouse = (ratio) => scenario(`letters_whole_${ratio}x`,
    { viewport: { width: 800, height: 900, deviceScaleFactor: ratio } });
const touch = (ratio) => scenario(`letters_whole_touch_${ratio}x`,
    { engines: ["chromium", "firefox"], touch: { width: 820, height: 1180, deviceScaleFactor: ratio } });
export const LETTER_SCENARIOS = [1, 2, 3].flatMap((ratio) => [mouse(ratio), touch(ratio)]);
