// SPDX-License-Identifier: GPL-3.0-or-later
// The web backend's shell on the page's side (application_web.cpp, title_web.cpp): what
// the C++ side asks of the browser, and the browser's events it hands back.
mergeInto(LibraryManager.library, {
    kv_shell_start: function (watchLanguage) {
        if (watchLanguage) {
            window.addEventListener("languagechange", function () {
                _kv_shell_language_changed();
            });
        }
    },

    kv_shell_script_address__deps: ["$allocateUTF8"],
    kv_shell_script_address: function () {
        var address = "";
        try {
            var url = new URL(String(Module["scriptAddress"] || ""), location.href);
            address = url.origin + url.pathname;
        } catch (e) {
            address = "";
        }
        return allocateUTF8(address);
    },
});
