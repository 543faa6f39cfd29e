// SPDX-License-Identifier: GPL-3.0-or-later
// The list files' side of the page (list_files_web.cpp): which of them the page could not
// fetch, and why. packaging/web/boot.js hands the failures to the program in its module
// object, as listFailures: {"<full path in the in-memory file system>": {address, reason}}.
mergeInto(LibraryManager.library, {
    // -1 for "no failure" (no module object, no entry, an entry that is not an object, anything
    // that throws); otherwise the length of the entry's address (Which 0) or reason (Which 1),
    // of which it writes at most Capacity UTF-16 units to Buffer. A value that is not a string
    // counts as empty. A JavaScript exception here could not be caught in C++, so everything is
    // caught and every value checked.
    kv_list_fetch_failure__deps: ["$KvText"],
    kv_list_fetch_failure: function (path, which, buffer, capacity) {
        try {
            var failures = typeof Module === "object" && Module ? Module["listFailures"] : null;
            var key = UTF8ToString(path);
            if (!failures || typeof failures !== "object" ||
                !Object.prototype.hasOwnProperty.call(failures, key)) {
                return -1;
            }
            var failure = failures[key];
            if (!failure || typeof failure !== "object") {
                return -1;
            }
            var text = which === 0 ? failure["address"] : failure["reason"];
            if (typeof text !== "string") {
                text = "";
            }
            return KvText.write(text.slice(0, 4096), buffer, capacity);
        } catch (e) {
            return -1;
        }
    },
});
