// SPDX-License-Identifier: GPL-3.0-or-later
// The test program's module options on its page: its arguments from the address
// (?arg=--gtest_filter=...), its output collected in #tests-output, and its end marked on
// <html data-tests>: "passed" when main returned 0, "failed" when it returned anything else,
// aborted, or a script failed, so that a run that breaks down never looks like one that passed.
"use strict";
(function () {
    var root = document.documentElement;
    var output = document.getElementById("tests-output");
    var print = function (line) {
        output.textContent += line + "\n";
    };
    var fail = function (why) {
        print(why);
        root.dataset.tests = "failed";
    };
    window.addEventListener("error", function (event) {
        fail("script error: " + event.message);
    });
    window.addEventListener("unhandledrejection", function (event) {
        fail("unhandled rejection: " + event.reason);
    });
    window.Module = {
        arguments: new URLSearchParams(location.search).getAll("arg"),
        print: print,
        printErr: print,
        onExit: function (code) {
            root.dataset.exitCode = String(code);
            if (root.dataset.tests !== "failed") {
                root.dataset.tests = code === 0 ? "passed" : "failed";
            }
        },
        onAbort: function (what) {
            fail("aborted: " + what);
        },
    };
    root.dataset.tests = "running";
})();
