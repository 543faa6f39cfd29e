// SPDX-License-Identifier: GPL-3.0-or-later
// The application object's browser side. There is no event loop of our own: the browser's is
// the loop, and every event reaches the program through a listener that dispatches it
// (Dispatch, platform/shell/dispatch.h). RunEventLoop hands the loop to the browser for good.
#include "platform/shell/application.h"
#include "platform/shell/format_settings.h"
#include "platform/shell/message_box.h"
#include "platform/web/web_controls.h"
#include "platform/web/web_text.h"

#include <emscripten.h>
#include <string>

extern "C" {
// library_shell.js: the regional-settings watch (languagechange), with the window's icon
// already the page's own. The watch is always on; whether a change counts is
// UpdateFormatSettings's at the time it comes, so that turning it on later works too.
void kv_shell_start();
// library_shell.js: the page's notice Index of those it has for the program's start, as
// TextFromPage asks for it; -1 when it has no such notice.
int kv_shell_start_notice(int Index, char16_t* Buffer, int Capacity);
}

namespace {

// The page's words for what went wrong before the program ran (a set of lists that could not
// be used, and which lists are used instead), each in the program's own error box, before the
// window shows: the page has no box of its own.
void ShowStartNotices() {
    for (int Index = 0;; ++Index) {
        const std::optional<std::u16string> Text =
            TextFromPage([Index](char16_t* Buffer, int Capacity) {
                return kv_shell_start_notice(Index, Buffer, Capacity);
            });
        if (!Text) {
            return;
        }
        Application.MessageBox(*Text, Application.Title,
                               MessageBoxFlag::OkButton | MessageBoxFlag::IconError);
    }
}

} // namespace

// The browser's state is the page's; nothing to keep here but that the toolkit is up.
struct TApplication::TToolkit {};

void TApplication::TToolkitDeleter::operator()(TToolkit* Toolkit) const noexcept {
    delete Toolkit;
}

bool TApplication::ToolkitRunning() const {
    return FToolkit != nullptr;
}

void TApplication::StartToolkit() {
    FToolkit.reset(new TToolkit);
    kv_shell_start();
    ShowStartNotices();
}

void TApplication::RunEventLoop() {
    // Leaves main for the browser's event loop without unwinding: the forms stay, and every
    // later event arrives through a listener. Run's clean-up after the loop never comes, as
    // a page has no end but its unloading.
    emscripten_exit_with_live_runtime();
}

void TApplication::EndEventLoop() {
    // A page is ended by the browser alone (closing the tab); nothing asks the program to.
}

void TApplication::CancelMouseMode() {
    CloseWebDropDownLists();
}

// The language change is reported by the page (library_shell.js) while the watch is on.
extern "C" EMSCRIPTEN_KEEPALIVE void kv_shell_language_changed() {
    Dispatch([] {
        if (Application.UpdateFormatSettings) {
            RefreshFormatSettings();
        }
    });
}
