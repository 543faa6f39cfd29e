// SPDX-License-Identifier: GPL-3.0-or-later
// A box's typing on the page's side (controls_web.cpp): its field's input, its compositions
// and its keys, each reported to C++ as one typed call, where the rules of the box's typing
// (combo_rules.h) and of its list's keys and wheel (list_rules.h) decide; and what C++ does to
// the field's text and selection. What is decided where: src/platform/BACKENDS.md, "The web
// backend".
mergeInto(LibraryManager.library, {
    // The DOM's names of the keys the list's rules know (ListRules::TListKey, each by its name
    // there); checked against KvSeam as the program's script starts (kvCheckListKeys).
    $kvListKeys: {
        ArrowUp: "Up", ArrowDown: "Down", PageUp: "PageUp", PageDown: "PageDown", Home: "Home",
        End: "End", Enter: "Return", Escape: "Escape", Tab: "Tab", F4: "F4",
        Backspace: "Backspace",
    },

    // Every key of the rules named in kvListKeys, and nothing else: a name misspelt would reach
    // C++ as Other without a word. Thrown as the program's script starts, so that the page does
    // not start and every test fails.
    $kvCheckListKeys__deps: ["$kvListKeys", "$KvSeam"],
    $kvCheckListKeys__postset: "kvCheckListKeys();",
    $kvCheckListKeys: function () {
        var named = Object.values(kvListKeys).sort().join();
        var keys = Object.keys(KvSeam.ListKey).filter(function (key) {
            return key !== "Other";
        }).sort().join();
        if (named !== keys) {
            throw new Error("kvListKeys: " + named + ", TListKey: " + keys);
        }
    },

    // The field's own edit (a paste, an undo, a key the rules let through), once it is done.
    $kvComboEdited: function (control, event) {
        if (!control.quiet && !control.composing && !event.isComposing) {
            _kv_combo_edited(control.peer);
        }
    },

    // The field as it is, for a composition to be put back to.
    $kvFieldState: function (field) {
        return {
            value: field.value, start: field.selectionStart, end: field.selectionEnd,
            direction: field.selectionDirection,
        };
    },

    // A composition's edits are put back once it has ended and its text fed to the rules, which
    // decide what it completes to. The text it replaces is the one its first edit replaced, not
    // the selection when it began: an on-screen keyboard (Gboard, ChromeOS's) that moves onto
    // the word under the caret starts a composition over that word with the caret still after
    // it, and the word must not go in twice.
    $kvStartComposition__deps: ["$kvEndComposition", "$kvFieldState"],
    $kvStartComposition: function (control) {
        kvEndComposition(control);
        control.composing = Object.assign(kvFieldState(control.field),
            { ended: false, edited: false, text: "" });
    },

    // The composition's end, whose last input Safari reports after compositionend: it goes to
    // the rules a task later, unless a key or an edit has ended it before.
    $kvCompositionEnded__deps: ["$kvEndComposition"],
    $kvCompositionEnded: function (control, event) {
        var composition = control.composing;
        if (!composition) {
            return;
        }
        composition.ended = true;
        composition.text = event.data || "";
        setTimeout(function () {
            if (control.composing === composition) {
                kvEndComposition(control);
            }
        }, 0);
    },

    // What the composition did goes to the rules (ComboRules::CompositionEnd), with the field
    // as its first edit found it, which they put back when they type its text.
    $kvEndComposition__deps: ["$KvText"],
    $kvEndComposition: function (control) {
        var composition = control.composing;
        if (!composition || !composition.ended) {
            return;
        }
        control.composing = null;
        var backward = composition.direction === "backward";
        KvText.withText(composition.value, function (value, valueLength) {
            KvText.withText(composition.text, function (text, length) {
                _kv_combo_composition_end(control.peer, composition.edited ? 1 : 0, value,
                    valueLength, backward ? composition.end : composition.start,
                    backward ? composition.start : composition.end, text, length);
            });
        });
    },

    $kvBeforeInput__deps: ["$KvSeam", "$KvText", "$kvFieldState", "$kvEndComposition"],
    $kvBeforeInput: function (control, event) {
        if (control.quiet) {
            return;
        }
        var type = event.inputType;
        var composing = event.isComposing || /Composition/.test(type);
        var composition = control.composing;
        if (composition) {
            // The first of a composition's own edits shows what it replaces (the engine has
            // selected it).
            if (composing && !composition.edited) {
                Object.assign(composition, kvFieldState(control.field), { edited: true });
            }
            if (!composition.ended || composing) {
                return;
            }
            kvEndComposition(control);
        }
        if (composing) {
            return;
        }
        var inputs = KvSeam.InputType;
        var kind = type === "insertText" && event.data ? inputs.InsertText :
            type === "deleteContentBackward" ? inputs.DeleteBackward : inputs.Other;
        if (kind === inputs.Other) {
            return; // the field's own edit, reported by its input event
        }
        var text = kind === inputs.InsertText ? event.data : "";
        if (KvText.withText(text, function (pointer, length) {
            return _kv_combo_before_input(control.peer, kind, pointer, length);
        })) {
            event.preventDefault();
        }
    },

    // What the rules answered (TListAnswer), done to the event.
    $kvAnswer__deps: ["$KvSeam"],
    $kvAnswer: function (event, answer) {
        if (answer & KvSeam.ListAnswer.Taken) {
            event.preventDefault();
        }
        if (answer & KvSeam.ListAnswer.Contained) {
            event.stopPropagation();
        }
    },

    $kvKeyDown__deps: ["$KvSeam", "$kvListKeys", "$kvCheckListKeys", "$kvEndComposition",
                       "$kvAnswer", "$kvVisibleRows"],
    $kvKeyDown: function (control, event) {
        if (event.isComposing || event.keyCode === 229) {
            return;
        }
        kvEndComposition(control);
        if (!Object.prototype.hasOwnProperty.call(kvListKeys, event.key)) {
            return; // the field's
        }
        var name = kvListKeys[event.key];
        var field = control.field;
        if (name === "Backspace" && (field.selectionStart || field.selectionEnd)) {
            // The field's beforeinput brings it. With nothing before the caret WebKit sends
            // none, yet Backspace still leaves the box with no entry selected and fires.
            return;
        }
        var held = KvSeam.ListModifier;
        var modifiers = (event.shiftKey ? held.ShiftHeld : 0) |
            (event.ctrlKey || event.metaKey ? held.CtrlHeld : 0) |
            (event.altKey ? held.AltHeld : 0);
        kvAnswer(event, _kv_combo_key(control.peer, KvSeam.ListKey[name], modifiers,
            control.open ? 1 : 0, control.listRow, kvVisibleRows(control)));
    },

    // The wheel over the box; over its open list's rows the list scrolls itself.
    $kvWheel__deps: ["$kvAnswer"],
    $kvWheel: function (control, event) {
        if (control.list.contains(event.target) || control.field.disabled) {
            return;
        }
        kvAnswer(event, _kv_combo_wheel(control.peer, event.deltaY,
            event.deltaMode === 0 ? 1 : 0, control.open ? 1 : 0));
    },

    kv_combo_selection__deps: ["$kvControl"],
    kv_combo_selection: function (handle, out) {
        var field = kvControl(handle).field;
        HEAP32[out >> 2] = field.selectionStart;
        HEAP32[(out >> 2) + 1] = field.selectionEnd;
        HEAP32[(out >> 2) + 2] = field.selectionDirection === "backward" ? 1 : 0;
    },

    kv_combo_show_field__deps: ["$kvControl", "$KvText"],
    kv_combo_show_field: function (handle, pointer, length, anchor, caret) {
        var control = kvControl(handle);
        var field = control.field;
        var text = KvText.read(pointer, length);
        control.quiet = true;
        if (field.value !== text) {
            field.value = text;
        }
        field.setSelectionRange(Math.min(anchor, caret), Math.max(anchor, caret),
            caret < anchor ? "backward" : "forward");
        control.quiet = false;
    },

    // Deletes Start..End as the field's own edit when it has the focus, so that its undo
    // history keeps it; else, or where the engine will not, by setting the value.
    kv_combo_delete__deps: ["$kvControl"],
    kv_combo_delete: function (handle, start, end) {
        var control = kvControl(handle);
        var field = control.field;
        var value = field.value;
        var expected = value.slice(0, start) + value.slice(end);
        control.quiet = true;
        var done = false;
        if (document.activeElement === field) {
            field.setSelectionRange(start, end);
            try {
                done = document.execCommand("delete", false) && field.value === expected;
            } catch (e) {
                done = false;
            }
        }
        if (!done) {
            field.value = expected;
        }
        field.setSelectionRange(start, start);
        control.quiet = false;
    },
});
