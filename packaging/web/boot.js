// SPDX-License-Identifier: GPL-3.0-or-later
// Kvotarium's start in the browser (src/platform/web/PAGE.md). The working directory of the
// program is the folder the page is served from: the four lists beside index.html are fetched
// first, in parallel, and put unchanged into the in-memory file system, in /kvotarium, which
// the program starts in. Nothing is ever written back to the server.
//
//   - a list that answers 404 is missing: nothing is written, and the program creates it in
//     memory with its default entry, as it creates a missing file anywhere;
//   - any other failure (403, 500, a network error) is a file that cannot be opened: the
//     program is told its address and the reason (listFailures, read by
//     src/wordlists/list_files_web.cpp), and says "Cannot open file "<address>". Forbidden."
//
// Then the program itself (kvotarium.js, kvotarium.wasm beside it). The notice says in plain
// words why the page cannot work when it cannot: opened as a file, no WebAssembly, the
// program's files not loaded, or the program stopped.
"use strict";

(function () {
    var LIST_NAMES = ["mengde.txt", "enhet.txt", "gjerning.txt", "tidsenhet.txt"];
    var FOLDER = "/kvotarium";

    var TEXT_FILE = "Kvotarium må åpnes fra en nettadresse (http:// eller https://), ikke som " +
        "en fil. Legg mappen med Kvotarium på en webserver, og åpne adressen til index.html i " +
        "nettleseren.";
    var TEXT_NO_WEBASSEMBLY = "Kvotarium kan ikke starte: denne nettleseren kan ikke kjøre " +
        "WebAssembly. Bruk en nyere nettleser, eller slå på WebAssembly i innstillingene.";
    var TEXT_NOT_LOADED = "Kvotarium kunne ikke starte: programfilene (kvotarium.js og " +
        "kvotarium.wasm) kunne ikke lastes. Sjekk nettforbindelsen, og last inn siden på nytt.";
    var TEXT_STOPPED = "Kvotarium stoppet på grunn av en feil og kan ikke fortsette. Last inn " +
        "siden på nytt.";

    // The standard reason phrases: over HTTP/2 and HTTP/3 a response has no text of its own.
    var REASONS = {
        400: "Bad Request", 401: "Unauthorized", 402: "Payment Required", 403: "Forbidden",
        405: "Method Not Allowed", 406: "Not Acceptable", 407: "Proxy Authentication Required",
        408: "Request Timeout", 409: "Conflict", 410: "Gone", 411: "Length Required",
        412: "Precondition Failed", 413: "Content Too Large", 414: "URI Too Long",
        415: "Unsupported Media Type", 416: "Range Not Satisfiable", 417: "Expectation Failed",
        421: "Misdirected Request", 422: "Unprocessable Content", 423: "Locked",
        424: "Failed Dependency", 425: "Too Early", 426: "Upgrade Required",
        428: "Precondition Required", 429: "Too Many Requests",
        431: "Request Header Fields Too Large", 451: "Unavailable For Legal Reasons",
        500: "Internal Server Error", 501: "Not Implemented", 502: "Bad Gateway",
        503: "Service Unavailable", 504: "Gateway Timeout", 505: "HTTP Version Not Supported",
        506: "Variant Also Negotiates", 507: "Insufficient Storage", 508: "Loop Detected",
        510: "Not Extended", 511: "Network Authentication Required",
    };
    // One text whatever the engine's own words for it ("Failed to fetch", "Load failed",
    // "NetworkError when attempting to fetch resource.").
    var NETWORK_ERROR = "Network error";

    var root = document.documentElement;
    var notice = document.getElementById("notice");

    // As text, never markup. Set out to be read (style properties, which the page's policy
    // allows), unless the stylesheet has a look of its own for it.
    function say(text) {
        if (notice) {
            notice.textContent = text;
            notice.hidden = false;
            if (getComputedStyle(notice).maxWidth === "none") {
                notice.style.maxWidth = "36em";
                notice.style.margin = "24px";
                notice.style.font = "16px/1.5 system-ui, sans-serif";
            }
        }
    }

    function fail(text) {
        root.setAttribute("data-kvotarium", "failed");
        say(text);
    }

    // A page opened as a file cannot load its WebAssembly in any engine: say so at once
    // rather than after every fetch has failed. (The same words are in index.html for an
    // engine that runs no script from a file.)
    if (location.protocol === "file:") {
        fail(TEXT_FILE);
        return;
    }
    if (notice) {
        notice.hidden = true;
        notice.textContent = "";
    }
    if (typeof WebAssembly !== "object" || !WebAssembly ||
        typeof WebAssembly.instantiate !== "function") {
        fail(TEXT_NO_WEBASSEMBLY);
        return;
    }

    function reasonOf(response) {
        var text = typeof response.statusText === "string" ? response.statusText.trim() : "";
        if (text === "") {
            text = REASONS[response.status] || "HTTP error " + response.status;
        }
        return text;
    }

    // One list: {name, bytes} when fetched, {name} when missing (404), {name, failure} else.
    function fetchList(name) {
        var address = new URL(name, document.baseURI).href;
        var failed = function (reason) {
            return { name: name, failure: { address: address, reason: reason } };
        };
        // no-cache: a teacher's edit of a list shows at the next start, not when the
        // browser's cache lets go of the old one.
        return fetch(address, { cache: "no-cache" }).then(function (response) {
            if (response.status === 404) {
                return { name: name };
            }
            if (!response.ok) {
                return failed(reasonOf(response));
            }
            return response.arrayBuffer().then(function (buffer) {
                return { name: name, bytes: new Uint8Array(buffer) };
            }, function () {
                return failed(NETWORK_ERROR);
            });
        }, function () {
            return failed(NETWORK_ERROR);
        });
    }

    var scriptAddress = new URL("kvotarium.js", document.baseURI).href;

    // The page loads kvotarium.js itself, before this script (both deferred, in order), so it
    // is there already; only when that load failed is it asked for again here, to learn
    // whether it can be had at all.
    function loadProgram() {
        if (typeof window.KvotariumModule === "function") {
            return Promise.resolve(window.KvotariumModule);
        }
        return new Promise(function (resolve, reject) {
            var script = document.createElement("script");
            script.src = scriptAddress;
            script.onload = function () {
                if (typeof window.KvotariumModule === "function") {
                    resolve(window.KvotariumModule);
                } else {
                    reject(new Error("kvotarium.js defines no KvotariumModule"));
                }
            };
            script.onerror = function () {
                reject(new Error("kvotarium.js did not load"));
            };
            document.head.appendChild(script);
        });
    }

    var stopped = false;
    function stop(what) {
        if (!stopped) {
            stopped = true;
            fail(what);
        }
    }

    // The program starts loading at once, beside the lists: its compilation need not wait
    // for them. Only main must, and the preRun holds it back (a run dependency) until every
    // list has answered and is in the in-memory file system.
    function settingsFor(listsLoaded) {
        var failures = {};
        var settings = {
            scriptAddress: scriptAddress,
            listFailures: failures,
            locateFile: function (name) {
                return new URL(name, scriptAddress).href;
            },
            preRun: [function (module) {
                module.addRunDependency("kvotarium-lists");
                listsLoaded.then(function (lists) {
                    var fs = module.FS;
                    fs.mkdir(FOLDER);
                    fs.chdir(FOLDER);
                    lists.forEach(function (list) {
                        if (list.failure) {
                            failures[FOLDER + "/" + list.name] = list.failure;
                        } else if (list.bytes) {
                            fs.writeFile(list.name, list.bytes);
                        }
                    });
                    module.removeRunDependency("kvotarium-lists");
                }).then(null, function () {
                    stop(stoppedText(settings));
                });
            }],
            onAbort: function () {
                stop(stoppedText(settings));
            },
        };
        return settings;
    }

    // Whether the program got as far as its own start (kv_shell_start sets it): a fault before
    // that is the program's files not loading.
    function stoppedText(module) {
        return module && module["kvotariumStarted"] ? TEXT_STOPPED : TEXT_NOT_LOADED;
    }

    var listsLoaded = Promise.all(LIST_NAMES.map(fetchList));
    // The window's font is asked for now, not when the window first draws text: fetched (when
    // the system has no Tahoma of its own) while the program loads.
    if (document.fonts && typeof document.fonts.load === "function") {
        document.fonts.load("11px Tahoma").then(null, function () {});
    }
    var options = null;
    loadProgram().then(function (factory) {
        options = settingsFor(listsLoaded);
        return factory(options);
    }).then(null, function () {
        stop(stoppedText(options));
    });

    // Offline use once the page has been seen (sw.js). Only where the browser has it: a
    // secure context (https, or the machine itself).
    if (navigator.serviceWorker && typeof navigator.serviceWorker.register === "function") {
        window.addEventListener("load", function () {
            navigator.serviceWorker.register("sw.js").then(null, function () {
                // Without it the page works as before, only not offline.
            });
        });
    }
})();
