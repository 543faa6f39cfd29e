// SPDX-License-Identifier: GPL-3.0-or-later
// The application object's browser side. There is no event loop of our own: the browser's is
// the loop, and every event reaches the program through a listener that dispatches it
// (Dispatch, platform/shell/dispatch.h). RunEventLoop hands the loop to the browser for good.
#include "platform/shell/application.h"
#include "platform/shell/format_settings.h"
#include "platform/web/web_controls.h"

#include <emscripten.h>

extern "C" {
// library_shell.js: the regional-settings watch (languagechange), with the window's icon
// already the page's own. The watch is always on; whether a change counts is
// UpdateFormatSettings's at the time it comes, so that turning it on later works too.
void kv_shell_start();
}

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
