// SPDX-License-Identifier: GPL-3.0-or-later
// The page's status region (PAGE.md, #status): a polite live region outside the window that
// says the new text of the field it names (data-field, the answer), without moving the focus,
// so that a screen reader hears the answer that a pick or a typed entry made.
//
// Its timing is drawing, not a rule: every pick and every key of a number typed may make a new
// answer, and a screen reader would say each; the region takes the latest once no newer one has
// come for the page's data-settle-ms. A text that is empty, or that the region said last, is
// not said; nor is the text the field shows before the window is first shown.
mergeInto(LibraryManager.library, {
    $KvStatus: {
        timer: 0,
        said: "",

        // The field (an element) shows Text now.
        changed: function (field, text) {
            var region = document.getElementById("status");
            if (!region || region.dataset.field !== field.id) {
                return;
            }
            clearTimeout(KvStatus.timer);
            if (field.closest("[hidden]")) {
                KvStatus.said = text;
                return;
            }
            if (text) {
                KvStatus.timer = setTimeout(function () {
                    if (text !== KvStatus.said) {
                        KvStatus.said = text;
                        region.textContent = text;
                    }
                }, Number(region.dataset.settleMs));
            }
        },
    },
});
