// SPDX-License-Identifier: GPL-3.0-or-later
// The application object's Win32 side: the hidden application window (the regional settings'
// broadcast, the session's end, the owner of a box while no window is active), the message
// loop with the dialog keys (Tab, Shift+Tab), and the tear-down. Also the shell's other
// system functions: the decimal symbol and the session's end.
#include "platform/shell/application.h"
#include "platform/shell/format_settings.h"
#include "platform/shell/session_end.h"
#include "platform/win32/regional_settings.h"
#include "platform/win32/win32_access.h"
#include "platform/win32/win32_backend.h"

#include <commctrl.h>
#include <cstdlib>
#include <utility>

namespace {

HWND TheApplicationWindow = nullptr;

std::function<void()>& SessionEndHandler() {
    static std::function<void()> Handler;
    return Handler;
}

TDecimalSeparatorReader& SeparatorReader() {
    static TDecimalSeparatorReader Reader = UserDecimalSeparator;
    return Reader;
}

LRESULT CALLBACK ApplicationProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    return Win32Backend::Guarded(
        [&]() -> LRESULT {
            switch (Message) {
            case WM_SETTINGCHANGE:
                // "intl" names a change of the regional settings; a change sent without a name
                // may be one as well, and reading the symbol again costs nothing.
                if (Application.UpdateFormatSettings) {
                    RefreshFormatSettings();
                }
                return 0;
            case WM_CLOSE:
                // A request to close the application (taskkill asks every top-level window of
                // the process) closes the main window, as its close button does; the hidden
                // window itself lives as long as the application.
                if (TForm* Main = Application.MainForm()) {
                    ::PostMessageW(Win32Window(Main), WM_CLOSE, 0, 0);
                }
                return 0;
            case WM_QUERYENDSESSION:
                return TRUE;
            case WM_ENDSESSION:
                if (WParam != FALSE) {
                    Win32Backend::SessionEnding();
                }
                return 0;
            case Win32Backend::WM_KV_SESSION_END:
                Win32Backend::SessionEnding();
                return 0;
            default:
                return ::DefWindowProcW(Window, Message, WParam, LParam);
            }
        },
        0);
}

// The console's Ctrl+C, its closing, a log-off or shut-down seen by a console: handed to the
// application window's thread, the program's one user-interface thread.
BOOL WINAPI ConsoleControl(DWORD /*Event*/) {
    if (TheApplicationWindow == nullptr) {
        return FALSE;
    }
    ::PostMessageW(TheApplicationWindow, Win32Backend::WM_KV_SESSION_END, 0, 0);
    return TRUE;
}

} // namespace

namespace Win32Backend {

const wchar_t* ApplicationClass() {
    static const ATOM Class = [] {
        WNDCLASSEXW Description{};
        Description.cbSize = sizeof Description;
        Description.lpfnWndProc = ApplicationProcedure;
        Description.hInstance = Instance();
        Description.hIcon = ::LoadIconW(Instance(), L"MAINICON");
        Description.lpszClassName = L"TKvotariumApplication";
        return ::RegisterClassExW(&Description);
    }();
    return reinterpret_cast<const wchar_t*>(static_cast<ULONG_PTR>(Class));
}

HWND ApplicationWindow() {
    return TheApplicationWindow;
}

void SessionEnding() {
    if (const std::function<void()>& Handler = SessionEndHandler()) {
        Handler();
    }
    // The system may end the process as soon as WM_ENDSESSION returns, and its exit status
    // would then not be 0. Nothing is saved, so the program ends here, with 0, as closing the
    // window ends it.
    std::exit(0);
}

} // namespace Win32Backend

// ---------------------------------------------------------------------------------------------

struct TApplication::TToolkit {
    HWND Window = nullptr;
};

void TApplication::TToolkitDeleter::operator()(TToolkit* Toolkit) const noexcept {
    if (Toolkit->Window != nullptr) {
        ::SetConsoleCtrlHandler(ConsoleControl, FALSE);
        TheApplicationWindow = nullptr;
        ::DestroyWindow(Toolkit->Window);
    }
    Win32Backend::StopAccessibility();
    delete Toolkit;
}

bool TApplication::ToolkitRunning() const {
    return FToolkit != nullptr && FToolkit->Window != nullptr;
}

void TApplication::CancelMouseMode() {
    Win32Backend::CloseDropDowns();
    if (HWND Capture = ::GetCapture()) {
        ::SendMessageW(Capture, WM_CANCELMODE, 0, 0);
        ::ReleaseCapture();
    }
}

void TApplication::StartToolkit() {
    FToolkit.reset(new TToolkit);
    // COM starts with the accessibility service, once the first form is shown.
    INITCOMMONCONTROLSEX Controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&Controls);

    // A hidden top-level window, not a message-only one: broadcasts reach top-level windows only.
    FToolkit->Window =
        ::CreateWindowExW(WS_EX_TOOLWINDOW, Win32Backend::ApplicationClass(), L"", WS_POPUP, 0, 0,
                          0, 0, nullptr, nullptr, Win32Backend::Instance(), nullptr);
    TheApplicationWindow = FToolkit->Window;
    ::SetConsoleCtrlHandler(ConsoleControl, TRUE);
}

void TApplication::RunEventLoop() {
    MSG Message{};
    while (::GetMessageW(&Message, nullptr, 0, 0) > 0) {
        // Tab and Shift+Tab move between the controls of the form the message is for.
        HWND Root = Message.hwnd != nullptr ? ::GetAncestor(Message.hwnd, GA_ROOT) : nullptr;
        wchar_t Class[32] = {};
        if (Root != nullptr && ::GetClassNameW(Root, Class, 32) > 0 &&
            std::wstring_view(Class) == Win32Backend::FormClassName &&
            ::IsDialogMessageW(Root, &Message) != FALSE) {
            continue;
        }
        ::TranslateMessage(&Message);
        ::DispatchMessageW(&Message);
    }
}

void TApplication::EndEventLoop() {
    ::PostQuitMessage(0);
}

// ---------------------------------------------------------------------------------------------

TFormatSettings UserFormatSettings() {
    TFormatSettings Settings;
    Settings.DecimalSeparator = SeparatorReader()();
    return Settings;
}

TDecimalSeparatorReader SetDecimalSeparatorReader(TDecimalSeparatorReader Reader) {
    return std::exchange(SeparatorReader(), Reader != nullptr ? Reader : UserDecimalSeparator);
}

HWND Win32ApplicationWindow() {
    return TheApplicationWindow;
}

void WatchSessionEnd(std::function<void()> OnEnd) {
    SessionEndHandler() = std::move(OnEnd);
}
