// SPDX-License-Identifier: GPL-3.0-or-later
// The web backend's shell on the page's side (application_web.cpp, format_settings_web.cpp,
// message_box_web.cpp, title_web.cpp): what the C++ side asks of the browser, and the
// browser's events it hands back.
//
// A JavaScript exception thrown inside a call from C++ cannot be caught in C++: it unwinds
// through every C++ frame up to the browser, and main or the event's handler stops half-way
// with no report anywhere. So every function here catches what the browser may throw
// (WebKit's new Intl.NumberFormat("C") throws, a page without its dialog has no showModal)
// and answers with a plain value instead; every pointer and length is checked before use.
//
// Here: the dialog's elements and what the box on screen holds; the queue of boxes is C++'s
// (message_box_web.cpp). What is decided where: src/platform/BACKENDS.md, "The web backend".
mergeInto(LibraryManager.library, {
    $kvShell__deps: ["$KvText", "$KvSeam"],
    $kvShell: {
        // The message box's elements once found, and the clipboard text of the box up.
        box: null,
        clip: "",
        // The element that had the focus before the first box of a run, to get it back.
        returnFocus: null,
        // The page's own callback (boot.js), which writes its state; none on a page of tests.
        tellPage: function (event) {
            var page = typeof Module === "object" && Module ? Module["kvotariumPage"] : null;
            if (typeof page === "function") {
                try {
                    page(event);
                } catch (e) {
                    // The page's trouble, not the program's.
                }
            }
        },

        findBox: function () {
            if (kvShell.box) {
                return kvShell.box;
            }
            var box = {
                dialog: document.getElementById("messagebox"),
                caption: document.getElementById("messagebox-caption"),
                icon: document.getElementById("messagebox-icon"),
                text: document.getElementById("messagebox-text"),
                ok: document.getElementById("messagebox-ok"),
            };
            if (!box.dialog || !box.caption || !box.icon || !box.text || !box.ok ||
                typeof box.dialog.showModal !== "function") {
                return null;
            }
            box.dialog.addEventListener("keydown", kvShell.onKeyDown);
            box.dialog.addEventListener("cancel", function (event) {
                // Escape as the browser sees it: the same close as OK's.
                event.preventDefault();
                kvShell.close();
            });
            box.dialog.addEventListener("close", function () {
                // Closed by the browser itself (a cancel it would not let us prevent). The event
                // comes a task after the close: one of our own closes, with the next box shown
                // since, finds the dialog open again and is not a close of that box.
                if (!box.dialog.open) {
                    kvShell.close();
                }
            });
            box.ok.addEventListener("click", function (event) {
                event.stopPropagation();
                kvShell.close();
            });
            // What happens in the box is the box's: no listener of the form's further up sees
            // the keys and clicks meant for it.
            ["keyup", "keypress", "click", "dblclick", "mousedown", "mouseup", "pointerdown",
             "pointerup", "wheel", "contextmenu", "focusin", "focusout", "beforeinput",
             "input"].forEach(function (type) {
                box.dialog.addEventListener(type, function (event) {
                    event.stopPropagation();
                });
            });
            kvShell.box = box;
            return box;
        },

        onKeyDown: function (event) {
            event.stopPropagation();
            if (!kvShell.box.dialog.open) {
                return;
            }
            var key = event.key;
            var command = event.ctrlKey || event.metaKey;
            if (command && !event.altKey &&
                (key === "c" || key === "C" || event.code === "KeyC" || key === "Insert")) {
                event.preventDefault();
                kvShell.copy();
                return;
            }
            if (command || event.altKey) {
                return;
            }
            if (key === "Enter" || key === " " || key === "Escape") {
                // Also keeps the key from going on (as a keypress or a click) to the element
                // that gets the focus back.
                event.preventDefault();
                kvShell.close();
            } else if (key === "Tab") {
                // OK is the box's only control: the focus stays on it.
                event.preventDefault();
                kvShell.box.ok.focus();
            }
        },

        // Ctrl+C: the box's text as the clipboard text, through the copy command inside the
        // key's own handler, which every engine allows without asking and on a plain http
        // host too (navigator.clipboard needs a secure context). The copy event comes only
        // with something selected in some engines, so the box's content is selected for it.
        copy: function () {
            var text = kvShell.clip;
            var copied = false;
            var onCopy = function (event) {
                if (event.clipboardData) {
                    event.clipboardData.setData("text/plain", text);
                    event.preventDefault();
                    copied = true;
                }
            };
            var selection = typeof window.getSelection === "function" ? window.getSelection() : null;
            var saved = [];
            document.addEventListener("copy", onCopy, true);
            try {
                if (selection) {
                    for (var i = 0; i < selection.rangeCount; i++) {
                        saved.push(selection.getRangeAt(i));
                    }
                    selection.selectAllChildren(kvShell.box.dialog);
                }
                document.execCommand("copy");
            } catch (e) {
                copied = false;
            } finally {
                document.removeEventListener("copy", onCopy, true);
                if (selection) {
                    try {
                        selection.removeAllRanges();
                        saved.forEach(function (range) { selection.addRange(range); });
                    } catch (e) {
                        // The selection is only cosmetic here.
                    }
                }
            }
            if (!copied && window.isSecureContext && navigator.clipboard &&
                typeof navigator.clipboard.writeText === "function") {
                navigator.clipboard.writeText(text).catch(function () {});
            }
        },

        // The box up is closed; C++ takes a close of a box no longer up (the dialog's own close
        // event after ours) for nothing.
        close: function () {
            try {
                if (kvShell.box.dialog.open) {
                    kvShell.box.dialog.close();
                }
            } catch (e) {
                // Closed already.
            }
            _kv_shell_message_box_closed();
        },
    },

    kv_shell_start__deps: ["$kvShell"],
    kv_shell_start: function () {
        // For the page (boot.js): the program runs, so a fault from now on is not a failed load.
        kvShell.tellPage("started");
        window.addEventListener("languagechange", function () {
            _kv_shell_language_changed();
        });
    },

    // The page's notices for the program's start (boot.js passes them in as startNotices, an
    // array of texts): at most Capacity UTF-16 units of notice Index into Buffer, and its whole
    // length back; -1 past the last one, or when there are none.
    kv_shell_start_notice__deps: ["$kvShell", "$KvText"],
    kv_shell_start_notice: function (index, buffer, capacity) {
        try {
            var notices = Module["startNotices"];
            if (!Array.isArray(notices) || index < 0 || index >= notices.length) {
                return -1;
            }
            var text = notices[index];
            return KvText.write(typeof text === "string" ? text : "", buffer, capacity);
        } catch (e) {
            return -1;
        }
    },

    // The address of the script that holds the program (boot.js passes it in), without query
    // or fragment: at most Capacity UTF-16 units of it into Buffer, and its whole length back.
    kv_shell_script_address__deps: ["$kvShell", "$KvText"],
    kv_shell_script_address: function (buffer, capacity) {
        var address = "";
        try {
            var given = Module["scriptAddress"];
            if (typeof given !== "string" || given === "") {
                given = typeof _scriptDir === "string" ? _scriptDir : "";
            }
            if (given !== "") {
                var url = new URL(given, location.href);
                address = url.origin + url.pathname;
            }
        } catch (e) {
            address = "";
        }
        return KvText.write(address, buffer, capacity);
    },

    // The decimal part of 1.5 in the number format of the user's first language, which is
    // passed by name: Intl's own default locale can differ from it.
    kv_shell_decimal_symbol__deps: ["$kvShell", "$KvText"],
    kv_shell_decimal_symbol: function (buffer, capacity) {
        // Whatever the browser lacks or refuses (no language, WebKit's "C") throws here.
        var symbol = "";
        try {
            new Intl.NumberFormat(navigator.language || "x").formatToParts(1.5).forEach(function (part) {
                if (part.type === "decimal") {
                    symbol = String(part.value);
                }
            });
        } catch (e) {
            symbol = "";
        }
        return KvText.write(symbol, buffer, capacity);
    },

    kv_shell_show_message_box__deps: ["$kvShell", "$KvText", "$KvSeam"],
    kv_shell_show_message_box: function (text, textLength, caption, captionLength, clip,
                                         clipLength, icon, first) {
        var theText = KvText.read(text, textLength);
        var theCaption = KvText.read(caption, captionLength);
        try {
            var box = kvShell.findBox();
            if (!box) {
                throw new Error("no dialog");
            }
            if (first) {
                kvShell.returnFocus = document.activeElement || document.body;
                kvShell.tellPage("box");
            }
            kvShell.clip = KvText.read(clip, clipLength);
            box.caption.textContent = theCaption;
            box.text.textContent = theText;
            var icons = KvSeam.BoxIcon;
            if (icon === icons.Stop || icon === icons.Information) {
                box.icon.src = icon === icons.Stop ? "icon-error.svg" : "icon-information.svg";
                box.icon.hidden = false;
            } else {
                box.icon.removeAttribute("src");
                box.icon.hidden = true;
            }
            if (box.dialog.open) {
                box.dialog.close();
            }
            box.dialog.showModal();
            box.ok.focus();
            return 1;
        } catch (e) {
            // No box on this page: the plainest one the browser has, so that the text is not
            // lost; it waits inside this call, which is harmless for a box shown this way.
            try {
                window.alert(theCaption + "\n\n" + theText);
            } catch (ignored) {
                // Nothing left to show it with.
            }
            return 0;
        }
    },

    kv_shell_message_boxes_done__deps: ["$kvShell"],
    kv_shell_message_boxes_done: function () {
        try {
            kvShell.tellPage("boxes closed");
            var element = kvShell.returnFocus;
            kvShell.returnFocus = null;
            if (element && element !== document.body && element.isConnected &&
                typeof element.focus === "function") {
                element.focus({ preventScroll: true });
            }
        } catch (e) {
            // The focus stays where the browser put it.
        }
    },
});
