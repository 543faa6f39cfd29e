// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Win32 backend's files share among themselves: the window classes, the link from a
// native window to its peer, the catch-all around every window procedure, and the 96-dpi design
// scaled to the screen. Not for the window or the components.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <string>
#include <windows.h>

namespace Win32Backend {

// Private messages. A pick, and a list key that picks nothing, are handled after the native box
// has finished with them (its edit field shows the entry only after CBN_SELCHANGE).
inline constexpr UINT WM_KV_PICK = WM_APP + 1;
inline constexpr UINT WM_KV_SESSION_END = WM_APP + 3;
inline constexpr UINT WM_KV_RESHOW = WM_APP + 4;

// What the form's window procedure hands on to the peer of one of its controls.
class TWin32Control {
public:
    virtual ~TWin32Control() = default;
    // A notification (WM_COMMAND) from the control to its parent.
    virtual void Command(WORD /*Code*/) {}
    // Whether the control paints its background in the face colour of buttons.
    bool FaceColor = false;
};

// The peer of a native window (a control, or a combo box's edit field or list): set once, read by
// the form's window procedure.
void Bind(HWND Window, TWin32Control* Control);
void Unbind(HWND Window);
TWin32Control* ControlOf(HWND Window);

// The module the windows belong to.
HINSTANCE Instance();

// The window classes of the form and of the application's hidden window; registered once.
// The form's class name tells the message loop which windows take the dialog keys.
inline constexpr wchar_t FormClassName[] = L"TKvotariumForm";
const wchar_t* FormClass();
const wchar_t* ApplicationClass();

// The hidden top-level window of the application (broadcasts, the session's end, the owner of
// a box while no window is active); null before TApplication::Initialize.
HWND ApplicationWindow();

// Pixels of the 96-dpi design on this screen.
int Scale(int Pixels);

// The session is ending (WM_ENDSESSION) or the console asks the program to end.
void SessionEnding();

// Closes every open drop-down list without a pick.
void CloseDropDowns();

// Sets a window's accessible name and description (IAccPropServices); does nothing where the
// system has no such service. Until StartAccessibility, the texts are kept and set then; a
// window's kept texts go with its Unbind.
void Annotate(HWND Window, const std::u16string& Name, const std::u16string& Description);
// Starts COM and the accessibility service, once, and sets the texts kept so far: done when a
// form is shown, after it is on screen.
void StartAccessibility();
// Releases the service and ends COM, if started; kept texts are dropped.
void StopAccessibility();

inline const wchar_t* Wide(const std::u16string& Text) {
    return reinterpret_cast<const wchar_t*>(Text.c_str());
}

// The whole text of a window.
std::u16string WindowText(HWND Window);

// Runs Body; any C++ failure is reported (never let one cross into the system's code) and
// Failed is returned instead.
template <class TBody> LRESULT Guarded(TBody&& Body, LRESULT Failed) noexcept;

} // namespace Win32Backend

#include "platform/shell/dispatch.h"

template <class TBody> LRESULT Win32Backend::Guarded(TBody&& Body, LRESULT Failed) noexcept {
    try {
        return Body();
    } catch (...) {
        ReportException(std::current_exception());
        return Failed;
    }
}
