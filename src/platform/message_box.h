// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system message box: text, caption and the flags of the classic box API.
//
// Only what the program asks for is offered: one OK button (MB_OK) and an icon chosen by the
// icon bits (MB_ICONERROR is the stop icon). The box shows its text as plain text (never as
// rich text, so a quantity such as "<b>" is shown as typed), is application-modal, so that no
// other window of the program takes input while it is up, and copies its caption and text to
// the clipboard on Ctrl+C, as desktop users know from other systems' message boxes.
//
// Tests and tools replace the function that shows the box (SetMessageBoxFunction) to see what
// would be shown without a modal loop.

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

inline constexpr unsigned MB_OK = 0x00000000;
inline constexpr unsigned MB_ICONHAND = 0x00000010;
inline constexpr unsigned MB_ICONQUESTION = 0x00000020;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x00000030;
inline constexpr unsigned MB_ICONASTERISK = 0x00000040;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONMASK = 0x000000F0;

inline constexpr int IDOK = 1;

// Shows a box and returns the button pressed (IDOK).
using TMessageBoxFunction =
    std::function<int(const QString& Text, const QString& Caption, unsigned Flags)>;

// Installs Function as the way boxes are shown and returns the one it replaces. An empty
// function restores the real box (ShowSystemMessageBox).
TMessageBoxFunction SetMessageBoxFunction(TMessageBoxFunction Function);

// Shows a box through the installed function.
int ShowMessageBox(const QString& Text, const QString& Caption, unsigned Flags);

// The real box, built but not shown: owned by Parent (nullptr: a box of its own).
std::unique_ptr<QMessageBox> CreateSystemMessageBox(const QString& Text, const QString& Caption,
                                                    unsigned Flags, QWidget* Parent);

// The text that Ctrl+C puts on the clipboard for a box.
QString MessageBoxClipboardText(const QString& Text, const QString& Caption);

// Shows the real box modally over the active window (or on its own when no window of the
// program is active) and returns when the user has dismissed it.
int ShowSystemMessageBox(const QString& Text, const QString& Caption, unsigned Flags);
