// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the web backend's form (forms_web.cpp) needs of its message box (message_box_web.cpp),
// whose ShowSystemMessageBox returns at once (shell/message_box.h says why): whether a box is
// up, and a way to wait for the last one to close.

#include <functional>

// Whether a message box is up now.
bool WebMessageBoxShowing();

// Runs Then at once when no message box is up, else when the last one closes (in order).
void WhenNoMessageBox(std::function<void()> Then);
