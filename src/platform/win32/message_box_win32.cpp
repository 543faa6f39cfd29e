// SPDX-License-Identifier: GPL-3.0-or-later
// The real message box: MessageBoxW, owned by the active window (which it disables while it is
// up), or by the application's hidden window while none is active (during start-up). Ctrl+C in
// the box puts its caption and text on the clipboard, as Windows' own box does; Wine's box does
// not, so a message filter on the box's thread does it.
#include "platform/shell/message_box.h"
#include "platform/win32/win32_backend.h"

#include <cstring>
#include <utility>

namespace {

struct TCopyRequest {
    std::u16string Text;
};

thread_local const TCopyRequest* CurrentBox = nullptr;
thread_local HHOOK CopyHook = nullptr;

// The box's text in Windows' own layout: rules of 27 hyphens, CR LF, each button's text
// followed by three spaces.
std::u16string ClipboardText(const std::u16string& Text, const std::u16string& Caption) {
    std::u16string Lines = MessageBoxClipboardText(Text, Caption);
    const std::u16string Button = u"\nOK\n";
    if (const auto At = Lines.rfind(Button); At != std::u16string::npos) {
        Lines.replace(At, Button.size(), u"\nOK   \n");
    }
    std::u16string Windows;
    for (const char16_t C : Lines) {
        if (C == u'\n') {
            Windows += u'\r';
        }
        Windows += C;
    }
    return Windows;
}

void PutOnClipboard(HWND Owner, const std::u16string& Text) {
    if (::OpenClipboard(Owner) == FALSE) {
        return;
    }
    ::EmptyClipboard();
    const std::size_t Bytes = (Text.size() + 1) * sizeof(char16_t);
    if (HGLOBAL Memory = ::GlobalAlloc(GMEM_MOVEABLE, Bytes)) {
        if (void* Target = ::GlobalLock(Memory)) {
            std::memcpy(Target, Text.c_str(), Bytes);
            ::GlobalUnlock(Memory);
            if (::SetClipboardData(CF_UNICODETEXT, Memory) == nullptr) {
                ::GlobalFree(Memory);
            }
        } else {
            ::GlobalFree(Memory);
        }
    }
    ::CloseClipboard();
}

LRESULT CALLBACK FilterBoxMessages(int Code, WPARAM WParam, LPARAM LParam) {
    const auto* Message = reinterpret_cast<const MSG*>(LParam);
    if (Code == MSGF_DIALOGBOX && CurrentBox != nullptr && Message != nullptr &&
        Message->message == WM_KEYDOWN && Message->wParam == 'C' && ::GetKeyState(VK_CONTROL) < 0 &&
        ::GetKeyState(VK_MENU) >= 0) {
        PutOnClipboard(::GetAncestor(Message->hwnd, GA_ROOT), CurrentBox->Text);
        return TRUE;
    }
    return ::CallNextHookEx(CopyHook, Code, WParam, LParam);
}

// The flags go to MessageBoxW as they are, and its answer is ours.
static_assert(MessageBoxFlag::OkButton == MB_OK && MessageBoxFlag::IconHand == MB_ICONHAND &&
              MessageBoxFlag::IconQuestion == MB_ICONQUESTION &&
              MessageBoxFlag::IconExclamation == MB_ICONEXCLAMATION &&
              MessageBoxFlag::IconAsterisk == MB_ICONASTERISK &&
              MessageBoxFlag::IconError == MB_ICONERROR &&
              MessageBoxFlag::IconMask == MB_ICONMASK && MessageBoxButton::Ok == IDOK);

} // namespace

int ShowSystemMessageBox(const std::u16string& Text, const std::u16string& Caption,
                         unsigned Flags) {
    HWND Owner = ::GetActiveWindow();
    if (Owner == nullptr) {
        Owner = Win32Backend::ApplicationWindow();
    }
    const TCopyRequest Request{ClipboardText(Text, Caption)};
    const TCopyRequest* const Outer = std::exchange(CurrentBox, &Request);
    const bool Hooked = CopyHook == nullptr;
    if (Hooked) {
        CopyHook =
            ::SetWindowsHookExW(WH_MSGFILTER, FilterBoxMessages, nullptr, ::GetCurrentThreadId());
    }
    ::MessageBoxW(Owner, Win32Backend::Wide(Text), Win32Backend::Wide(Caption), Flags);
    if (Hooked && CopyHook != nullptr) {
        ::UnhookWindowsHookEx(CopyHook);
        CopyHook = nullptr;
    }
    CurrentBox = Outer;
    return MessageBoxButton::Ok;
}
