// SPDX-License-Identifier: GPL-3.0-or-later
// The form on the page's side (forms_web.cpp): the window's element, its fit to the viewport,
// and the page-wide listeners; and the page's own record of its forms and controls (KvPage).
// What is decided where: src/platform/BACKENDS.md, "The web backend".
mergeInto(LibraryManager.library, {
    // Every form and control by its handle, which C++ holds (forms_web.cpp, controls_web.cpp):
    // a handle comes only from kv_form_create or kv_control_create, and C++ never uses one
    // after it has destroyed its element, so a handle is not checked again here.
    $KvPage: {
        forms: {},
        controls: {},
        // The next handle, one count for forms and controls alike.
        next: 1,
        // The control whose list is open, or null.
        openList: null,
        // The page-wide listeners are there (kvWatchPage).
        watching: false,
        // The touch layout's media query (kvTouchQuery), once asked for.
        touch: null,
    },

    // The form of Handle (see KvPage).
    $kvForm__deps: ["$KvPage"],
    $kvForm: function (handle) {
        return KvPage.forms[handle];
    },

    // The media query of the touch layout, where the places the program sets give way to the
    // stylesheet's flow. kvotarium.css names it once, as the media of the rule that sets
    // --layout: touch; "not all" on a page without that stylesheet, which has no touch layout.
    $kvTouchQuery__deps: ["$KvPage"],
    $kvTouchQuery: function () {
        if (!KvPage.touch) {
            var query = "not all";
            for (var sheet of document.styleSheets) {
                try {
                    for (var rule of sheet.cssRules) {
                        for (var inner of rule.media && rule.cssRules || []) {
                            var style = inner.style;
                            if (style && style.getPropertyValue("--layout").trim() === "touch") {
                                query = rule.media.mediaText;
                            }
                        }
                    }
                } catch (e) {
                    // Another origin's sheet, which the page cannot read, and which is not ours.
                }
            }
            KvPage.touch = matchMedia(query);
        }
        return KvPage.touch;
    },

    // With a fine pointer the window keeps its size, scaled down as a whole where the viewport
    // is narrower; the touch layout fills the width by itself.
    $kvFit__deps: ["$kvTouchQuery"],
    $kvFit: function (form) {
        var element = form.element;
        if (!form.width || element.hidden) {
            return;
        }
        var scale = 1;
        var margin = 0;
        if (!kvTouchQuery().matches) {
            // The root's client width, not innerWidth: a mobile browser widens innerWidth to
            // content wider than its screen, and the window would then never shrink.
            margin = parseFloat(getComputedStyle(element).marginLeft) || 0;
            scale = Math.min(1, (document.documentElement.clientWidth - 2 * margin) / form.width);
        }
        element.style.transform = scale < 1 ? "scale(" + scale + ")" : "";
        // A transform leaves the layout box as it was: what follows the window (the page's bar)
        // comes up by what the scaling took off its height.
        element.style.marginBottom = scale < 1 ?
            margin - element.offsetHeight * (1 - scale) + "px" : "";
    },

    $kvRefit__deps: ["$KvPage", "$kvFit"],
    $kvRefit: function () {
        for (var handle in KvPage.forms) {
            kvFit(KvPage.forms[handle]);
        }
    },

    // A resize (a turned screen too) refits the window and places an open list anew; a change
    // of the pointer's kind changes the whole layout, and closes the list, as a press anywhere
    // outside the open list's box does.
    $kvWatchPage__deps: ["$KvPage", "$KvSeam", "$kvRefit", "$kvTouchQuery", "$kvListLayout",
                         "$kvListRender", "$kvDismissOpen"],
    $kvWatchPage: function () {
        if (KvPage.watching) {
            return;
        }
        KvPage.watching = true;
        window.addEventListener("resize", function () {
            kvRefit();
            var open = KvPage.openList;
            if (open) {
                kvListLayout(open);
                kvListRender(open);
            }
        });
        kvTouchQuery().addEventListener("change", function () {
            kvDismissOpen(KvSeam.ListDismissal.PointerKindChanged);
            kvRefit();
        });
        document.addEventListener("pointerdown", function (event) {
            kvDismissOpen(KvSeam.ListDismissal.PressOutside, event.target);
        }, true);
    },

    kv_form_create__deps: ["$KvPage", "$kvWatchPage"],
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
        var formHandle = KvPage.next++;
        KvPage.forms[formHandle] = { element: element, width: 0 };
        kvWatchPage();
        return formHandle;
    },

    kv_form_destroy__deps: ["$KvPage", "$kvForm"],
    kv_form_destroy: function (handle) {
        kvForm(handle).element.hidden = true;
        delete KvPage.forms[handle];
    },

    kv_form_caption__deps: ["$KvText"],
    kv_form_caption: function (pointer, length) {
        document.title = KvText.read(pointer, length);
    },

    kv_form_size__deps: ["$kvForm", "$kvFit"],
    kv_form_size: function (handle, width, height) {
        var form = kvForm(handle);
        form.width = width;
        form.element.style.width = width + "px";
        form.element.style.height = height + "px";
        kvFit(form);
    },

    kv_form_font__deps: ["$kvForm", "$KvText"],
    kv_form_font: function (handle, pointer, length, pixels) {
        var style = kvForm(handle).element.style;
        style.fontFamily = '"' + KvText.read(pointer, length).replace(/["\\]/g, "") + '"';
        style.fontSize = pixels + "px";
    },

    // Shows the form with the focus in the control FocusHandle, or where it cannot take it, in
    // the form's first field or button that can.
    kv_form_show__deps: ["$KvPage", "$kvForm", "$kvFit", "$kvShell"],
    kv_form_show: function (handle, focusHandle) {
        var form = kvForm(handle);
        form.element.hidden = false;
        kvFit(form);
        var wanted = KvPage.controls[focusHandle];
        var field = wanted && !wanted.field.disabled && !wanted.root.hidden ? wanted.field : null;
        if (!field) {
            for (var element of form.element.querySelectorAll("input, textarea, button")) {
                if (!element.disabled && !element.hidden && !element.closest("[hidden]")) {
                    field = element;
                    break;
                }
            }
        }
        if (field) {
            field.focus();
            if (field.tagName === "INPUT") {
                field.select();
            }
        }
        // For the page (boot.js): the window is ready, the moment bench/web/measure.mjs
        // measures to.
        kvShell.tellPage("ready");
    },

    kv_form_showing__deps: ["$kvForm"],
    kv_form_showing: function (handle) {
        var form = kvForm(handle);
        return form && !form.element.hidden ? 1 : 0;
    },
});
