// SPDX-License-Identifier: GPL-3.0-or-later
// The web backend's form and controls on the page's side (forms_web.cpp, controls_web.cpp):
// the elements PAGE.md describes, and the listeners that hand the user's input to C++.
//
// Here: the elements; whether a box's list is open, its highlighted row and the rows it shows
// (drawn only while in view); the mapping of each DOM event to one typed call (KvSeam's names,
// web_seam.h). In C++: the current row, and every rule of the boxes, their typing
// (combo_rules.h) and their lists' keys, wheel and clicks (list_rules.h): the page only says
// what the user did and shows what it is told.
//
// Every change the program makes to an element is made with the control's `quiet` set, so that
// whatever the element reports of it is never taken for the user's.
mergeInto(LibraryManager.library, {
    $KvPage__deps: ["malloc", "free", "$KvText", "$KvSeam"],
    $KvPage__postset: "KvPage.checkKeys();",
    $KvPage: {
        forms: {},
        controls: {},
        next: 1,
        // The control whose list is open, or null.
        openList: null,
        // The page-wide listeners are there (watchResize, watchOutsidePresses).
        watching: false,
        watchingPresses: false,
        // The pointer for which the page lays the controls out for fingers, as kvotarium.css
        // does: there the places the program sets give way to the stylesheet's flow.
        coarse: "(pointer: coarse)",
        // Taller lists are drawn on a scroll range of this height, scaled, since every engine
        // has a limit on an element's height (Firefox's is near 17.9 million pixels).
        maxScrollHeight: 8000000,

        element: function (tag, attributes) {
            var element = document.createElement(tag);
            for (var name in attributes) {
                element.setAttribute(name, attributes[name]);
            }
            return element;
        },

        // --- The form ---

        touchLayout: function () {
            return matchMedia(KvPage.coarse).matches;
        },

        // With a fine pointer the window keeps its size, scaled down as a whole where the
        // viewport is narrower; the touch layout fills the width by itself.
        fit: function (form) {
            var element = form.element;
            if (!form.width || element.hidden) {
                return;
            }
            var scale = 1;
            if (!KvPage.touchLayout()) {
                // The root's client width, not innerWidth: a mobile browser widens innerWidth
                // to content wider than its screen, and the window would then never shrink.
                var margin = parseFloat(getComputedStyle(element).marginLeft) || 0;
                var available = document.documentElement.clientWidth - 2 * margin;
                scale = Math.min(1, available / form.width);
            }
            element.style.transform = scale < 1 ? "scale(" + scale + ")" : "";
            // A transform leaves the layout box as it was: what follows the window (the page's
            // bar) comes up by what the scaling took off its height.
            element.style.marginBottom = scale < 1 ?
                margin - element.offsetHeight * (1 - scale) + "px" : "";
        },

        refit: function () {
            for (var handle in KvPage.forms) {
                KvPage.fit(KvPage.forms[handle]);
            }
        },

        // A resize (a turned screen too) refits the window and places an open list anew; a
        // change of the pointer's kind changes the whole layout, and closes the list.
        watchResize: function () {
            if (KvPage.watching) {
                return;
            }
            KvPage.watching = true;
            window.addEventListener("resize", function () {
                KvPage.refit();
                var open = KvPage.openList;
                if (open) {
                    KvPage.layout(open);
                    KvPage.render(open);
                }
            });
            matchMedia(KvPage.coarse).addEventListener("change", function () {
                if (KvPage.openList) {
                    KvPage.dismiss(KvPage.openList, KvSeam.ListDismissal.PointerKindChanged);
                }
                KvPage.refit();
            });
        },

        // A press anywhere outside the open list's box closes it without a pick.
        watchOutsidePresses: function () {
            if (KvPage.watchingPresses) {
                return;
            }
            KvPage.watchingPresses = true;
            document.addEventListener("pointerdown", function (event) {
                var open = KvPage.openList;
                if (open && !open.root.contains(event.target)) {
                    KvPage.dismiss(open, KvSeam.ListDismissal.PressOutside);
                }
            }, true);
        },

        focusable: function (control) {
            return control && !control.field.disabled && !control.root.hidden;
        },

        // --- The controls ---

        // The ids follow the component's name, and until it has one a provisional name made
        // from the handle, so the ARIA links hold from the start.
        applyIds: function (control) {
            var name = control.name || "control-" + control.handle;
            control.field.id = name;
            if (control.root !== control.field) {
                control.root.id = name + "-box";
            }
            if (control.kind === KvSeam.ControlKind.ComboBox) {
                control.arrow.id = name + "-arrow";
                control.list.id = name + "-list";
                control.field.setAttribute("aria-controls", control.list.id);
                control.rows.forEach(function (option, index) {
                    option.id = name + "-option-" + index;
                });
            }
            if (control.description) {
                control.description.id = name + "-description";
                control.field.setAttribute("aria-describedby", control.description.id);
            }
        },

        makeCombo: function (control, dropDownCount) {
            var root = KvPage.element("div", { "class": "combo" });
            var field = KvPage.element("input", {
                "type": "text", "role": "combobox", "aria-autocomplete": "none",
                "aria-expanded": "false", "autocomplete": "off", "autocapitalize": "off",
                "autocorrect": "off", "spellcheck": "false", "writingsuggestions": "false",
            });
            var arrow = KvPage.element("div", { "class": "arrow", "aria-hidden": "true" });
            // Out of tab order: an engine may otherwise make a scrolling element a stop of Tab.
            var list = KvPage.element("div", { "class": "list", "role": "listbox", "tabindex": "-1" });
            list.hidden = true;
            var spacer = KvPage.element("div", { "class": "spacer", "aria-hidden": "true" });
            list.appendChild(spacer);
            root.appendChild(field);
            root.appendChild(arrow);
            root.appendChild(list);
            control.root = root;
            control.field = field;
            control.arrow = arrow;
            control.list = list;
            control.spacer = spacer;
            control.dropDownCount = dropDownCount;
            control.rows = new Map();
            control.listRow = -1;
            control.count = 0;
            control.rowHeight = 0;
            control.open = false;
            control.composing = null;

            field.addEventListener("beforeinput", function (event) {
                KvPage.beforeInput(control, event);
            });
            field.addEventListener("input", function (event) {
                if (control.quiet || control.composing || event.isComposing) {
                    return;
                }
                _kv_combo_edited(control.peer);
            });
            field.addEventListener("compositionstart", function () {
                KvPage.startComposition(control);
            });
            field.addEventListener("compositionend", function (event) {
                var composition = control.composing;
                if (!composition) {
                    return;
                }
                composition.ended = true;
                composition.text = event.data || "";
                // Safari reports the composition's last input after compositionend.
                setTimeout(function () {
                    if (control.composing === composition) {
                        KvPage.endComposition(control);
                    }
                }, 0);
            });
            field.addEventListener("keydown", function (event) {
                KvPage.keyDown(control, event);
            });
            // The listbox holds the focus of a list opened by a tap (so that no on-screen keyboard
            // comes up, and a hardware keyboard still works the list); going between the two
            // keeps it open.
            var blur = function (event) {
                if (!control.quiet) {
                    KvPage.dismiss(control, root.contains(event.relatedTarget) ?
                        KvSeam.ListDismissal.FocusWithin : KvSeam.ListDismissal.FocusLeft);
                }
            };
            field.addEventListener("blur", blur);
            list.addEventListener("blur", blur);
            list.addEventListener("keydown", function (event) {
                KvPage.keyDown(control, event);
            });
            arrow.addEventListener("pointerdown", function (event) {
                if (event.button !== 0 || field.disabled) {
                    return;
                }
                event.preventDefault();
                if (event.pointerType !== "touch") {
                    field.focus();
                }
                KvPage.listEvent(control, KvSeam.ListEvent.Arrow, 0);
                if (control.open && document.activeElement !== field) {
                    list.focus({ preventScroll: true });
                }
            });
            // The focus stays in the field while the arrow or the list is clicked.
            arrow.addEventListener("mousedown", function (event) {
                event.preventDefault();
            });
            list.addEventListener("mousedown", function (event) {
                event.preventDefault();
            });
            list.addEventListener("click", function (event) {
                var row = KvPage.rowAt(list, event);
                if (row >= 0) {
                    KvPage.listEvent(control, KvSeam.ListEvent.Click, row);
                }
            });
            list.addEventListener("pointermove", function (event) {
                var row = KvPage.rowAt(list, event);
                if (event.pointerType === "mouse" && row >= 0) {
                    KvPage.listEvent(control, KvSeam.ListEvent.Hover, row);
                }
            });
            list.addEventListener("scroll", function () {
                KvPage.render(control);
            });
            root.addEventListener("wheel", function (event) {
                KvPage.wheel(control, event);
            }, { passive: false });
        },

        // The row of the option the event is on, or -1.
        rowAt: function (list, event) {
            var option = event.target.closest("[role=option]");
            return option && list.contains(option) ? Number(option.dataset.index) : -1;
        },

        // What happened to the box's list, for the list's rules to judge, with the list as
        // the page shows it (TListEvent, kv_combo_list_event).
        listEvent: function (control, event, arg) {
            _kv_combo_list_event(control.peer, event, arg, control.open ? 1 : 0, control.listRow,
                KvPage.visibleRows(control));
        },

        // Something that may close the box's list (ListRules::Dismiss).
        dismiss: function (control, cause) {
            KvPage.listEvent(control, KvSeam.ListEvent.Dismiss, cause);
        },

        // --- A box's input ---

        // A composition's edits are put back once it has ended and its text fed to the rules,
        // which decide what it completes to. The text it replaces is the one its first edit
        // replaced, not the selection when it began: an on-screen keyboard (Gboard, ChromeOS's)
        // that moves onto the word under the caret starts a composition over that word with
        // the caret still after it, and the word must not go in twice.
        startComposition: function (control) {
            KvPage.endComposition(control);
            var field = control.field;
            control.composing = {
                value: field.value, start: field.selectionStart, end: field.selectionEnd,
                direction: field.selectionDirection, ended: false, edited: false, text: "",
            };
        },

        // Before each of a composition's own edits: the first one shows what it replaces (the
        // engine has selected it).
        composingEdit: function (control) {
            var composition = control.composing;
            if (composition.edited) {
                return;
            }
            var field = control.field;
            composition.edited = true;
            composition.value = field.value;
            composition.start = field.selectionStart;
            composition.end = field.selectionEnd;
            composition.direction = field.selectionDirection;
        },

        // What the composition did goes to the rules (ComboRules::CompositionEnd), with the
        // field as it was, which they put back when they type its text.
        endComposition: function (control) {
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

        beforeInput: function (control, event) {
            if (control.quiet) {
                return;
            }
            var type = event.inputType;
            var composing = event.isComposing || /Composition/.test(type);
            if (control.composing) {
                if (composing) {
                    KvPage.composingEdit(control);
                }
                if (!control.composing.ended || composing) {
                    return;
                }
                KvPage.endComposition(control);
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
            var cancel = KvText.withText(text, function (pointer, length) {
                return _kv_combo_before_input(control.peer, kind, pointer, length);
            });
            if (cancel) {
                event.preventDefault();
            }
        },

        // The DOM's names of the keys the list's rules know (ListRules::TListKey, each by
        // its name there); checked against KvSeam as the program starts (below).
        listKeys: {
            ArrowUp: "Up", ArrowDown: "Down", PageUp: "PageUp", PageDown: "PageDown",
            Home: "Home", End: "End", Enter: "Return", Escape: "Escape", Tab: "Tab", F4: "F4",
            Backspace: "Backspace",
        },

        // Every key of the rules named here, and nothing else: a name misspelt would reach
        // C++ as Other without a word. Thrown as the program's script starts, so that the page
        // does not start and every test fails.
        checkKeys: function () {
            var named = Object.values(KvPage.listKeys).sort().join();
            var keys = Object.keys(KvSeam.ListKey).filter(function (key) {
                return key !== "Other";
            }).sort().join();
            if (named !== keys) {
                throw new Error("KvPage.listKeys names " + named + ", not TListKey's " + keys);
            }
        },

        // What the rules answered, done to the event.
        answer: function (event, answer) {
            if (answer & KvSeam.ListAnswer.Taken) {
                event.preventDefault();
            }
            if (answer & KvSeam.ListAnswer.Contained) {
                event.stopPropagation();
            }
        },

        keyDown: function (control, event) {
            if (event.isComposing || event.keyCode === 229) {
                return;
            }
            KvPage.endComposition(control);
            var field = control.field;
            if (!Object.prototype.hasOwnProperty.call(KvPage.listKeys, event.key)) {
                return; // the field's
            }
            var name = KvPage.listKeys[event.key];
            if (name === "Backspace" && (field.selectionStart || field.selectionEnd)) {
                // The field's beforeinput brings it. With nothing before the caret WebKit sends
                // none, yet Backspace still leaves the box with no entry selected and fires.
                return;
            }
            var held = KvSeam.ListModifier;
            var modifiers = (event.shiftKey ? held.ShiftHeld : 0) |
                (event.ctrlKey || event.metaKey ? held.CtrlHeld : 0) |
                (event.altKey ? held.AltHeld : 0);
            KvPage.answer(event, _kv_combo_key(control.peer, KvSeam.ListKey[name], modifiers,
                control.open ? 1 : 0, control.listRow, KvPage.visibleRows(control)));
        },

        // The wheel over the box; over its open list's rows the list scrolls itself.
        wheel: function (control, event) {
            if (control.list.contains(event.target) || control.field.disabled) {
                return;
            }
            KvPage.answer(event, _kv_combo_wheel(control.peer, event.deltaY,
                event.deltaMode === 0 ? 1 : 0, control.open ? 1 : 0));
        },

        // --- A box's list ---

        wantedRows: function (control) {
            return Math.max(1, Math.min(control.dropDownCount, control.count));
        },

        // The rows the open list really shows, which Page Up and Page Down go by.
        visibleRows: function (control) {
            return control.shownRows || KvPage.wantedRows(control);
        },

        // On a touch screen the list stays within the visible part of the screen: below the
        // box, shorter where there is no room for all its rows, or upward where there is more
        // room above. With a mouse it drops down below, as on the desktop.
        place: function (control) {
            var rows = KvPage.wantedRows(control);
            var upward = false;
            if (KvPage.touchLayout()) {
                var box = control.root.getBoundingClientRect();
                var view = window.visualViewport;
                var top = view ? view.offsetTop : 0;
                var bottom = top + (view ? view.height : window.innerHeight);
                // The list's two borders take a pixel each.
                var room = function (space) {
                    return Math.max(1, Math.floor((space - 2) / control.rowHeight));
                };
                var below = room(bottom - box.bottom);
                var above = room(box.top - top);
                upward = below < rows && above > below;
                rows = Math.min(rows, upward ? above : below);
            }
            control.shownRows = rows;
            control.list.classList.toggle("upward", upward);
            control.list.style.height = rows * control.rowHeight + "px";
        },

        scaled: function (control) {
            return control.count * control.rowHeight > KvPage.maxScrollHeight;
        },

        // How far the list scrolls for a row: a row's height, or on a scaled range the range's
        // pixels shared among the rows that scroll past; 0 when nothing scrolls.
        pixelsPerRow: function (control) {
            if (!KvPage.scaled(control)) {
                return control.rowHeight;
            }
            var view = control.list.clientHeight;
            var range = KvPage.maxScrollHeight - view;
            var rows = control.count - view / control.rowHeight;
            return range > 0 && rows > 0 ? range / rows : 0;
        },

        // The row (fractional) at the top of the view when the list is scrolled to Top.
        firstRowAt: function (control, top) {
            var pixels = KvPage.pixelsPerRow(control);
            return pixels ? top / pixels : 0;
        },

        topFor: function (control, first) {
            return first * KvPage.pixelsPerRow(control);
        },

        measure: function (control) {
            var probe = KvPage.element("div", { "role": "option", "aria-hidden": "true" });
            probe.textContent = "Xg";
            control.list.appendChild(probe);
            control.rowHeight = probe.offsetHeight || 13;
            probe.remove();
        },

        layout: function (control) {
            control.count = _kv_combo_count(control.peer);
            KvPage.place(control);
            control.spacer.style.height =
                Math.min(control.count * control.rowHeight, KvPage.maxScrollHeight) + "px";
        },

        option: function (control, index) {
            var option = KvPage.element("div", { "role": "option" });
            option.dataset.index = String(index);
            option.id = control.field.id + "-option-" + index;
            var out = _malloc(4);
            var pointer = _kv_combo_entry(control.peer, index, out);
            var units = HEAP32[out >> 2];
            _free(out);
            // Never markup: an entry is shown as the letters it holds.
            option.textContent = KvText.read(pointer, units);
            option.setAttribute("aria-posinset", String(index + 1));
            return option;
        },

        // Draws the rows in view, and only those.
        render: function (control) {
            if (!control.open) {
                return;
            }
            var list = control.list;
            var top = list.scrollTop;
            var first = KvPage.firstRowAt(control, top);
            var view = list.clientHeight / control.rowHeight;
            var from = Math.max(0, Math.floor(first));
            var to = Math.min(control.count, Math.ceil(first + view) + 1);
            control.rows.forEach(function (option, index) {
                if (index < from || index >= to) {
                    option.remove();
                    control.rows.delete(index);
                }
            });
            var next = null;
            for (var index = to - 1; index >= from; index--) {
                var option = control.rows.get(index);
                if (!option) {
                    option = KvPage.option(control, index);
                    list.insertBefore(option, next);
                    control.rows.set(index, option);
                }
                option.style.top = top + (index - first) * control.rowHeight + "px";
                option.setAttribute("aria-selected", index === control.listRow ? "true" : "false");
                // Set on every draw: the list may have grown since the row was made.
                option.setAttribute("aria-setsize", String(control.count));
                next = option;
            }
            KvPage.activeDescendant(control);
        },

        // Does now what waits for the end of the current task: the layout of an open list that
        // has grown. The window tests, which dispatch every event from inside one long task,
        // call it where the browser would have run its microtasks.
        settle: function () {
            for (var handle in KvPage.controls) {
                var control = KvPage.controls[handle];
                if (control.layoutPending) {
                    control.layoutPending = false;
                    if (control.open) {
                        KvPage.layout(control);
                        KvPage.render(control);
                    }
                }
            }
        },

        // Written only when it changes: the list draws at every scroll.
        activeDescendant: function (control) {
            var option = control.open && control.rows.get(control.listRow);
            var id = option && option.id ? option.id : null;
            [control.field, control.list].forEach(function (element) {
                if (element.getAttribute("aria-activedescendant") === id) {
                    return;
                }
                if (id) {
                    element.setAttribute("aria-activedescendant", id);
                } else {
                    element.removeAttribute("aria-activedescendant");
                }
            });
        },

        scrollTo: function (control, row) {
            var list = control.list;
            var first = KvPage.firstRowAt(control, list.scrollTop);
            var view = list.clientHeight / control.rowHeight;
            var wanted = first;
            if (row < first) {
                wanted = row;
            } else if (row + 1 > first + view) {
                wanted = row + 1 - view;
            }
            if (wanted !== first) {
                list.scrollTop = KvPage.topFor(control, wanted);
            }
        },

        setListRow: function (control, row, scroll) {
            control.listRow = row;
            if (!control.open) {
                return;
            }
            if (scroll && row >= 0) {
                KvPage.scrollTo(control, row);
            }
            KvPage.render(control);
        },

        // Opens the list with Row (-1: none) its row.
        open: function (control, row) {
            if (control.open || control.field.disabled) {
                return;
            }
            if (KvPage.openList) {
                KvPage.dismiss(KvPage.openList, KvSeam.ListDismissal.OtherListOpened);
            }
            control.open = true;
            KvPage.openList = control;
            control.list.hidden = false;
            KvPage.measure(control);
            KvPage.layout(control);
            control.list.scrollTop = 0;
            control.listRow = row;
            if (control.listRow >= 0) {
                KvPage.scrollTo(control, control.listRow);
            }
            control.field.setAttribute("aria-expanded", "true");
            KvPage.render(control);
        },

        close: function (control) {
            if (!control.open) {
                return;
            }
            control.open = false;
            if (KvPage.openList === control) {
                KvPage.openList = null;
            }
            if (document.activeElement === control.list) {
                control.list.blur();
            }
            control.shownRows = 0;
            control.list.hidden = true;
            control.rows.forEach(function (option) {
                option.remove();
            });
            control.rows.clear();
            control.field.setAttribute("aria-expanded", "false");
            KvPage.activeDescendant(control);
        },

        // An edit or the memo: the field in a box of its own, beside a copy of its text
        // (hidden from assistive technology), which the touch layout wraps to give the box
        // the height of the whole text.
        makeField: function (control, field) {
            var root = KvPage.element("div", { "class": "edit" });
            var shown = KvPage.element("div", { "class": "shown", "aria-hidden": "true" });
            root.appendChild(field);
            root.appendChild(shown);
            control.root = root;
            control.field = field;
            control.shown = shown;
            field.addEventListener("input", function () {
                KvPage.showText(control);
            });
        },

        showText: function (control) {
            if (control.shown) {
                // A last line break still makes a line, as in the field.
                var memo = control.kind === KvSeam.ControlKind.Memo;
                control.shown.textContent = control.field.value + (memo ? " " : "");
            }
        },
    },

    kv_form_create__deps: ["$KvPage"],
    kv_form_create: function () {
        var element = document.getElementById("form");
        var taken = false;
        for (var handle in KvPage.forms) {
            taken = taken || KvPage.forms[handle].element === element;
        }
        if (!element || taken) {
            element = document.createElement("div");
            element.id = taken ? "form-" + KvPage.next : "form";
            (document.querySelector("main") || document.body).appendChild(element);
        }
        element.hidden = true;
        var form = { element: element, width: 0 };
        var formHandle = KvPage.next++;
        KvPage.forms[formHandle] = form;
        KvPage.watchResize();
        KvPage.watchOutsidePresses();
        return formHandle;
    },

    kv_form_destroy__deps: ["$KvPage"],
    kv_form_destroy: function (handle) {
        var form = KvPage.forms[handle];
        form.element.hidden = true;
        delete KvPage.forms[handle];
    },

    kv_form_caption__deps: ["$KvPage"],
    kv_form_caption: function (pointer, length) {
        document.title = KvText.read(pointer, length);
    },

    kv_form_size__deps: ["$KvPage"],
    kv_form_size: function (handle, width, height) {
        var form = KvPage.forms[handle];
        form.width = width;
        form.element.style.width = width + "px";
        form.element.style.height = height + "px";
        KvPage.fit(form);
    },

    kv_form_font__deps: ["$KvPage"],
    kv_form_font: function (handle, pointer, length, pixels) {
        var element = KvPage.forms[handle].element;
        element.style.fontFamily = '"' + KvText.read(pointer, length).replace(/["\\]/g, "") + '"';
        element.style.fontSize = pixels + "px";
    },

    kv_form_show__deps: ["$KvPage", "$kvShell"],
    kv_form_show: function (handle, focusHandle) {
        var form = KvPage.forms[handle];
        form.element.hidden = false;
        KvPage.fit(form);
        var target = KvPage.controls[focusHandle];
        if (!KvPage.focusable(target)) {
            target = null;
            for (var control of form.element.querySelectorAll("input, textarea, button")) {
                if (!control.disabled && !control.hidden && !control.closest("[hidden]")) {
                    target = { field: control };
                    break;
                }
            }
        }
        if (target) {
            target.field.focus();
            if (target.field.tagName === "INPUT") {
                target.field.select();
            }
        }
        // For the page (boot.js): the window is ready, the moment bench/web/measure.mjs
        // measures to.
        kvShell.tellPage("ready");
    },

    kv_form_showing__deps: ["$KvPage"],
    kv_form_showing: function (handle) {
        var form = KvPage.forms[handle];
        return form && !form.element.hidden ? 1 : 0;
    },

    kv_control_create__deps: ["$KvPage"],
    kv_control_create: function (formHandle, kind, peer, dropDownCount) {
        var control = { kind: kind, peer: peer, name: "", quiet: false, description: null };
        if (kind === KvSeam.ControlKind.ComboBox) {
            KvPage.makeCombo(control, dropDownCount);
        } else if (kind === KvSeam.ControlKind.Edit) {
            KvPage.makeField(control, KvPage.element("input", {
                "type": "text", "autocomplete": "off", "spellcheck": "false",
                "writingsuggestions": "false",
            }));
        } else if (kind === KvSeam.ControlKind.Memo) {
            KvPage.makeField(control, KvPage.element("textarea", {
                "spellcheck": "false", "writingsuggestions": "false",
            }));
            control.field.addEventListener("input", function () {
                if (!control.quiet) {
                    _kv_memo_edited(control.peer);
                }
            });
        } else {
            control.field = KvPage.element("button", { "type": "button" });
            control.field.addEventListener("click", function () {
                if (!control.quiet) {
                    _kv_button_clicked(control.peer);
                }
            });
        }
        control.root = control.root || control.field;
        KvPage.forms[formHandle].element.appendChild(control.root);
        var handle = KvPage.next++;
        control.handle = handle;
        KvPage.controls[handle] = control;
        KvPage.applyIds(control);
        return handle;
    },

    kv_control_destroy__deps: ["$KvPage"],
    kv_control_destroy: function (handle) {
        var control = KvPage.controls[handle];
        // Its list went with the rules (TWebComboBox's destructor); its blur is no dismissal.
        control.quiet = true;
        control.root.remove();
        if (control.description) {
            control.description.remove();
        }
        delete KvPage.controls[handle];
    },

    kv_control_name__deps: ["$KvPage"],
    kv_control_name: function (handle, name) {
        var control = KvPage.controls[handle];
        control.name = UTF8ToString(name);
        KvPage.applyIds(control);
        if (control.kind === KvSeam.ControlKind.ComboBox) {
            KvPage.activeDescendant(control);
        }
    },

    kv_control_bounds__deps: ["$KvPage"],
    kv_control_bounds: function (handle, left, top, width, height) {
        var style = KvPage.controls[handle].root.style;
        style.left = left + "px";
        style.top = top + "px";
        style.width = width + "px";
        style.height = height + "px";
    },

    kv_control_enabled__deps: ["$KvPage"],
    kv_control_enabled: function (handle, enabled) {
        var control = KvPage.controls[handle];
        control.field.disabled = !enabled;
        if (control.kind === KvSeam.ControlKind.ComboBox) {
            control.root.classList.toggle("disabled", !enabled);
            if (!enabled) {
                KvPage.dismiss(control, KvSeam.ListDismissal.Disabled);
            }
        }
    },

    kv_control_visible__deps: ["$KvPage"],
    kv_control_visible: function (handle, visible) {
        var control = KvPage.controls[handle];
        control.root.hidden = !visible;
        if (!visible && control.kind === KvSeam.ControlKind.ComboBox) {
            KvPage.dismiss(control, KvSeam.ListDismissal.Hidden);
        }
    },

    kv_control_focus__deps: ["$KvPage"],
    kv_control_focus: function (handle) {
        KvPage.controls[handle].field.focus();
    },

    kv_control_focused__deps: ["$KvPage"],
    kv_control_focused: function (handle) {
        return document.activeElement === KvPage.controls[handle].field ? 1 : 0;
    },

    kv_control_color__deps: ["$KvPage"],
    kv_control_color: function (handle, buttonFace) {
        var classes = KvPage.controls[handle].root.classList;
        classes.toggle("btnface", !!buttonFace);
        classes.toggle("window", !buttonFace);
    },

    kv_control_accessible__deps: ["$KvPage"],
    kv_control_accessible: function (handle, name, nameLength, description, descriptionLength) {
        var control = KvPage.controls[handle];
        var label = KvText.read(name, nameLength);
        control.field.setAttribute("aria-label", label);
        if (control.kind === KvSeam.ControlKind.ComboBox) {
            control.list.setAttribute("aria-label", label);
        }
        if (!control.description) {
            control.description = KvPage.element("span", {});
            control.description.hidden = true;
            control.root.after(control.description);
        }
        control.description.textContent = KvText.read(description, descriptionLength);
        KvPage.applyIds(control);
    },

    kv_control_text__deps: ["$KvPage"],
    kv_control_text: function (handle, buffer, capacity) {
        var control = KvPage.controls[handle];
        var text = control.kind === KvSeam.ControlKind.Button ? control.field.textContent : control.field.value;
        if (control.kind === KvSeam.ControlKind.Memo) {
            text = text.replace(/\r?\n/g, "\r\n");
        }
        return KvText.write(text, buffer, capacity);
    },

    kv_control_set_text__deps: ["$KvPage", "$KvStatus"],
    kv_control_set_text: function (handle, pointer, length) {
        var control = KvPage.controls[handle];
        var text = KvText.read(pointer, length);
        control.quiet = true;
        if (control.kind === KvSeam.ControlKind.Button) {
            control.field.textContent = text;
        } else if (control.kind === KvSeam.ControlKind.Memo) {
            control.field.value = text.replace(/\r\n/g, "\n");
        } else {
            control.field.value = text;
            control.field.setSelectionRange(0, 0);
            control.field.scrollLeft = 0;
        }
        KvPage.showText(control);
        KvStatus.changed(control.field, text);
        control.quiet = false;
    },

    kv_combo_selection__deps: ["$KvPage"],
    kv_combo_selection: function (handle, out) {
        var field = KvPage.controls[handle].field;
        HEAP32[out >> 2] = field.selectionStart;
        HEAP32[(out >> 2) + 1] = field.selectionEnd;
        HEAP32[(out >> 2) + 2] = field.selectionDirection === "backward" ? 1 : 0;
    },

    kv_combo_show_field__deps: ["$KvPage"],
    kv_combo_show_field: function (handle, pointer, length, anchor, caret) {
        var control = KvPage.controls[handle];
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
    kv_combo_delete__deps: ["$KvPage"],
    kv_combo_delete: function (handle, start, end) {
        var control = KvPage.controls[handle];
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

    kv_combo_row__deps: ["$KvPage"],
    kv_combo_row: function (handle, row, scroll) {
        var control = KvPage.controls[handle];
        if (control.open) {
            KvPage.setListRow(control, row, !!scroll);
        }
    },

    kv_combo_open__deps: ["$KvPage"],
    kv_combo_open: function (handle, row) {
        KvPage.open(KvPage.controls[handle], row);
    },

    kv_combo_close__deps: ["$KvPage"],
    kv_combo_close: function (handle) {
        KvPage.close(KvPage.controls[handle]);
    },

    // A burst of appends to an open list is laid out once, when the task that appends ends.
    kv_combo_entries_added__deps: ["$KvPage"],
    kv_combo_entries_added: function (handle) {
        var control = KvPage.controls[handle];
        if (!control.open || control.layoutPending) {
            return;
        }
        control.layoutPending = true;
        queueMicrotask(function () {
            KvPage.settle();
        });
    },

    kv_combo_dismissal__deps: ["$KvPage"],
    kv_combo_dismissal: function (handle, cause) {
        KvPage.dismiss(KvPage.controls[handle], cause);
    },

    kv_lists_close_all__deps: ["$KvPage"],
    kv_lists_close_all: function () {
        if (KvPage.openList) {
            KvPage.dismiss(KvPage.openList, KvSeam.ListDismissal.MouseModeCancelled);
        }
    },
});
