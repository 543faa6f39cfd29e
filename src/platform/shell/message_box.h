// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system message box: text, caption and the flags of the classic box API.
//
// Only what the program asks for is offered: one OK button (MessageBoxFlag::OkButton) and an
// icon chosen by the icon bits (MessageBoxFlag::IconError is the stop icon). The box shows its
// text as plain text (never as rich text, so a quantity such as "<b>" is shown as typed), is
// application-modal, so that no other window of the program takes input while it is up, and
// copies its caption and text to the clipboard on Ctrl+C, as Windows' own message box does.
//
// Tests and tools replace the function that shows the box (SetMessageBoxFunction) to see what
// would be shown without a modal loop.

#include <functional>
#include <string>

// The flags, with the values of the classic box API (MB_OK, MB_ICONHAND ...), under names of
// their own: <windows.h> defines those as macros.
namespace MessageBoxFlag {
inline constexpr unsigned OkButton = 0x00000000;
inline constexpr unsigned IconHand = 0x00000010;
inline constexpr unsigned IconQuestion = 0x00000020;
inline constexpr unsigned IconExclamation = 0x00000030;
inline constexpr unsigned IconAsterisk = 0x00000040;
inline constexpr unsigned IconError = IconHand;
inline constexpr unsigned IconMask = 0x000000F0;
} // namespace MessageBoxFlag

// The buttons a box returns, with the classic API's values (IDOK).
namespace MessageBoxButton {
inline constexpr int Ok = 1;
} // namespace MessageBoxButton

// Shows a box and returns the button pressed (MessageBoxButton::Ok).
using TMessageBoxFunction =
    std::function<int(const std::u16string& Text, const std::u16string& Caption, unsigned Flags)>;

// Installs Function as the way boxes are shown and returns the one it replaces. An empty
// function restores the real box (ShowSystemMessageBox).
TMessageBoxFunction SetMessageBoxFunction(TMessageBoxFunction Function);

// Shows a box through the installed function.
int ShowMessageBox(const std::u16string& Text, const std::u16string& Caption, unsigned Flags);

// The text that Ctrl+C puts on the clipboard for a box: the caption, the text and the button
// between rules of hyphens, each line ended by "\n" (a backend whose clipboard wants CR LF
// converts).
std::u16string MessageBoxClipboardText(const std::u16string& Text, const std::u16string& Caption);

// Backend: shows the real box modally, owned by the program's active window (so that window
// takes no input while it is up and gets the focus back after), or on its own when no window
// of the program is active, and returns MessageBoxButton::Ok when the user has dismissed it.
//
// In the browser (web) it returns MessageBoxButton::Ok at once, with the box up, and the
// program carries on when the box is closed: the browser runs its event loop only between the
// program's calls, so no call can wait for a click. That is sound because every box the
// program shows is shown at the end of what it is doing: HandleException at the end of a
// dispatched event (Dispatch, and the report is the last thing that runs in it), the Om box at
// the end of its click handler, and FormCreate's failure at the end of AfterConstruction during
// start-up. Nothing after the box in the same call reads what the user did with it; the box
// keeps the page inert meanwhile, and the one thing that must wait (the main form's first Show,
// so that a start-up box comes before the window) waits for the box to close.
int ShowSystemMessageBox(const std::u16string& Text, const std::u16string& Caption, unsigned Flags);
