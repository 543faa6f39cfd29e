// SPDX-License-Identifier: GPL-3.0-or-later
// The web window driver's page side (web_window_driver.cpp): the user's keys, clicks and wheel
// as DOM events on the page's real elements, dispatched from inside the test program.
//
// A dispatched event is untrusted: the browser runs no default action for it. So each step
// here does what the browser does for the trusted event, in its order, and performs the
// default action itself only when no listener cancelled the event: text goes into a field only
// after a beforeinput that nobody cancelled, Tab moves the focus only after a keydown that
// nobody cancelled, a mousedown that nobody cancelled moves the focus, a wheel that nobody
// cancelled scrolls. Where the engines differ, Chromium's order is followed.
//
// Each kvt_... function that acts returns 0 when the step was played, or a message (UTF-8, for
// the caller to free) that says why it could not be.
mergeInto(LibraryManager.library, {
    $KvDriver__deps: ["malloc", "$KvText"],
    $KvDriver: {
        // What a peek at a list (kvt_peek) found.
        peeked: { entries: [], row: -1 },

        message: function (text) {
            var size = lengthBytesUTF8(text) + 1;
            var pointer = _malloc(size);
            stringToUTF8(text, pointer, size);
            return pointer;
        },

        describe: function (element) {
            if (!element) {
                return "nothing";
            }
            return "<" + element.tagName.toLowerCase() + (element.id ? " id=" + element.id : "") +
                (element.className ? " class=" + element.className : "") + ">";
        },

        // --- Focus ---

        isTextField: function (element) {
            return !!element && (element.tagName === "TEXTAREA" ||
                element.tagName === "INPUT" && /^(text|search|url|tel|email|password)$/.test(element.type));
        },

        // Whether the element is rendered and may take the focus at all.
        focusable: function (element) {
            if (element.disabled || element.closest("[inert]")) {
                return false;
            }
            var tag = element.tagName;
            var natural = tag === "INPUT" && element.type !== "hidden" || tag === "TEXTAREA" ||
                tag === "BUTTON" || tag === "SELECT" || tag === "A" && element.hasAttribute("href");
            if (!natural && !element.hasAttribute("tabindex") && !element.isContentEditable) {
                return false;
            }
            return element.getClientRects().length > 0 &&
                getComputedStyle(element).visibility === "visible";
        },

        // The page's sequential focus navigation order: the elements with a positive tabindex
        // by their tabindex, then those with 0 (or a control's default) in document order.
        tabOrder: function () {
            var all = Array.prototype.filter.call(document.querySelectorAll("*"), function (element) {
                return element.tabIndex >= 0 && KvDriver.focusable(element);
            });
            var positive = all.filter(function (element) { return element.tabIndex > 0; });
            positive.sort(function (a, b) { return a.tabIndex - b.tabIndex; });
            return positive.concat(all.filter(function (element) { return element.tabIndex === 0; }));
        },

        // Tab's default action. Past the last element the focus leaves the page for the
        // browser's own controls (the address bar): the page's active element is its body then,
        // and the next Tab comes back in at the first.
        moveFocus: function (backwards) {
            var order = KvDriver.tabOrder();
            var from = document.activeElement;
            var at = order.indexOf(from);
            var next;
            if (from === document.body || from === null) {
                next = backwards ? order[order.length - 1] : order[0];
            } else if (at >= 0) {
                next = order[at + (backwards ? -1 : 1)];
            } else {
                // From an element out of the order (tabindex -1): the next one after it in the
                // document.
                var following = order.filter(function (element) {
                    return (from.compareDocumentPosition(element) &
                        Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
                });
                next = backwards ? order.filter(function (element) {
                    return following.indexOf(element) < 0;
                }).pop() : following[0];
            }
            if (!next) {
                if (from && from.blur) {
                    from.blur();
                }
                return;
            }
            next.focus();
            // Tab into a one-line field highlights its whole text.
            if (next.tagName === "INPUT" && KvDriver.isTextField(next)) {
                next.select();
            }
        },

        // --- Keys and text ---

        keyEvent: function (type, key, code, keyCode, held) {
            var target = document.activeElement || document.body;
            return target.dispatchEvent(new KeyboardEvent(type, {
                key: key, code: code, keyCode: keyCode, which: keyCode, charCode: 0,
                ctrlKey: held.ctrl, altKey: held.alt, shiftKey: held.shift, metaKey: false,
                bubbles: true, cancelable: true, composed: true, view: window,
            }));
        },

        beforeInput: function (target, inputType, data) {
            return target.dispatchEvent(new InputEvent("beforeinput", {
                inputType: inputType, data: data, bubbles: true, cancelable: true,
                composed: true, view: window,
            }));
        },

        input: function (target, inputType, data) {
            target.dispatchEvent(new InputEvent("input", {
                inputType: inputType, data: data, bubbles: true, cancelable: false,
                composed: true, view: window,
            }));
        },

        editable: function (target) {
            return KvDriver.isTextField(target) && !target.disabled && !target.readOnly;
        },

        // Text put in at the selection, as typing or a line break does.
        insert: function (inputType, text) {
            var target = document.activeElement;
            if (!KvDriver.editable(target)) {
                return;
            }
            var data = inputType === "insertText" ? text : null;
            if (!KvDriver.beforeInput(target, inputType, data)) {
                return;
            }
            target.setRangeText(text, target.selectionStart, target.selectionEnd, "end");
            KvDriver.input(target, inputType, data);
        },

        // Backspace's and Delete's edit: the highlight, else the character (a surrogate pair
        // as one) before or after the caret. Chromium asks beforeinput even when there is
        // nothing to delete, and then changes nothing and reports no input.
        remove: function (inputType) {
            var target = document.activeElement;
            if (!KvDriver.editable(target)) {
                return;
            }
            var value = target.value;
            var start = target.selectionStart, end = target.selectionEnd;
            if (start === end) {
                var pair = function (at) {
                    return at >= 0 && at + 1 < value.length &&
                        /[\uD800-\uDBFF]/.test(value[at]) && /[\uDC00-\uDFFF]/.test(value[at + 1]);
                };
                if (inputType === "deleteContentBackward" && start > 0) {
                    start -= pair(start - 2) ? 2 : 1;
                } else if (inputType === "deleteContentForward" && end < value.length) {
                    end += pair(end) ? 2 : 1;
                }
            }
            if (!KvDriver.beforeInput(target, inputType, null) || start === end) {
                return;
            }
            target.setRangeText("", start, end, "end");
            KvDriver.input(target, inputType, null);
        },

        // The caret keys of a field, which collapse the highlight: in a one-line field every
        // one goes to an end, as Firefox has them.
        caret: function (key) {
            var target = document.activeElement;
            if (!KvDriver.isTextField(target)) {
                return null;
            }
            if (target.tagName === "TEXTAREA") {
                return "the driver plays no caret key in a multi-line field";
            }
            var at = key === "ArrowUp" || key === "PageUp" || key === "Home" ? 0 : target.value.length;
            target.setSelectionRange(at, at);
            return null;
        },

        // A named key's default action, after a keydown nobody cancelled.
        keyDefault: function (key, held) {
            var plain = !held.ctrl && !held.alt;
            var target = document.activeElement;
            if (key === "Tab" && plain) {
                KvDriver.moveFocus(held.shift);
            } else if (key === "Enter" && plain) {
                if (target && target.tagName === "TEXTAREA") {
                    KvDriver.insert("insertLineBreak", "\n");
                } else if (target && target.tagName === "BUTTON" && !target.disabled) {
                    target.dispatchEvent(new MouseEvent("click", {
                        bubbles: true, cancelable: true, composed: true, view: window, detail: 0,
                    }));
                }
            } else if (key === "Backspace" && plain) {
                KvDriver.remove("deleteContentBackward");
            } else if (key === "Delete" && plain) {
                KvDriver.remove("deleteContentForward");
            } else if (/^(ArrowUp|ArrowDown|PageUp|PageDown|Home|End)$/.test(key) && plain) {
                return KvDriver.caret(key);
            } else if (key === "a" && held.ctrl && !held.alt) {
                if (KvDriver.isTextField(target)) {
                    target.select();
                }
            } else if (key === "a" && plain) {
                KvDriver.insert("insertText", "a");
            }
            // Escape, F4 and Alt with a key have no default action in a page's field.
            return null;
        },

        // One key stroke, its modifiers pressed before it and released after it.
        stroke: function (key, code, keyCode, held, character) {
            var modifiers = [];
            if (held.ctrl) modifiers.push(["Control", "ControlLeft", 17]);
            if (held.alt) modifiers.push(["Alt", "AltLeft", 18]);
            if (held.shift) modifiers.push(["Shift", "ShiftLeft", 16]);
            modifiers.forEach(function (modifier) {
                KvDriver.keyEvent("keydown", modifier[0], modifier[1], modifier[2], held);
            });
            var problem = null;
            if (KvDriver.keyEvent("keydown", key, code, keyCode, held)) {
                if (character !== null) {
                    // A character key: keypress, then the text, unless keypress was cancelled.
                    if (KvDriver.keyEvent("keypress", key, code, keyCode, held)) {
                        KvDriver.insert("insertText", character);
                    }
                } else {
                    if (key === "Enter") {
                        KvDriver.keyEvent("keypress", key, code, keyCode, held);
                    }
                    problem = KvDriver.keyDefault(key, held);
                }
            }
            KvDriver.keyEvent("keyup", key, code, keyCode, held);
            modifiers.reverse().forEach(function (modifier) {
                var released = {
                    ctrl: held.ctrl && modifier[0] !== "Control",
                    alt: held.alt && modifier[0] !== "Alt",
                    shift: held.shift && modifier[0] !== "Shift",
                };
                KvDriver.keyEvent("keyup", modifier[0], modifier[1], modifier[2], released);
            });
            return problem;
        },

        // The physical key of a character on a Norwegian keyboard.
        codeOf: function (character) {
            var lower = character.toLowerCase();
            if (/^[a-z]$/.test(lower)) return ["Key" + lower.toUpperCase(), lower.toUpperCase().charCodeAt(0)];
            if (/^[0-9]$/.test(character)) return ["Digit" + character, character.charCodeAt(0)];
            var keys = { " ": ["Space", 32], "æ": ["Quote", 222], "ø": ["Semicolon", 192],
                "å": ["BracketLeft", 221], ",": ["Comma", 188], ".": ["Period", 190] };
            return keys[lower] || ["", 0];
        },

        // --- The mouse ---

        centre: function (element) {
            var place = element.getBoundingClientRect();
            return { x: place.left + place.width / 2, y: place.top + place.height / 2 };
        },

        // What is under the point, which must be Element or inside it: a click there would
        // otherwise reach whatever covers it.
        hit: function (element, point) {
            var under = document.elementFromPoint(point.x, point.y);
            if (!under || !element.contains(under)) {
                return { problem: "the mouse at (" + Math.round(point.x) + ", " +
                    Math.round(point.y) + ") meant for " + KvDriver.describe(element) +
                    " is over " + KvDriver.describe(under) };
            }
            return { target: under };
        },

        mouseInit: function (point, buttons, detail) {
            return {
                clientX: point.x, clientY: point.y, screenX: point.x, screenY: point.y,
                button: 0, buttons: buttons, detail: detail, bubbles: true, cancelable: true,
                composed: true, view: window,
            };
        },

        pointerInit: function (point, buttons) {
            var init = KvDriver.mouseInit(point, buttons, 0);
            init.pointerId = 1;
            init.pointerType = "mouse";
            init.isPrimary = true;
            init.pressure = buttons ? 0.5 : 0;
            return init;
        },

        // A form control that is disabled gets no mouse events but the pointer's.
        inert: function (target) {
            var control = target.closest("button, input, textarea, select");
            return !!control && control.disabled;
        },

        // The mouse moved onto Element and clicked there with the left button: pointer events,
        // the compatible mouse events unless pointerdown was cancelled, the focus moved by a
        // mousedown nobody cancelled (to the nearest focusable element, else away from the
        // focused one), and click on what both the press and the release were over.
        click: function (element) {
            var point = KvDriver.centre(element);
            var over = KvDriver.hit(element, point);
            if (over.problem) {
                return over.problem;
            }
            var target = over.target;
            target.dispatchEvent(new PointerEvent("pointermove", KvDriver.pointerInit(point, 0)));
            var inert = KvDriver.inert(target);
            if (!inert) {
                target.dispatchEvent(new MouseEvent("mousemove", KvDriver.mouseInit(point, 0, 0)));
            }
            var compatible = target.dispatchEvent(
                new PointerEvent("pointerdown", KvDriver.pointerInit(point, 1))) && !inert;
            if (compatible && target.dispatchEvent(
                    new MouseEvent("mousedown", KvDriver.mouseInit(point, 1, 1)))) {
                var focus = target;
                while (focus && !(focus instanceof Element && KvDriver.focusable(focus))) {
                    focus = focus.parentElement;
                }
                if (focus && KvDriver.isTextField(focus)) {
                    return "the driver plays no click into a text field (the caret would go " +
                        "where the text is under the mouse)";
                }
                if (focus) {
                    focus.focus();
                } else if (document.activeElement && document.activeElement !== document.body) {
                    document.activeElement.blur();
                }
            }
            var released = document.elementFromPoint(point.x, point.y) || document.body;
            released.dispatchEvent(new PointerEvent("pointerup", KvDriver.pointerInit(point, 0)));
            if (compatible) {
                released.dispatchEvent(new MouseEvent("mouseup", KvDriver.mouseInit(point, 0, 1)));
            }
            var common = target;
            while (common && !common.contains(released)) {
                common = common.parentElement;
            }
            if (common && common.isConnected && !KvDriver.inert(common)) {
                common.dispatchEvent(new MouseEvent("click", KvDriver.mouseInit(point, 0, 1)));
            }
            return null;
        },

        // The element under the point that a wheel that nobody cancelled scrolls: the nearest
        // one that can scroll that way.
        scroller: function (from, deltaY) {
            for (var element = from; element && element !== document.documentElement;
                 element = element.parentElement) {
                var overflow = getComputedStyle(element).overflowY;
                if (!/auto|scroll/.test(overflow)) {
                    continue;
                }
                var room = deltaY < 0 ? element.scrollTop
                    : element.scrollHeight - element.clientHeight - element.scrollTop;
                if (room > 0) {
                    return element;
                }
            }
            return null;
        },

        // One wheel event over Element, and its default action: a scroll, which the browser
        // reports with a scroll event once the position has changed.
        wheel: function (element, deltaY) {
            var point = KvDriver.centre(element);
            var over = KvDriver.hit(element, point);
            if (over.problem) {
                return over.problem;
            }
            var init = KvDriver.mouseInit(point, 0, 0);
            init.deltaX = 0;
            init.deltaY = deltaY;
            init.deltaZ = 0;
            init.deltaMode = 0;
            if (!over.target.dispatchEvent(new WheelEvent("wheel", init))) {
                return null;
            }
            var scroller = KvDriver.scroller(over.target, deltaY);
            if (scroller) {
                var before = scroller.scrollTop;
                scroller.scrollTop += deltaY;
                if (scroller.scrollTop !== before) {
                    scroller.dispatchEvent(new Event("scroll"));
                }
            }
            return null;
        },

        // --- A box's list ---

        // The rows of the open list, each by its place in the whole list (aria-posinset), and
        // the highlighted one. Only the rows in view are elements: the list is scrolled through
        // from its top, a view at a time, and put back where it was.
        readList: function (list) {
            var entries = [];
            var row = -1;
            var size = -1;
            var problem = null;
            var at = list.scrollTop;
            var collect = function () {
                list.querySelectorAll("[role=option]").forEach(function (option) {
                    var place = Number(option.getAttribute("aria-posinset")) - 1;
                    var count = Number(option.getAttribute("aria-setsize"));
                    if (!(place >= 0) || !(count >= 0)) {
                        problem = problem || KvDriver.describe(option) + " has no aria-posinset or aria-setsize";
                        return;
                    }
                    if (size >= 0 && count !== size) {
                        problem = problem || "the options disagree on aria-setsize";
                    }
                    size = count;
                    entries[place] = option.textContent;
                    if (option.getAttribute("aria-selected") === "true") {
                        row = place;
                    }
                });
            };
            var scrollTo = function (top) {
                list.scrollTop = top;
                list.dispatchEvent(new Event("scroll"));
            };
            scrollTo(0);
            collect();
            for (var guard = 0; guard < 100000 && list.scrollTop + list.clientHeight < list.scrollHeight;
                 guard++) {
                var before = list.scrollTop;
                scrollTo(before + Math.max(1, list.clientHeight - 1));
                if (list.scrollTop === before) {
                    break;
                }
                collect();
            }
            scrollTo(at);
            if (size < 0) {
                size = 0;
            }
            for (var index = 0; index < size && !problem; index++) {
                if (entries[index] === undefined) {
                    problem = "row " + index + " of " + size + " never showed";
                }
            }
            entries.length = Math.min(entries.length, size);
            return { entries: entries, row: row, problem: problem };
        },

        isOpen: function (name) {
            var field = document.getElementById(name);
            var list = document.getElementById(name + "-list");
            return field.getAttribute("aria-expanded") === "true" && !list.hidden;
        },
    },

    kvt_settle__deps: ["$KvDriver", "$kvSettle"],
    kvt_settle: function () {
        kvSettle();
    },

    kvt_missing__deps: ["$KvDriver"],
    kvt_missing: function (id) {
        return document.getElementById(UTF8ToString(id)) ? 0 : 1;
    },

    // Focus as Tab gives it (the whole text of a one-line field highlighted), or else as a
    // click beside the text does (no highlight; the caret where it was).
    kvt_focus__deps: ["$KvDriver"],
    kvt_focus: function (id, highlightAll) {
        var element = document.getElementById(UTF8ToString(id));
        if (!KvDriver.focusable(element)) {
            return KvDriver.message(KvDriver.describe(element) + " cannot take the focus");
        }
        if (document.activeElement !== element) {
            element.focus();
            if (document.activeElement !== element) {
                return KvDriver.message(KvDriver.describe(element) + " did not take the focus");
            }
            if (!highlightAll && KvDriver.isTextField(element) &&
                element.selectionStart !== element.selectionEnd) {
                element.setSelectionRange(element.selectionEnd, element.selectionEnd);
            }
        }
        if (highlightAll && KvDriver.isTextField(element)) {
            element.select();
        }
        return 0;
    },

    kvt_type__deps: ["$KvDriver", "$KvText"],
    kvt_type: function (pointer, length) {
        var text = KvText.read(pointer, length);
        for (var character of text) {
            var code = KvDriver.codeOf(character);
            var shift = character !== character.toLowerCase();
            KvDriver.stroke(character, code[0], code[1],
                { ctrl: false, alt: false, shift: shift }, character);
        }
        return 0;
    },

    kvt_key__deps: ["$KvDriver"],
    // A key by its DOM names and legacy keyCode, as window_scenario.h's TKeyNames gives them.
    kvt_key: function (keyUtf8, codeUtf8, keyCode, ctrl, alt) {
        var problem = KvDriver.stroke(UTF8ToString(keyUtf8), UTF8ToString(codeUtf8), keyCode,
            { ctrl: !!ctrl, alt: !!alt, shift: false }, null);
        return problem ? KvDriver.message(problem) : 0;
    },

    kvt_click__deps: ["$KvDriver"],
    kvt_click: function (id) {
        var element = document.getElementById(UTF8ToString(id));
        var problem = KvDriver.click(element);
        return problem ? KvDriver.message(problem) : 0;
    },

    kvt_wheel__deps: ["$KvDriver"],
    kvt_wheel: function (id, deltaY) {
        var problem = KvDriver.wheel(document.getElementById(UTF8ToString(id)), deltaY);
        return problem ? KvDriver.message(problem) : 0;
    },

    // Opens the box's list with a click on its arrow, wheels it until the row is in view, and
    // clicks the row.
    kvt_pick__deps: ["$KvDriver"],
    kvt_pick: function (nameUtf8, row) {
        var name = UTF8ToString(nameUtf8);
        var list = document.getElementById(name + "-list");
        var problem = KvDriver.click(document.getElementById(name + "-arrow"));
        if (!problem && !KvDriver.isOpen(name)) {
            problem = "the list did not open";
        }
        var option = function () {
            var element = document.getElementById(name + "-option-" + row);
            if (!element) {
                return null;
            }
            var place = element.getBoundingClientRect(), view = list.getBoundingClientRect();
            return place.top >= view.top && place.bottom <= view.bottom ? element : null;
        };
        for (var guard = 0; !problem && !option() && guard < 100000; guard++) {
            var first = list.querySelector("[role=option]");
            var down = !first || Number(first.dataset.index) < row;
            var before = list.scrollTop;
            problem = KvDriver.wheel(list, (down ? 1 : -1) * Math.max(1, list.clientHeight / 2));
            if (!problem && list.scrollTop === before) {
                problem = "row " + row + " is not in the list";
            }
        }
        if (!problem) {
            problem = KvDriver.click(option());
        }
        if (!problem && KvDriver.isOpen(name)) {
            problem = "the list stayed open";
        }
        return problem ? KvDriver.message(problem) : 0;
    },

    // The text an element shows: a field's value (a multi-line one's lines joined by CR LF,
    // as the memo's component gives them), a button's caption.
    kvt_text__deps: ["$KvDriver", "$KvText"],
    kvt_text: function (id, buffer, capacity) {
        var element = document.getElementById(UTF8ToString(id));
        var text = "";
        if (element.tagName === "TEXTAREA") {
            text = element.value.replace(/\n/g, "\r\n");
        } else if (element.tagName === "INPUT") {
            text = element.value;
        } else {
            text = element.textContent;
        }
        return KvText.write(text, buffer, capacity);
    },

    kvt_document_title__deps: ["$KvDriver", "$KvText"],
    kvt_document_title: function (buffer, capacity) {
        return KvText.write(document.title, buffer, capacity);
    },

    // Out: left, top, width and height within the form's client area, in CSS pixels of the
    // design (the form's own scale taken out). A hidden element has no box: it is measured
    // where the page would draw it, shown for the measurement alone (nothing on the page
    // watches for that, and no event comes of it).
    kvt_place__deps: ["$KvDriver"],
    kvt_place: function (id, out) {
        var form = document.getElementById("form");
        var outer = form.getBoundingClientRect();
        var scale = form.offsetWidth > 0 ? outer.width / form.offsetWidth : 1;
        var element = document.getElementById(UTF8ToString(id));
        var hidden = element.hidden;
        element.hidden = false;
        var place = element.getBoundingClientRect();
        element.hidden = hidden;
        var values = [
            (place.left - outer.left) / scale - form.clientLeft,
            (place.top - outer.top) / scale - form.clientTop,
            place.width / scale, place.height / scale,
        ];
        for (var i = 0; i < 4; i++) {
            HEAP32[(out >> 2) + i] = Math.round(values[i]);
        }
    },

    kvt_client_size__deps: ["$KvDriver"],
    kvt_client_size: function (out) {
        var form = document.getElementById("form");
        HEAP32[out >> 2] = form.clientWidth;
        HEAP32[(out >> 2) + 1] = form.clientHeight;
    },

    // The id of the focused element; empty when the page's body has the focus.
    kvt_focused__deps: ["$KvDriver"],
    kvt_focused: function () {
        var focused = document.activeElement;
        return KvDriver.message(focused && focused !== document.body ? focused.id || "?" : "");
    },

    // 1 when the box's list is open, 0 when closed; a message when the field's aria-expanded
    // and the list's visibility disagree.
    kvt_list_open__deps: ["$KvDriver"],
    kvt_list_open: function (nameUtf8, open) {
        var name = UTF8ToString(nameUtf8);
        var field = document.getElementById(name);
        var list = document.getElementById(name + "-list");
        var expanded = field.getAttribute("aria-expanded") === "true";
        var shown = !list.hidden && list.getClientRects().length > 0;
        HEAP32[open >> 2] = expanded && shown ? 1 : 0;
        return expanded === shown ? 0 : KvDriver.message("aria-expanded is " + expanded +
            " while the list is " + (shown ? "shown" : "hidden"));
    },

    // Reads the box's list as the user sees it opened: if it is closed, opens it with F4 in
    // its field and closes it again with Escape, putting the focus and every field's highlight
    // back as they were. kvt_peek_count, kvt_peek_entry and kvt_peek_row give what it read.
    kvt_peek__deps: ["$KvDriver"],
    kvt_peek: function (nameUtf8) {
        var name = UTF8ToString(nameUtf8);
        var field = document.getElementById(name);
        var list = document.getElementById(name + "-list");
        var found;
        if (KvDriver.isOpen(name)) {
            found = KvDriver.readList(list);
        } else {
            var focused = document.activeElement;
            var highlights = [focused, field].filter(KvDriver.isTextField).map(function (element) {
                return [element, element.selectionStart, element.selectionEnd,
                    element.selectionDirection];
            });
            field.focus();
            KvDriver.stroke("F4", "F4", 115, { ctrl: false, alt: false, shift: false }, null);
            if (!KvDriver.isOpen(name)) {
                found = { problem: "F4 did not open the list to read it" };
            } else {
                found = KvDriver.readList(list);
                KvDriver.stroke("Escape", "Escape", 27, { ctrl: false, alt: false, shift: false }, null);
                if (KvDriver.isOpen(name)) {
                    found.problem = found.problem || "Escape did not close the list read";
                }
            }
            if (focused && focused !== document.body) {
                focused.focus();
            } else if (document.activeElement) {
                document.activeElement.blur();
            }
            highlights.forEach(function (saved) {
                saved[0].setSelectionRange(saved[1], saved[2], saved[3]);
            });
        }
        KvDriver.peeked = { entries: found.entries || [], row: found.row === undefined ? -1 : found.row };
        return found.problem ? KvDriver.message(found.problem) : 0;
    },

    kvt_peek_count__deps: ["$KvDriver"],
    kvt_peek_count: function () {
        return KvDriver.peeked.entries.length;
    },

    kvt_peek_entry__deps: ["$KvDriver", "$KvText"],
    kvt_peek_entry: function (index, buffer, capacity) {
        return KvText.write(KvDriver.peeked.entries[index] || "", buffer, capacity);
    },

    kvt_peek_row__deps: ["$KvDriver"],
    kvt_peek_row: function () {
        return KvDriver.peeked.row;
    },

    kvt_attribute__deps: ["$KvDriver"],
    kvt_attribute: function (id, name) {
        var element = document.getElementById(UTF8ToString(id));
        var value = element ? element.getAttribute(UTF8ToString(name)) : null;
        return KvDriver.message(value === null ? "(none)" : value);
    },

    // The highlight of a field: start and end.
    kvt_highlight__deps: ["$KvDriver"],
    kvt_highlight: function (id, out) {
        var field = document.getElementById(UTF8ToString(id));
        HEAP32[out >> 2] = field.selectionStart;
        HEAP32[(out >> 2) + 1] = field.selectionEnd;
    },
});
