// SPDX-License-Identifier: GPL-3.0-or-later
// The "Ordlister" dialog (src/platform/web/PAGE.md, "The word lists' dialog"): the four lists in
// use, each in a text box as the program decoded it; files opened or dropped; the lists kept on
// this device, or the site's again; each list saved as a file; the lists shared by a link and a
// link opened (links.js, fetched with this). boot.js fetches this script when the dialog is
// first wanted, and hands it the program and the page's names (window.kvotariumLists); the
// dialog's own look is lists.css, fetched with it.
//
// Every rule of a list's bytes is the program's (src/wordlists/list_set_web.h): the text of a
// file, the file of a typed text, the set of four files, the largest file. A list keeps its own
// bytes until its text is edited, so that a Windows-1252 file stays one. A file's name only
// chooses a list; it is shown as text and never used as a path.
"use strict";

(function () {
    var page = window.kvotariumLists;
    var module = page.module;
    var NAMES = page.names;
    // What each list is for, after its file name.
    var PURPOSES = ["tallene", "hvem eller hva (enhetene)", "hva de gjør (gjerningene)",
        "tidsenhetene"];
    // With only file name endings in accept, iPadOS greys every file out: the types too.
    var ACCEPT = "text/plain,text/*,application/octet-stream,.txt";

    var TEXT_SOURCE_SITE = "I bruk nå: nettstedets ordlister.";
    var TEXT_SOURCE_LINK = "I bruk nå: ordlistene fra en lenke. Nettstedets egne lister brukes " +
        "ikke så lenge lenken er åpen eller listene fra den er lagret.";
    var TEXT_SOURCE_KEPT = "I bruk nå: ordlistene som er lagret på denne enheten. Nettstedets " +
        "egne lister brukes ikke så lenge disse er lagret.";
    var TEXT_KEEPING = "«Bruk listene» lagrer listene i denne nettleseren på denne enheten og " +
        "laster siden på nytt. Nettleseren kan slette lagrede data (Safari etter sju dager uten " +
        "bruk): lenken fra «Del med klassen», eller listene lagret som filer, er kopien som varer.";
    var TEXT_NO_KEEPING = "Denne siden kan ikke lagre ordlister på enheten: den er ikke åpnet " +
        "over https. Listene kan likevel lagres som filer.";
    var TEXT_CHOOSE = "Hvilken liste er filen «%»?";
    var TEXT_UNREADABLE = "Filen «%» kunne ikke leses. Er det en mappe?";
    var TEXT_NOT_KEPT = "Listene kunne ikke lagres på denne enheten.";
    var TEXT_NO_LINKS = "Lenker kan ikke lages nå. Sjekk nettforbindelsen.";

    var dialog = null;
    var lists = [];
    var message = null;
    var choosing = null;

    function element(tag, attributes, text) {
        var made = document.createElement(tag);
        for (var name in attributes) {
            made.setAttribute(name, attributes[name]);
        }
        if (text) {
            made.textContent = text;
        }
        return made;
    }

    function button(id, text) {
        return element("button", { id: id, type: "button" }, text);
    }

    function canKeep() {
        return window.isSecureContext && typeof caches === "object" && !!caches;
    }

    // --- The program's exports, with their memory -------------------------------------------

    // Calls Step with each of Parts (byte arrays) in the program's memory, freed afterwards.
    function withMemory(parts, step) {
        var places = parts.map(function (bytes) {
            var at = module._malloc(Math.max(bytes.length, 2));
            if (!at) {
                throw new Error("no memory");
            }
            module.HEAPU8.set(bytes, at);
            return at;
        });
        try {
            return step(places);
        } finally {
            places.forEach(function (at) {
                module._free(at);
            });
        }
    }

    // An export's result by its protocol: the whole length first (capacity 0), then the
    // result into room for all of it; Units 1 for bytes, 2 for UTF-16.
    function result(call, units) {
        var length = call(0, 0);
        if (length < 0) {
            throw new Error("the program refused");
        }
        var at = module._malloc(Math.max(units * length, 2));
        try {
            call(at, length);
            return units === 1 ? module.HEAPU8.slice(at, at + length)
                : String.fromCharCode.apply(null, module.HEAPU16.subarray(at >> 1, (at >> 1) + length));
        } finally {
            module._free(at);
        }
    }

    function textOf(bytes) {
        return withMemory([bytes], function (at) {
            return result(function (buffer, capacity) {
                return module._kv_list_text(at[0], bytes.length, buffer, capacity);
            }, 2);
        });
    }

    function bytesOf(text) {
        var units = new Uint8Array(2 * text.length);
        for (var i = 0; i < text.length; i++) {
            units[2 * i] = text.charCodeAt(i) & 0xff;
            units[2 * i + 1] = text.charCodeAt(i) >> 8;
        }
        return withMemory([units], function (at) {
            return result(function (buffer, capacity) {
                return module._kv_list_file_bytes_of_text(at[0], text.length, buffer, capacity);
            }, 1);
        });
    }

    function faultText(fault) {
        return result(function (buffer, capacity) {
            return module._kv_list_fault_text(fault, buffer, capacity);
        }, 2);
    }

    // The set of the four lists' bytes (null: a list the set does not hold), or a fault's text.
    function encode(files) {
        return withMemory(files.map(function (bytes) {
            return bytes || new Uint8Array(0);
        }), function (at) {
            var args = [];
            files.forEach(function (bytes, i) {
                args.push(at[i], bytes ? bytes.length : 0, bytes ? 1 : 0);
            });
            var whole = module._kv_list_set_encode.apply(null, args.concat([0, 0]));
            if (whole < 0) {
                return faultText(-whole);
            }
            if (whole === 0) {
                throw new Error("no memory");
            }
            return result(function (buffer, capacity) {
                return module._kv_list_set_encode.apply(null, args.concat([buffer, capacity]));
            }, 1);
        });
    }

    // --- The lists --------------------------------------------------------------------------

    // A list's bytes as they are now: its own while its text is the one it was shown with.
    function bytesNow(list) {
        return list.box.value === list.shown ? list.bytes : bytesOf(list.box.value);
    }

    function show(list, bytes) {
        list.bytes = bytes;
        list.box.value = bytes ? textOf(bytes) : "";
        // As the box holds it: a text box makes every line end one LF.
        list.shown = list.box.value;
    }

    function say(lines) {
        message.textContent = lines.join("\n");
        message.hidden = lines.length === 0;
    }

    // Which list a file of another name is: the user's answer, or -1 for none.
    function choose(name) {
        return new Promise(function (resolve) {
            choosing.question.textContent = TEXT_CHOOSE.replace("%", name);
            choosing.done = function (index) {
                choosing.done = null;
                choosing.row.hidden = true;
                resolve(index);
            };
            choosing.row.hidden = false;
            choosing.row.querySelector("button").focus();
        });
    }

    async function openFiles(files) {
        var problems = [];
        say(problems);
        for (var i = 0; i < files.length; i++) {
            var file = files[i];
            var fault = module._kv_list_file_fault(file.size);
            if (fault !== 0) {
                problems.push("«" + file.name + "»: " + faultText(fault));
                continue;
            }
            var bytes;
            try {
                bytes = new Uint8Array(await file.arrayBuffer());
            } catch (e) {
                problems.push(TEXT_UNREADABLE.replace("%", file.name));
                continue;
            }
            var index = NAMES.indexOf(String(file.name).toLowerCase());
            if (index < 0) {
                index = await choose(file.name);
            }
            if (index >= 0) {
                show(lists[index], bytes);
            }
            say(problems);
        }
        say(problems);
    }

    function save(list) {
        var bytes = bytesNow(list) || new Uint8Array(0);
        var address = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
        var link = element("a", { href: address, download: list.name });
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () {
            URL.revokeObjectURL(address);
        }, 60000);
    }

    // Starts again from the address without its fragment, so that what was kept is what the
    // page starts from.
    function reload() {
        history.replaceState(null, "", location.pathname + location.search);
        location.reload();
    }

    async function use() {
        var set = encode(lists.map(bytesNow));
        if (typeof set === "string") {
            say([set]);
            return;
        }
        try {
            await page.keep(set);
        } catch (e) {
            say([TEXT_NOT_KEPT]);
            return;
        }
        // Asked for, never waited for: one engine answers at once, one asks the user first.
        if (navigator.storage && typeof navigator.storage.persist === "function") {
            navigator.storage.persist().then(null, function () {});
        }
        reload();
    }

    async function useSite() {
        try {
            localStorage.removeItem(page.keptSign);
            var cache = await caches.open(page.cache);
            await cache.delete(page.keptAddress);
        } catch (e) {
            // Without the sign the set is not read; its bytes go with the cache.
        }
        reload();
    }

    function build() {
        dialog = element("dialog", { id: "lists", "aria-labelledby": "lists-title" });
        dialog.appendChild(element("h2", { id: "lists-title" }, "Ordlister"));
        dialog.appendChild(element("p", { id: "lists-source" },
            { kept: TEXT_SOURCE_KEPT, link: TEXT_SOURCE_LINK }[page.source] || TEXT_SOURCE_SITE));
        dialog.appendChild(element("p", { id: "lists-keeping" }, canKeep() ? TEXT_KEEPING : TEXT_NO_KEEPING));

        var opening = element("div", { class: "lists-row" });
        var picker = element("input", { id: "lists-files", type: "file", multiple: "", accept: ACCEPT,
            tabindex: "-1", "aria-hidden": "true", "aria-label": "Åpne filer" });
        var openButton = button("lists-open", "Åpne filer");
        openButton.addEventListener("click", function () {
            picker.click();
        });
        picker.addEventListener("change", function () {
            var files = Array.prototype.slice.call(picker.files || []);
            picker.value = "";
            openFiles(files);
        });
        opening.appendChild(openButton);
        opening.appendChild(picker);
        dialog.appendChild(opening);

        message = element("p", { id: "lists-message", role: "alert" });
        message.hidden = true;
        dialog.appendChild(message);

        choosing = { row: element("div", { id: "lists-choose", role: "group", "aria-labelledby": "lists-question" }),
            question: element("p", { id: "lists-question" }), done: null };
        choosing.row.appendChild(choosing.question);
        NAMES.concat(["Ikke bruk filen"]).forEach(function (name, index) {
            var choice = button("lists-choose-" + index, name);
            choice.addEventListener("click", function () {
                if (choosing.done) {
                    choosing.done(index < NAMES.length ? index : -1);
                }
                openButton.focus();
            });
            choosing.row.appendChild(choice);
        });
        choosing.row.hidden = true;
        dialog.appendChild(choosing.row);

        NAMES.forEach(function (name, index) {
            var part = element("div", { class: "lists-list" });
            var id = "lists-text-" + index;
            part.appendChild(element("label", { for: id }, name + " – " + PURPOSES[index]));
            var box = element("textarea", { id: id, rows: "5", spellcheck: "false", autocomplete: "off",
                autocapitalize: "off", autocorrect: "off" });
            part.appendChild(box);
            var saving = button("lists-save-" + index, "Lagre " + name);
            part.appendChild(saving);
            var list = { name: name, box: box, bytes: null, shown: "" };
            saving.addEventListener("click", function () {
                save(list);
            });
            lists.push(list);
            dialog.appendChild(part);
        });

        var actions = element("div", { class: "lists-row" });
        var useButton = button("lists-use", "Bruk listene");
        useButton.disabled = !canKeep();
        useButton.addEventListener("click", use);
        var siteButton = button("lists-site", "Bruk nettstedets lister");
        siteButton.disabled = !canKeep() || page.source === "site";
        siteButton.addEventListener("click", useSite);
        var close = button("lists-close", "Lukk");
        close.addEventListener("click", function () {
            dialog.close();
        });
        actions.appendChild(useButton);
        actions.appendChild(siteButton);
        actions.appendChild(close);

        // Sharing and opening links (links.js), after the lists and before the dialog's own
        // buttons: it fills this when it comes.
        var links = element("div", { id: "lists-links" });
        dialog.appendChild(links);
        dialog.appendChild(actions);
        page.load("links.js").then(function () {
            page.links(links, function () {
                return encode(lists.map(bytesNow));
            });
        }, function () {
            links.textContent = TEXT_NO_LINKS;
        });

        // Closed with a question open: the file is not used.
        dialog.addEventListener("close", function () {
            if (choosing.done) {
                choosing.done(-1);
            }
        });
        document.querySelector("main").appendChild(dialog);

        // The lists in use: the program's working directory, where it read them (a list that
        // could not be read has no file there).
        lists.forEach(function (list) {
            var bytes = null;
            try {
                bytes = module.FS.readFile(page.folder + "/" + list.name);
            } catch (e) {
                bytes = null;
            }
            show(list, bytes);
        });
    }

    // The dialog's look comes with it; the dialog waits for it, so that it never shows unstyled.
    var styled = new Promise(function (resolve) {
        var sheet = element("link", { rel: "stylesheet", href: new URL("lists.css", document.baseURI).href });
        sheet.onload = resolve;
        sheet.onerror = resolve;
        document.head.appendChild(sheet);
    });

    page.open = function (files) {
        styled.then(function () {
            if (!dialog) {
                build();
            }
            if (!dialog.open) {
                dialog.showModal();
            }
            if (files) {
                openFiles(files);
            }
        });
    };
})();
