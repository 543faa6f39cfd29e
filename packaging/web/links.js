// SPDX-License-Identifier: GPL-3.0-or-later
// The lists' links (src/platform/web/PAGE.md, "Links"): "Del med klassen" in the "Ordlister"
// dialog makes a link to this page that carries the lists in its fragment, with a button that
// copies it, the system's share sheet where there is one, and a QR code; "Åpne en lenke" takes a
// pasted link, for the app on a home screen, which has no address bar; and the question before a
// link's lists replace a different set kept on this device. lists.js and boot.js fetch this when
// it is first wanted; the QR encoder (qrcode.js, node-qrcode-generator's, MIT) comes with it.
//
// The link: the page's address, then "#lister." and the set's bytes (kv_list_set_encode, whose
// first byte is the set's version) deflated (CompressionStream "deflate-raw") in base64url.
// boot.js reads it at the start; a link's contents are only ever data.
"use strict";

(function () {
    var page = window.kvotariumLists;
    var PREFIX = "#lister.";
    // boot.js refuses a longer fragment; the whole link is held to it here.
    var MOST = 65536;
    // The most bytes a code holds at level M (version 40, bytes mode).
    var QR_MOST = 2331;
    // A code of more modules is too dense to be read from the back of a classroom: with
    // zbarimg (bench/web/qr_density.sh), codes 200 camera pixels across (1.2 m on the screen
    // from some 10 m), their contrast washed out as a projector's, blurred and noisy, read up to
    // 73 or 77 modules as the noise fell (links of some 350 to 400 characters), never 85.
    var DENSE = 73;

    var TEXT_ABOUT = "Lenken bærer ordlistene selv: den som åpner den, får de samme listene, og " +
        "de lagres på enheten. Lenken er også kopien som varer.";
    var TEXT_OLD = "Denne nettleseren kan ikke pakke ordlistene i en lenke: på iPhone og iPad " +
        "trengs iOS eller iPadOS 16.4 eller nyere. Listene kan lagres som filer i stedet.";
    var TEXT_TOO_LONG = "Listene er for store for en lenke: den ville bli på % KiB, og en lenke " +
        "kan ha høyst 64 KiB. Lagre listene som filer og del dem i stedet.";
    var TEXT_NO_CODE = "Lenken er for lang for en QR-kode. Del lenken i stedet.";
    var TEXT_DENSE = "QR-koden er tett: den kan være vanskelig å lese fra bakerst i et klasserom. " +
        "Gå nærmere lerretet, eller del lenken i stedet.";
    var TEXT_COPIED = "Lenken er kopiert.";
    var TEXT_SELECTED = "Lenken er merket: kopier den med Ctrl+C eller menyen.";
    var TEXT_NOT_A_LINK = "Dette er ingen lenke med ordlister fra Kvotarium.";
    var TEXT_ASK = "Lenken har andre ordlister enn dem som er lagret på denne enheten. Listene " +
        "fra lenken er i bruk nå. Skal de lagres i stedet for de lagrede listene? Velger du det, " +
        "er de lagrede listene borte.";
    var TEXT_NOT_KEPT = "Listene fra lenken kunne ikke lagres på denne enheten.";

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

    function base64url(bytes) {
        var text = "";
        for (var i = 0; i < bytes.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
    }

    async function deflate(bytes) {
        var stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate-raw"));
        return new Uint8Array(await new Response(stream).arrayBuffer());
    }

    function canCompress() {
        try {
            new CompressionStream("deflate-raw");
            return true;
        } catch (e) {
            return false;
        }
    }

    // The QR encoder, fetched with this script and kept by the worker from then on.
    var encoder = page.load("qrcode.js");
    encoder.then(null, function () {});

    // The code of Link at level M on Canvas, black on white whatever the page's colours (a
    // scanner wants dark on light), with the quiet zone of four modules. The modules are drawn
    // from isDark one by one: the encoder's own renderTo2dContext draws the code mirrored.
    function draw(canvas, link) {
        var code = window.qrcode(0, "M");
        code.addData(link, "Byte");
        code.make();
        var count = code.getModuleCount();
        var side = count + 8;
        // Whole pixels a module, some 640 in all: sharp at twice the size it is shown.
        var module = Math.max(2, Math.ceil(640 / side));
        canvas.width = canvas.height = side * module;
        var context = canvas.getContext("2d");
        context.fillStyle = "#fff";
        context.fillRect(0, 0, canvas.width, canvas.height);
        context.fillStyle = "#000";
        for (var row = 0; row < count; row++) {
            for (var column = 0; column < count; column++) {
                if (code.isDark(row, column)) {
                    context.fillRect((column + 4) * module, (row + 4) * module, module, module);
                }
            }
        }
        return count;
    }

    // Fills Part of the dialog: sharing the lists that Encode gives (the set's bytes, or a
    // fault's text), and opening a pasted link.
    page.links = function (part, encode) {
        part.appendChild(element("h3", { id: "links-share-title" }, "Del med klassen"));
        part.appendChild(element("p", {}, TEXT_ABOUT));
        var share = element("button", { id: "links-share", type: "button" }, "Del med klassen");
        part.appendChild(share);
        var message = element("p", { id: "links-message", role: "status" });
        message.hidden = true;
        part.appendChild(message);
        var made = element("div", { id: "links-made", role: "group", "aria-labelledby": "links-share-title" });
        made.hidden = true;
        made.appendChild(element("label", { for: "links-link" }, "Lenken"));
        var field = element("textarea", { id: "links-link", rows: "3", readonly: "", spellcheck: "false" });
        made.appendChild(field);
        var buttons = element("div", { class: "lists-row" });
        var copy = element("button", { id: "links-copy", type: "button" }, "Kopier lenken");
        buttons.appendChild(copy);
        var system = null;
        if (typeof navigator.share === "function") {
            system = element("button", { id: "links-system", type: "button" }, "Del …");
            buttons.appendChild(system);
        }
        made.appendChild(buttons);
        var note = element("p", { id: "links-note" });
        made.appendChild(note);
        var canvas = element("canvas", { id: "links-qr", role: "img", "aria-label": "QR-kode med lenken" });
        made.appendChild(canvas);
        part.appendChild(made);

        function say(text) {
            message.textContent = text;
            message.hidden = !text;
        }

        share.addEventListener("click", async function () {
            say("");
            made.hidden = true;
            if (!canCompress()) {
                say(TEXT_OLD);
                return;
            }
            var set = encode();
            if (typeof set === "string") {
                say(set);
                return;
            }
            var link = location.href.replace(/#.*$/, "") + PREFIX + base64url(await deflate(set));
            if (link.length > MOST) {
                say(TEXT_TOO_LONG.replace("%", Math.ceil(link.length / 1024)));
                return;
            }
            field.value = link;
            note.textContent = "";
            canvas.hidden = link.length > QR_MOST;
            if (canvas.hidden) {
                note.textContent = TEXT_NO_CODE;
            } else {
                try {
                    await encoder;
                    if (draw(canvas, link) > DENSE) {
                        note.textContent = TEXT_DENSE;
                    }
                } catch (e) {
                    canvas.hidden = true;
                    note.textContent = TEXT_NO_CODE;
                }
            }
            note.hidden = !note.textContent;
            made.hidden = false;
        });

        copy.addEventListener("click", function () {
            // Where the clipboard is refused (no secure context, no permission), the link is
            // selected for the reader's own copy.
            var selected = function () {
                field.focus();
                field.select();
                say(TEXT_SELECTED);
            };
            if (navigator.clipboard && typeof navigator.clipboard.writeText === "function") {
                navigator.clipboard.writeText(field.value).then(function () {
                    say(TEXT_COPIED);
                }, selected);
            } else {
                selected();
            }
        });
        if (system) {
            system.addEventListener("click", function () {
                navigator.share({ title: "Kvotarium", url: field.value }).then(null, function () {});
            });
        }

        part.appendChild(element("h3", {}, "Åpne en lenke"));
        var pasted = element("input", { id: "links-paste", type: "text", inputmode: "url", autocomplete: "off",
            autocapitalize: "off", spellcheck: "false" });
        part.appendChild(element("label", { for: "links-paste" }, "Lim inn en lenke med ordlister"));
        var opening = element("div", { class: "lists-row" });
        opening.appendChild(pasted);
        var open = element("button", { id: "links-open", type: "button" }, "Åpne lenken");
        opening.appendChild(open);
        part.appendChild(opening);
        var openMessage = element("p", { id: "links-open-message", role: "alert" });
        openMessage.hidden = true;
        part.appendChild(openMessage);
        open.addEventListener("click", function () {
            var text = pasted.value.trim();
            var at = text.indexOf("#lister");
            openMessage.hidden = at >= 0;
            if (at < 0) {
                openMessage.textContent = TEXT_NOT_A_LINK;
                return;
            }
            // Only the fragment counts: the lists open in this copy of Kvotarium, whichever
            // copy the link was made in. The page starts again from it (boot.js's hashchange).
            var fragment = text.slice(at);
            if (fragment === location.hash) {
                location.reload();
            } else {
                location.hash = fragment;
            }
        });
    };

    // A link's lists in use over a different kept set: keep them in its place only when the
    // user says so. Either way the link's lists stay in use until the page starts again.
    page.ask = function () {
        var box = element("dialog", { id: "links-replace", "aria-labelledby": "links-replace-text" });
        box.appendChild(element("p", { id: "links-replace-text" }, TEXT_ASK));
        var row = element("div", { class: "lists-row" });
        var replace = element("button", { id: "links-replace-yes", type: "button" }, "Lagre listene fra lenken");
        var keep = element("button", { id: "links-replace-no", type: "button" }, "Behold de lagrede listene");
        row.appendChild(replace);
        row.appendChild(keep);
        box.appendChild(row);
        var said = element("p", { id: "links-replace-message", role: "alert" });
        said.hidden = true;
        box.appendChild(said);
        replace.addEventListener("click", function () {
            page.keep(page.link).then(function () {
                page.kept = page.link;
                box.close();
            }, function () {
                said.textContent = TEXT_NOT_KEPT;
                said.hidden = false;
            });
        });
        keep.addEventListener("click", function () {
            box.close();
        });
        box.addEventListener("close", function () {
            box.remove();
        });
        document.querySelector("main").appendChild(box);
        // Its look is the dialog's (lists.css), which a start from a link has not asked for yet.
        var sheet = document.querySelector("link[href$='lists.css']");
        if (!sheet) {
            sheet = element("link", { rel: "stylesheet", href: new URL("lists.css", document.baseURI).href });
            document.head.appendChild(sheet);
        }
        var shown = function () {
            box.showModal();
            keep.focus();
        };
        if (sheet.sheet) {
            shown();
        } else {
            sheet.addEventListener("load", shown);
            sheet.addEventListener("error", shown);
        }
    };
})();
