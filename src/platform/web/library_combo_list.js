// SPDX-License-Identifier: GPL-3.0-or-later
// A box's list on the page's side (controls_web.cpp): what the user does to it (the arrow, a
// row clicked or hovered, every close), reported to the list's rules (ListRules, through
// kv_combo_list_event), and the list as they have it shown: open or closed, placed, scrolled,
// and its rows in view drawn, with their ARIA. What is decided where:
// src/platform/BACKENDS.md, "The web backend".
mergeInto(LibraryManager.library, {
    // Taller lists are drawn on a scroll range of this height, scaled, since every engine has a
    // limit on an element's height (Firefox's is near 17.9 million pixels).
    $kvMaxScrollHeight: 8000000,

    // What happened to the box's list, for the list's rules to judge, with the list as the
    // page shows it (TListEvent, kv_combo_list_event).
    $kvListEvent__deps: ["$kvVisibleRows"],
    $kvListEvent: function (control, event, arg) {
        _kv_combo_list_event(control.peer, event, arg, control.open ? 1 : 0, control.listRow,
            kvVisibleRows(control));
    },

    // Something that may close the box's list (ListRules::Dismiss).
    $kvDismiss__deps: ["$KvSeam", "$kvListEvent"],
    $kvDismiss: function (control, cause) {
        kvListEvent(control, KvSeam.ListEvent.Dismiss, cause);
    },

    // The open list, if there is one and Target (if given) is outside its box, for Cause.
    $kvDismissOpen__deps: ["$KvPage", "$kvDismiss"],
    $kvDismissOpen: function (cause, target) {
        var open = KvPage.openList;
        if (open && !(target && open.root.contains(target))) {
            kvDismiss(open, cause);
        }
    },

    // The field or the list lost the focus: to the other of the two, or away from the box.
    $kvListBlurred__deps: ["$KvSeam", "$kvDismiss"],
    $kvListBlurred: function (control, event) {
        if (!control.quiet) {
            kvDismiss(control, control.root.contains(event.relatedTarget) ?
                KvSeam.ListDismissal.FocusWithin : KvSeam.ListDismissal.FocusLeft);
        }
    },

    // The focus stays in the field while the arrow or the list is clicked.
    $kvKeepFocus: function (control, event) {
        event.preventDefault();
    },

    $kvArrowPressed__deps: ["$KvSeam", "$kvListEvent"],
    $kvArrowPressed: function (control, event) {
        var field = control.field;
        if (event.button !== 0 || field.disabled) {
            return;
        }
        event.preventDefault();
        if (event.pointerType !== "touch") {
            field.focus();
        }
        kvListEvent(control, KvSeam.ListEvent.Arrow, 0);
        // A tap leaves the focus in the list, so that no on-screen keyboard comes up.
        if (control.open && document.activeElement !== field) {
            control.list.focus({ preventScroll: true });
        }
    },

    // An event on one of the list's rows, as Kind (TListEvent) with the row; none off a row.
    $kvRowEvent__deps: ["$kvListEvent"],
    $kvRowEvent: function (control, event, kind) {
        var option = event.target.closest("[role=option]");
        if (option && control.list.contains(option)) {
            kvListEvent(control, kind, Number(option.dataset.index));
        }
    },

    $kvListClicked__deps: ["$KvSeam", "$kvRowEvent"],
    $kvListClicked: function (control, event) {
        kvRowEvent(control, event, KvSeam.ListEvent.Click);
    },

    $kvListHovered__deps: ["$KvSeam", "$kvRowEvent"],
    $kvListHovered: function (control, event) {
        if (event.pointerType === "mouse") {
            kvRowEvent(control, event, KvSeam.ListEvent.Hover);
        }
    },

    $kvWantedRows: function (control) {
        return Math.max(1, Math.min(control.dropDownCount, control.count));
    },

    // The rows the open list really shows, which Page Up and Page Down go by.
    $kvVisibleRows__deps: ["$kvWantedRows"],
    $kvVisibleRows: function (control) {
        return control.shownRows || kvWantedRows(control);
    },

    // On a touch screen the list stays within the visible part of the screen: below the box,
    // shorter where there is no room for all its rows, or upward where there is more room
    // above. With a mouse it drops down below, as on the desktop.
    $kvPlace__deps: ["$kvWantedRows", "$kvTouchQuery"],
    $kvPlace: function (control) {
        var rows = kvWantedRows(control);
        var upward = false;
        if (kvTouchQuery().matches) {
            var box = control.root.getBoundingClientRect();
            var view = window.visualViewport;
            var top = view ? view.offsetTop : 0;
            var bottom = top + (view ? view.height : window.innerHeight);
            // The list's two borders take a pixel each.
            var room = function (space) {
                return Math.max(1, Math.floor((space - 2) / control.rowHeight));
            };
            var below = room(bottom - box.bottom);
            var above = room(box.top - top);
            upward = below < rows && above > below;
            rows = Math.min(rows, upward ? above : below);
        }
        control.shownRows = rows;
        control.list.classList.toggle("upward", upward);
        control.list.style.height = rows * control.rowHeight + "px";
    },

    // How far the list scrolls for a row: a row's height, or on a scaled range the range's
    // pixels shared among the rows that scroll past; 0 when nothing scrolls.
    $kvPixelsPerRow__deps: ["$kvMaxScrollHeight"],
    $kvPixelsPerRow: function (control) {
        if (control.count * control.rowHeight <= kvMaxScrollHeight) {
            return control.rowHeight;
        }
        var view = control.list.clientHeight;
        var range = kvMaxScrollHeight - view;
        var rows = control.count - view / control.rowHeight;
        return range > 0 && rows > 0 ? range / rows : 0;
    },

    // The row (fractional) at the top of the list's view.
    $kvFirstRow__deps: ["$kvPixelsPerRow"],
    $kvFirstRow: function (control) {
        var pixels = kvPixelsPerRow(control);
        return pixels ? control.list.scrollTop / pixels : 0;
    },

    $kvMeasure__deps: ["$kvElement"],
    $kvMeasure: function (control) {
        var probe = kvElement("div", { "role": "option", "aria-hidden": "true" });
        probe.textContent = "Xg";
        control.list.appendChild(probe);
        // The stylesheet's row height (kvotarium.css, .list [role=option]) as drawn; 13 only
        // where nothing can be measured (a page without the stylesheet, or not drawn), which
        // keeps the scroll maths from dividing by 0.
        control.rowHeight = probe.offsetHeight || 13;
        probe.remove();
    },

    $kvListLayout__deps: ["$kvPlace", "$kvMaxScrollHeight"],
    $kvListLayout: function (control) {
        control.count = _kv_combo_count(control.peer);
        kvPlace(control);
        control.spacer.style.height =
            Math.min(control.count * control.rowHeight, kvMaxScrollHeight) + "px";
    },

    // The id of the element of Row, which aria-activedescendant names.
    $kvOptionId: function (control, row) {
        return control.field.id + "-option-" + row;
    },

    $kvOption__deps: ["malloc", "free", "$KvText", "$kvElement", "$kvOptionId"],
    $kvOption: function (control, index) {
        var option = kvElement("div", { "role": "option", "aria-posinset": String(index + 1) });
        option.dataset.index = String(index);
        option.id = kvOptionId(control, index);
        var out = _malloc(4);
        var pointer = _kv_combo_entry(control.peer, index, out);
        var units = HEAP32[out >> 2];
        _free(out);
        // Never markup: an entry is shown as the letters it holds.
        option.textContent = KvText.read(pointer, units);
        return option;
    },

    // Draws the rows in view, and only those.
    $kvListRender__deps: ["$kvFirstRow", "$kvOption", "$kvActiveDescendant"],
    $kvListRender: function (control) {
        if (!control.open) {
            return;
        }
        var list = control.list;
        var top = list.scrollTop;
        var first = kvFirstRow(control);
        var view = list.clientHeight / control.rowHeight;
        var from = Math.max(0, Math.floor(first));
        var to = Math.min(control.count, Math.ceil(first + view) + 1);
        control.rows.forEach(function (option, index) {
            if (index < from || index >= to) {
                option.remove();
                control.rows.delete(index);
            }
        });
        var next = null;
        for (var index = to - 1; index >= from; index--) {
            var option = control.rows.get(index);
            if (!option) {
                option = kvOption(control, index);
                list.insertBefore(option, next);
                control.rows.set(index, option);
            }
            option.style.top = top + (index - first) * control.rowHeight + "px";
            option.setAttribute("aria-selected", index === control.listRow ? "true" : "false");
            // Set on every draw: the list may have grown since the row was made.
            option.setAttribute("aria-setsize", String(control.count));
            next = option;
        }
        kvActiveDescendant(control);
    },

    // Does now what waits for the end of the current task: the layout of an open list that has
    // grown. The window tests, which dispatch every event from inside one long task, call it
    // where the browser would have run its microtasks.
    $kvSettle__deps: ["$KvPage", "$kvListLayout", "$kvListRender"],
    $kvSettle: function () {
        for (var handle in KvPage.controls) {
            var control = KvPage.controls[handle];
            if (control.layoutPending) {
                control.layoutPending = false;
                if (control.open) {
                    kvListLayout(control);
                    kvListRender(control);
                }
            }
        }
    },

    // Written only when it changes: the list draws at every scroll.
    $kvActiveDescendant: function (control) {
        var option = control.open && control.rows.get(control.listRow);
        var id = option && option.id ? option.id : null;
        [control.field, control.list].forEach(function (element) {
            if (element.getAttribute("aria-activedescendant") === id) {
                return;
            }
            if (id) {
                element.setAttribute("aria-activedescendant", id);
            } else {
                element.removeAttribute("aria-activedescendant");
            }
        });
    },

    // Scrolls the list as little as brings Row into view.
    $kvScrollTo__deps: ["$kvFirstRow", "$kvPixelsPerRow"],
    $kvScrollTo: function (control, row) {
        var list = control.list;
        var first = kvFirstRow(control);
        var view = list.clientHeight / control.rowHeight;
        var wanted = row < first ? row : row + 1 > first + view ? row + 1 - view : first;
        if (wanted !== first) {
            list.scrollTop = wanted * kvPixelsPerRow(control);
        }
    },

    // Opens the list with Row (-1: none) its row.
    $kvOpenList__deps: ["$KvPage", "$KvSeam", "$kvDismissOpen", "$kvMeasure", "$kvListLayout",
                        "$kvScrollTo", "$kvListRender"],
    $kvOpenList: function (control, row) {
        if (control.open || control.field.disabled) {
            return;
        }
        kvDismissOpen(KvSeam.ListDismissal.OtherListOpened);
        control.open = true;
        KvPage.openList = control;
        control.list.hidden = false;
        kvMeasure(control);
        kvListLayout(control);
        control.list.scrollTop = 0;
        control.listRow = row;
        if (row >= 0) {
            kvScrollTo(control, row);
        }
        control.field.setAttribute("aria-expanded", "true");
        kvListRender(control);
    },

    $kvCloseList__deps: ["$KvPage", "$kvActiveDescendant"],
    $kvCloseList: function (control) {
        if (!control.open) {
            return;
        }
        control.open = false;
        if (KvPage.openList === control) {
            KvPage.openList = null;
        }
        if (document.activeElement === control.list) {
            control.list.blur();
        }
        control.shownRows = 0;
        control.list.hidden = true;
        control.rows.forEach(function (option) {
            option.remove();
        });
        control.rows.clear();
        control.field.setAttribute("aria-expanded", "false");
        kvActiveDescendant(control);
    },

    // The open list's highlighted row is now Row, scrolled into view if Scroll.
    kv_combo_row__deps: ["$kvControl", "$kvScrollTo", "$kvListRender"],
    kv_combo_row: function (handle, row, scroll) {
        var control = kvControl(handle);
        if (control.open) {
            control.listRow = row;
            if (scroll && row >= 0) {
                kvScrollTo(control, row);
            }
            kvListRender(control);
        }
    },

    kv_combo_open__deps: ["$kvControl", "$kvOpenList"],
    kv_combo_open: function (handle, row) {
        kvOpenList(kvControl(handle), row);
    },

    kv_combo_close__deps: ["$kvControl", "$kvCloseList"],
    kv_combo_close: function (handle) {
        kvCloseList(kvControl(handle));
    },

    // A burst of appends to an open list is laid out once, when the task that appends ends.
    kv_combo_entries_added__deps: ["$kvControl", "$kvSettle"],
    kv_combo_entries_added: function (handle) {
        var control = kvControl(handle);
        if (control.open && !control.layoutPending) {
            control.layoutPending = true;
            queueMicrotask(kvSettle);
        }
    },

    kv_combo_dismissal__deps: ["$kvControl", "$kvDismiss"],
    kv_combo_dismissal: function (handle, cause) {
        kvDismiss(kvControl(handle), cause);
    },

    kv_lists_close_all__deps: ["$KvSeam", "$kvDismissOpen"],
    kv_lists_close_all: function () {
        kvDismissOpen(KvSeam.ListDismissal.MouseModeCancelled);
    },
});
