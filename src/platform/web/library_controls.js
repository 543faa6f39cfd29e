// SPDX-License-Identifier: GPL-3.0-or-later
// The controls on the page's side (controls_web.cpp): each one's fields (KvControl), its
// elements and listeners as PAGE.md describes them, and what C++ asks of every kind. A box's
// typing is library_combo_typing.js's, its list library_combo_list.js's; the listeners here
// only hand each event to them. What is decided where: src/platform/BACKENDS.md, "The web
// backend".
//
// Every change the program makes to an element is made with the control's `quiet` set, so
// that whatever the element reports of it is never taken for the user's.
mergeInto(LibraryManager.library, {
    // A control on the page, of any kind: every field it has.
    $KvControl: function (kind, peer, dropDownCount) {
        // Its kind (TControlKind) and the C++ peer every report goes to.
        this.kind = kind;
        this.peer = peer;
        // The handle C++ knows it by (kv_control_create's answer).
        this.handle = 0;
        // Its component's name, which its ids follow ("" until it has one).
        this.name = "";
        // Up while the program changes the control (see above).
        this.quiet = false;
        // The element placed at the control's bounds, and the one with its text and focus
        // (the same for a button).
        this.root = null;
        this.field = null;
        // The hidden element of its accessible description, once it has one.
        this.description = null;
        // An edit's or the memo's copy of its text, which the touch layout wraps.
        this.shown = null;
        // A box's arrow, list (role=listbox) and the list's spacer, which makes its scroll range;
        // only a box has a list.
        this.arrow = null;
        this.list = null;
        this.spacer = null;
        // The most rows the open list shows (DropDownCount).
        this.dropDownCount = dropDownCount;
        // Whether the list is open, its highlighted row (-1: none), and its entries' count.
        this.open = false;
        this.listRow = -1;
        this.count = 0;
        // A row's height in pixels, measured as the list opens, and the rows the open list
        // shows (0 while closed).
        this.rowHeight = 0;
        this.shownRows = 0;
        // The rows drawn, the elements by their row; only those in view are.
        this.rows = new Map();
        // Entries were appended to the open list, which is laid out again at the end of the
        // task (kvSettle).
        this.layoutPending = false;
        // The composition under way (kvStartComposition), or null.
        this.composing = null;
    },

    // The control of Handle (see KvPage).
    $kvControl__deps: ["$KvPage"],
    $kvControl: function (handle) {
        return KvPage.controls[handle];
    },

    $kvElement: function (tag, attributes) {
        var element = document.createElement(tag);
        for (var name in attributes) {
            element.setAttribute(name, attributes[name]);
        }
        return element;
    },

    // Element's events of Type go to Handler(control, event).
    $kvListen: function (control, element, type, handler, options) {
        element.addEventListener(type, function (event) {
            handler(control, event);
        }, options);
    },

    // The ids follow the component's name, and until it has one a provisional name made from
    // the handle, so that the ARIA links hold from the start.
    $kvApplyIds__deps: ["$kvOptionId"],
    $kvApplyIds: function (control) {
        var name = control.name || "control-" + control.handle;
        control.field.id = name;
        if (control.root !== control.field) {
            control.root.id = name + "-box";
        }
        if (control.list) {
            control.arrow.id = name + "-arrow";
            control.list.id = name + "-list";
            control.field.setAttribute("aria-controls", control.list.id);
            control.rows.forEach(function (option, index) {
                option.id = kvOptionId(control, index);
            });
        }
        if (control.description) {
            control.description.id = name + "-description";
            control.field.setAttribute("aria-describedby", control.description.id);
        }
    },

    $kvMakeCombo__deps: ["$kvElement", "$kvListen", "$kvBeforeInput", "$kvComboEdited",
                         "$kvStartComposition", "$kvCompositionEnded", "$kvKeyDown", "$kvWheel",
                         "$kvListBlurred", "$kvArrowPressed", "$kvKeepFocus", "$kvListClicked",
                         "$kvListHovered", "$kvListRender"],
    $kvMakeCombo: function (control) {
        var root = kvElement("div", { "class": "combo" });
        var field = kvElement("input", {
            "type": "text", "role": "combobox", "aria-autocomplete": "none",
            "aria-expanded": "false", "autocomplete": "off", "autocapitalize": "off",
            "autocorrect": "off", "spellcheck": "false", "writingsuggestions": "false",
        });
        var arrow = kvElement("div", { "class": "arrow", "aria-hidden": "true" });
        // Out of tab order: an engine may otherwise make a scrolling element a stop of Tab.
        var list = kvElement("div", { "class": "list", "role": "listbox", "tabindex": "-1" });
        list.hidden = true;
        var spacer = kvElement("div", { "class": "spacer", "aria-hidden": "true" });
        list.appendChild(spacer);
        root.appendChild(field);
        root.appendChild(arrow);
        root.appendChild(list);
        control.root = root;
        control.field = field;
        control.arrow = arrow;
        control.list = list;
        control.spacer = spacer;

        kvListen(control, field, "beforeinput", kvBeforeInput);
        kvListen(control, field, "input", kvComboEdited);
        kvListen(control, field, "compositionstart", kvStartComposition);
        kvListen(control, field, "compositionend", kvCompositionEnded);
        kvListen(control, field, "keydown", kvKeyDown);
        kvListen(control, field, "blur", kvListBlurred);
        // The listbox holds the focus of a list opened by a tap (so that no on-screen keyboard
        // comes up, and a hardware keyboard still works the list).
        kvListen(control, list, "keydown", kvKeyDown);
        kvListen(control, list, "blur", kvListBlurred);
        kvListen(control, arrow, "pointerdown", kvArrowPressed);
        kvListen(control, arrow, "mousedown", kvKeepFocus);
        kvListen(control, list, "mousedown", kvKeepFocus);
        kvListen(control, list, "click", kvListClicked);
        kvListen(control, list, "pointermove", kvListHovered);
        kvListen(control, list, "scroll", kvListRender);
        kvListen(control, root, "wheel", kvWheel, { passive: false });
    },

    // An edit or the memo: the field in a box of its own, beside a copy of its text (hidden
    // from assistive technology), which the touch layout wraps to give the box the height of
    // the whole text.
    $kvMakeField__deps: ["$KvSeam", "$kvElement", "$kvListen", "$kvFieldEdited"],
    $kvMakeField: function (control) {
        var memo = control.kind === KvSeam.ControlKind.Memo;
        var field = memo ? kvElement("textarea", {}) :
            kvElement("input", { "type": "text", "autocomplete": "off" });
        field.setAttribute("spellcheck", "false");
        field.setAttribute("writingsuggestions", "false");
        var root = kvElement("div", { "class": "edit" });
        var shown = kvElement("div", { "class": "shown", "aria-hidden": "true" });
        root.appendChild(field);
        root.appendChild(shown);
        control.root = root;
        control.field = field;
        control.shown = shown;
        kvListen(control, field, "input", kvFieldEdited);
    },

    $kvShowText__deps: ["$KvSeam"],
    $kvShowText: function (control) {
        if (control.shown) {
            // A last line break still makes a line, as in the field.
            var memo = control.kind === KvSeam.ControlKind.Memo;
            control.shown.textContent = control.field.value + (memo ? " " : "");
        }
    },

    // An edit's or the memo's input: its copy follows; the memo's edit goes to C++.
    $kvFieldEdited__deps: ["$KvSeam", "$kvShowText"],
    $kvFieldEdited: function (control) {
        kvShowText(control);
        if (control.kind === KvSeam.ControlKind.Memo && !control.quiet) {
            _kv_memo_edited(control.peer);
        }
    },

    $kvButtonClicked: function (control) {
        if (!control.quiet) {
            _kv_button_clicked(control.peer);
        }
    },

    kv_control_create__deps: ["$KvPage", "$KvSeam", "$KvControl", "$kvElement", "$kvListen",
                              "$kvApplyIds", "$kvMakeCombo", "$kvMakeField", "$kvButtonClicked"],
    kv_control_create: function (formHandle, kind, peer, dropDownCount) {
        var control = new KvControl(kind, peer, dropDownCount);
        var kinds = KvSeam.ControlKind;
        if (kind === kinds.ComboBox) {
            kvMakeCombo(control);
        } else if (kind === kinds.Button) {
            control.root = control.field = kvElement("button", { "type": "button" });
            kvListen(control, control.field, "click", kvButtonClicked);
        } else {
            kvMakeField(control);
        }
        KvPage.forms[formHandle].element.appendChild(control.root);
        control.handle = KvPage.next++;
        KvPage.controls[control.handle] = control;
        kvApplyIds(control);
        return control.handle;
    },

    kv_control_destroy__deps: ["$KvPage", "$kvControl"],
    kv_control_destroy: function (handle) {
        var control = kvControl(handle);
        // Its list went with the rules (TWebComboBox's destructor); its blur is no dismissal.
        control.quiet = true;
        control.root.remove();
        if (control.description) {
            control.description.remove();
        }
        delete KvPage.controls[handle];
    },

    kv_control_name__deps: ["$kvControl", "$kvApplyIds", "$kvActiveDescendant"],
    kv_control_name: function (handle, name) {
        var control = kvControl(handle);
        control.name = UTF8ToString(name);
        kvApplyIds(control);
        if (control.list) {
            kvActiveDescendant(control);
        }
    },

    kv_control_bounds__deps: ["$kvControl"],
    kv_control_bounds: function (handle, left, top, width, height) {
        var style = kvControl(handle).root.style;
        style.left = left + "px";
        style.top = top + "px";
        style.width = width + "px";
        style.height = height + "px";
    },

    kv_control_enabled__deps: ["$kvControl", "$KvSeam", "$kvDismiss"],
    kv_control_enabled: function (handle, enabled) {
        var control = kvControl(handle);
        control.field.disabled = !enabled;
        if (control.list) {
            control.root.classList.toggle("disabled", !enabled);
            if (!enabled) {
                kvDismiss(control, KvSeam.ListDismissal.Disabled);
            }
        }
    },

    kv_control_visible__deps: ["$kvControl", "$KvSeam", "$kvDismiss"],
    kv_control_visible: function (handle, visible) {
        var control = kvControl(handle);
        control.root.hidden = !visible;
        if (!visible && control.list) {
            kvDismiss(control, KvSeam.ListDismissal.Hidden);
        }
    },

    kv_control_focus__deps: ["$kvControl"],
    kv_control_focus: function (handle) {
        kvControl(handle).field.focus();
    },

    kv_control_focused__deps: ["$kvControl"],
    kv_control_focused: function (handle) {
        return document.activeElement === kvControl(handle).field ? 1 : 0;
    },

    kv_control_color__deps: ["$kvControl"],
    kv_control_color: function (handle, buttonFace) {
        var classes = kvControl(handle).root.classList;
        classes.toggle("btnface", !!buttonFace);
        classes.toggle("window", !buttonFace);
    },

    kv_control_accessible__deps: ["$kvControl", "$KvText", "$kvElement",
                                  "$kvApplyIds"],
    kv_control_accessible: function (handle, name, nameLength, description, descriptionLength) {
        var control = kvControl(handle);
        var label = KvText.read(name, nameLength);
        control.field.setAttribute("aria-label", label);
        if (control.list) {
            control.list.setAttribute("aria-label", label);
        }
        if (!control.description) {
            control.description = kvElement("span", {});
            control.description.hidden = true;
            control.root.after(control.description);
        }
        control.description.textContent = KvText.read(description, descriptionLength);
        kvApplyIds(control);
    },

    kv_control_text__deps: ["$kvControl", "$KvSeam", "$KvText"],
    kv_control_text: function (handle, buffer, capacity) {
        var control = kvControl(handle);
        var kinds = KvSeam.ControlKind;
        var text = control.kind === kinds.Button ? control.field.textContent : control.field.value;
        if (control.kind === kinds.Memo) {
            text = text.replace(/\r?\n/g, "\r\n");
        }
        return KvText.write(text, buffer, capacity);
    },

    kv_control_set_text__deps: ["$kvControl", "$KvSeam", "$KvText", "$KvStatus",
                                "$kvShowText"],
    kv_control_set_text: function (handle, pointer, length) {
        var control = kvControl(handle);
        var kinds = KvSeam.ControlKind;
        var field = control.field;
        var text = KvText.read(pointer, length);
        control.quiet = true;
        if (control.kind === kinds.Button) {
            field.textContent = text;
        } else if (control.kind === kinds.Memo) {
            field.value = text.replace(/\r\n/g, "\n");
        } else {
            field.value = text;
            field.setSelectionRange(0, 0);
            field.scrollLeft = 0;
        }
        kvShowText(control);
        KvStatus.changed(field, text);
        control.quiet = false;
    },
});
