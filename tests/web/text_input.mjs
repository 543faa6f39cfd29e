// SPDX-License-Identifier: GPL-3.0-or-later
// What on-screen keyboards, dictation and handwriting send, in Chromium (CDP): a longer
// insertText, a replacement, a composition over text already in the box. Each expected text is
// worked out from the typing rules (src/platform/components/combo_rules.h) and written out with
// its working: a character typed replaces the highlighted part or goes in at the caret; the
// first entry that begins with that candidate (letter case aside) is selected and its rest is
// added highlighted; else the candidate is the text, caret after the character. Several
// characters sent at once are typed one by one, and a replacement is the field's own edit,
// which leaves no entry selected.

import assert from "node:assert/strict";

import { clickInto, expectShows, settle, start } from "./page.mjs";

const LISTS = { "enhet.txt": "kvinner\nmenn\n", "tidsenhet.txt": "år\nuke\n" };

const selection = (driver, name) =>
    driver.eval(`(e => [e.selectionStart, e.selectionEnd])(document.getElementById('${name}'))`);

// Blink's moving onto the word under the caret (SetCompositionFromExistingText, which Gboard's
// setComposingRegion and ChromeOS's keyboard use): compositionstart with no text and the caret
// left where it was, then compositionupdate with the word. No CDP method makes these, so they
// are dispatched as Blink dispatches them.
function moveOntoWord(driver, name, word) {
    return driver.eval(`(field => {
        field.dispatchEvent(new CompositionEvent("compositionstart", { data: "", bubbles: true }));
        field.dispatchEvent(new CompositionEvent("compositionupdate", { data: ${JSON.stringify(word)}, bubbles: true }));
        return true; })(document.getElementById('${name}'))`);
}

// Gboard on the word [from, to) under the caret: it moves onto the word, composes `composing`
// there and commits `committed`. Blink replaces the composition it has (CDP: a composition over
// that range); the compositionstart CDP adds for it, which Blink does not send for a
// composition it already has, is kept from the page.
async function composeOnWord(driver, word, [from, to], composing, committed) {
    await moveOntoWord(driver, "ComboBox2", word);
    await driver.eval(`(window.addEventListener("compositionstart",
        (event) => event.stopImmediatePropagation(), { capture: true, once: true }), true)`);
    await driver.cdp("Input.imeSetComposition", { text: composing, selectionStart: composing.length,
        selectionEnd: composing.length, replacementStart: from, replacementEnd: to });
    await driver.cdp("Input.insertText", { text: committed });
}

