// SPDX-License-Identifier: GPL-3.0-or-later
// Texts across the seam between C++ and the page, for every JavaScript library of the program
// and its tests: UTF-16 units in the program's memory with a count of units, never a
// terminator (web_seam.h's LengthOf on the C++ side). Every unit crosses as it is, NUL and a
// lone surrogate too, and every pointer and count is checked before use, since a JavaScript
// exception inside a call from C++ cannot be caught there.
mergeInto(LibraryManager.library, {
    $KvText__deps: ["malloc", "free"],
    $KvText: {
        // Count units at Pointer; "" when they are not in memory.
        read: function (pointer, count) {
            if (!(count > 0) || !(pointer > 0) || (pointer & 1) !== 0 ||
                pointer + 2 * count > HEAPU16.byteLength) {
                return "";
            }
            var units = HEAPU16.subarray(pointer >> 1, (pointer >> 1) + count);
            var parts = [];
            // In slices: an engine limits the number of arguments of one call.
            for (var start = 0; start < units.length; start += 4096) {
                parts.push(String.fromCharCode.apply(null, units.subarray(start, start + 4096)));
            }
            return parts.join("");
        },

        // Text into the C++ buffer of Capacity units at Pointer, as much as fits; its whole
        // length back, so that the caller can ask again with room for all of it; -1 when the
        // buffer is not in memory.
        write: function (text, pointer, capacity) {
            if (!(capacity > 0)) {
                return text.length;
            }
            if (!(pointer > 0) || (pointer & 1) !== 0 || pointer + 2 * capacity > HEAPU16.byteLength) {
                return -1;
            }
            var count = Math.min(text.length, capacity);
            for (var unit = 0; unit < count; unit++) {
                HEAPU16[(pointer >> 1) + unit] = text.charCodeAt(unit);
            }
            return text.length;
        },

        // Text in memory the caller frees (with a terminator besides, for a caller's debugger);
        // 0 when the memory cannot grow to hold it.
        allocate: function (text) {
            var pointer = _malloc(text.length * 2 + 2);
            if (!pointer) {
                return 0;
            }
            var base = pointer >> 1;
            for (var unit = 0; unit < text.length; unit++) {
                HEAPU16[base + unit] = text.charCodeAt(unit);
            }
            HEAPU16[base + text.length] = 0;
            return pointer;
        },

        // Call(pointer, length) with Text in memory for the length of the call; (0, 0) when
        // there is no memory for it.
        withText: function (text, call) {
            var pointer = KvText.allocate(text);
            try {
                return call(pointer, pointer ? text.length : 0);
            } finally {
                _free(pointer);
            }
        },
    },
});
