// SPDX-License-Identifier: GPL-3.0-or-later
// The message box in the browser: the page's <dialog id="messagebox"> (PAGE.md), shown with
// showModal() by library_shell.js, which makes the rest of the page inert while it is up.
// ShowSystemMessageBox returns at once (shell/message_box.h says why that is sound).
//
// Here: the queue of boxes asked for while one is up, and what waits for the last one to close
// (WhenNoMessageBox). What is decided where: src/platform/BACKENDS.md, "The web backend".
//
// Why not Asyncify, which would let the call wait: it cannot unwind through a frame that
// catches exceptions (Emscripten 3.1.6's Asyncify knows neither WebAssembly's exceptions nor the
// invoke_ frames of their emulation in JavaScript), and every box is shown from inside one
// (Dispatch's try); it would also make
// the program larger and slower: measured with this program (MinSizeRel, Emscripten 3.1.6),
// -sASYNCIFY takes kvotarium.wasm from 143,571 to 286,480 bytes (52.6 to 75.9 KB gzipped), and
// every call on the way to a box would pay for the instrumentation.
#include "platform/shell/dispatch.h"
#include "platform/shell/message_box.h"
#include "platform/web/web_seam.h"
#include "platform/web/web_shell.h"

#include <deque>
#include <emscripten.h>
#include <utility>

extern "C" {
// library_shell.js. Shows the box: texts as UTF-16 units with their lengths (any unit, NUL and
// lone surrogates included, arrives as it is); Icon a TBoxIcon; First 1 for the first box of a
// run (none up before it), whose focus the page gives back after the last. Returns 1 when the
// dialog is up and kv_shell_message_box_closed will follow, 0 when it could not be shown (then
// the page has told the user another way, or not at all).
int kv_shell_show_message_box(const char16_t* Text, int TextLength, const char16_t* Caption,
                              int CaptionLength, const char16_t* Clip, int ClipLength, int Icon,
                              int First);
// Gives the focus back to the element that had it before the first of a run of boxes.
void kv_shell_message_boxes_done();
}

namespace {

struct TPendingBox {
    std::u16string Text;
    std::u16string Caption;
    unsigned Flags;
};

struct TBoxState {
    std::deque<TPendingBox> Queue;
    // A box is up: the page's dialog shows it, and kv_shell_message_box_closed will follow.
    bool Showing = false;
    // A run of boxes is on: one has been shown and kv_shell_message_boxes_done not yet called.
    bool InRun = false;
    std::deque<std::function<void()>> Waiting;
};

TBoxState& State() {
    static TBoxState Boxes;
    return Boxes;
}

TBoxIcon IconOf(unsigned Flags) {
    switch (Flags & MessageBoxFlag::IconMask) {
    case MessageBoxFlag::IconHand:
        return TBoxIcon::Stop;
    case MessageBoxFlag::IconAsterisk:
        return TBoxIcon::Information;
    default:
        return TBoxIcon::None;
    }
}

// Shows the next queued box, if any; true when one is up now.
bool ShowNext() {
    TBoxState& Boxes = State();
    while (!Boxes.Showing && !Boxes.Queue.empty()) {
        const TPendingBox Box = std::move(Boxes.Queue.front());
        Boxes.Queue.pop_front();
        const std::u16string Clip = MessageBoxClipboardText(Box.Text, Box.Caption);
        Boxes.Showing = kv_shell_show_message_box(
                            Box.Text.data(), LengthOf(Box.Text), Box.Caption.data(),
                            LengthOf(Box.Caption), Clip.data(), LengthOf(Clip),
                            static_cast<int>(IconOf(Box.Flags)), Boxes.InRun ? 0 : 1) != 0;
        Boxes.InRun = Boxes.InRun || Boxes.Showing;
    }
    return Boxes.Showing;
}

// The callbacks that waited, in order, each in a dispatch of its own; one that shows a box
// leaves the rest waiting for that box.
void RunWaiting() {
    TBoxState& Boxes = State();
    while (!Boxes.Showing && !Boxes.Waiting.empty()) {
        const std::function<void()> Then = std::move(Boxes.Waiting.front());
        Boxes.Waiting.pop_front();
        Dispatch(Then);
    }
}

// Ends a run of boxes: the focus back, and whatever waited for the boxes.
void EndRun() {
    State().InRun = false;
    kv_shell_message_boxes_done();
    RunWaiting();
}

} // namespace

int ShowSystemMessageBox(const std::u16string& Text, const std::u16string& Caption,
                         unsigned Flags) {
    TBoxState& Boxes = State();
    const bool First = !Boxes.Showing;
    Boxes.Queue.push_back({Text, Caption, Flags});
    if (First && !ShowNext()) {
        // Not shown (no dialog on the page): nothing is up, so nothing may wait for it.
        EndRun();
    }
    return MessageBoxButton::Ok;
}

bool WebMessageBoxShowing() {
    return State().Showing;
}

void WhenNoMessageBox(std::function<void()> Then) {
    if (!Then) {
        return;
    }
    TBoxState& Boxes = State();
    if (!Boxes.Showing && Boxes.Waiting.empty()) {
        Then();
        return;
    }
    Boxes.Waiting.push_back(std::move(Then));
}

// The page's OK (button, Return, Space, Escape): the next box, or else the focus back and
// whatever waited for the boxes.
extern "C" EMSCRIPTEN_KEEPALIVE void kv_shell_message_box_closed() {
    Dispatch([] {
        TBoxState& Boxes = State();
        if (!Boxes.Showing) {
            return;
        }
        Boxes.Showing = false;
        if (ShowNext()) {
            return;
        }
        EndRun();
    });
}