// Each case starts from the box emptied (Ctrl+A, Backspace) and `typed` on the keyboard, then
// presses `first`, inserts `insert` at once (CDP's insertText, as dictation and handwriting do)
// or does `act`.
const CASES = [
    {
        what: "dictation of kvi into the empty box",
        // k: "kvinner", "vinner" highlighted; v, i: the same entry, "nner" highlighted.
        typed: "",
        insert: "kvi",
        shows: "kvinner", selection: [3, 7],
    },
    {
        what: "handwriting of mx before enn",
        // "enn" typed begins no entry. Home; m: "menn" begins the entry menn, so the box shows
        // "menn", nothing highlighted, caret at 4; x: "mennx". Taken as one text, "mxenn" would
        // begin no entry and stay as it is.
        typed: "enn",
        first: "Home", insert: "mx",
        shows: "mennx", selection: [5, 5],
    },
    {
        what: "macOS's double space: \". \" over the first space",
        // "menn" completes at m and is whole at the last n; the space begins no entry. The
        // engine selects the space it replaces; ".": "menn."; " ": "menn. ".
        typed: "menn ",
        first: "Shift+ArrowLeft", insert: ". ",
        shows: "menn. ", selection: [6, 6],
    },
    {
        what: "a composition over the word under the caret (a replacement range)",
        // "menn og" typed. The composition takes "og" and commits "også": o over "og"
        // highlighted: "menn o"; g, s, å: "menn også".
        typed: "menn og",
        act: async (driver) => {
            await driver.cdp("Input.imeSetComposition", { text: "ogs", selectionStart: 3,
                selectionEnd: 3, replacementStart: 5, replacementEnd: 7 });
            await driver.cdp("Input.insertText", { text: "også" });
        },
        shows: "menn også", selection: [9, 9],
    },
    {
        what: "Gboard moving onto the word, then composing on it",
        // As above, with the composition begun while the caret was still after "og".
        typed: "menn og",
        act: (driver) => composeOnWord(driver, "og", [5, 7], "ogs", "også"),
        shows: "menn også", selection: [9, 9],
    },
    {
        what: "Gboard moving onto the word, then deleting in it",
        // The composition "og" becomes "o": o over "og" highlighted: "menn o".
        typed: "menn og",
        act: (driver) => composeOnWord(driver, "og", [5, 7], "o", "o"),
        shows: "menn o", selection: [6, 6],
    },
    {
        what: "Gboard moving onto the word and off it",
        // The composition ends as it began (Blink sends compositionend alone): nothing typed.
        typed: "menn og",
        act: async (driver) => {
            await moveOntoWord(driver, "ComboBox2", "og");
            await driver.eval(`(document.getElementById('ComboBox2').dispatchEvent(
                new CompositionEvent("compositionend", { data: "og", bubbles: true })), true)`);
        },
        shows: "menn og", selection: [7, 7],
    },
    {
        what: "the spelling menu's replacement of kvinenr",
        // k: "kvinner"; v, i, n: the same entry; e: "kvine" begins no entry, so "kvine"; n, r:
        // "kvinenr". The word replaced by "kvinner" is the field's own edit: no entry selected.
        // No CDP method sends insertReplacementText, so its events go as Blink sends them
        // (SpellChecker's replacement): the word selected, beforeinput, the edit, input.
        typed: "kvinenr",
        act: (driver) => driver.eval(`(field => {
            field.setSelectionRange(0, field.value.length);
            const init = { inputType: "insertReplacementText", data: "kvinner", bubbles: true };
            if (field.dispatchEvent(new InputEvent("beforeinput", { ...init, cancelable: true }))) {
                field.setRangeText("kvinner", 0, field.value.length, "end");
                field.dispatchEvent(new InputEvent("input", init));
            }
            return true; })(document.getElementById('ComboBox2'))`),
        shows: "kvinner", selection: [7, 7],
        // No entry is selected, so Down picks the first entry rather than the one after it.
        then: { key: "ArrowDown", shows: "kvinner", selection: [0, 7] },
    },
];

export const TEXT_INPUT_SCENARIOS = [
    {
        name: "dictation_handwriting_and_on_screen_keyboards",
        engines: ["chromium"],
        lists: LISTS,
        async run({ driver, server }) {
            await start(driver, server);
            const problems = [];
            const attributes = await driver.eval(`[...document.querySelectorAll('#form input, #form textarea')]
                .map((e) => [e.id, e.getAttribute('writingsuggestions'), e.getAttribute('spellcheck')])`);
            for (const [id, suggestions, spellcheck] of attributes) {
                if (suggestions !== "false" || spellcheck !== "false") {
                    problems.push(`${id} has writingsuggestions=${suggestions} spellcheck=${spellcheck}`);
                }
            }
            for (const item of CASES) {
                await clickInto(driver, "ComboBox2");
                await driver.press("Ctrl+A");
                await driver.press("Backspace");
                if (item.typed) await driver.type(item.typed);
                if (item.first) await driver.press(item.first);
                if (item.insert) await driver.cdp("Input.insertText", { text: item.insert });
                if (item.act) await item.act(driver);
                await settle(driver);
                for (const step of [item, ...(item.then ? [item.then] : [])]) {
                    if (step.key) await driver.press(step.key);
                    const what = item.what + (step.key ? `, then ${step.key}` : "");
                    try {
                        await expectShows(driver, { ComboBox2: step.shows,
                            Edit1: `, hvor mange ${step.shows} gjerning` }, what, 2_000);
                        const shown = await selection(driver, "ComboBox2");
                        if (JSON.stringify(shown) !== JSON.stringify(step.selection)) {
                            problems.push(`${what}: highlighted ${shown}, expected ${step.selection}`);
                        }
                    } catch (error) {
                        problems.push(error.message);
                        break;
                    }
                }
            }
            assert.deepEqual(problems, [], problems.join("\n"));
        },
    },
];
