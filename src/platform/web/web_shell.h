// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the web backend's controls need of its shell (application_web.cpp,
// message_box_web.cpp), and the shell of its controls (controls_web.cpp, forms_web.cpp).
//
// The browser cannot wait inside a call: a message box is shown and ShowSystemMessageBox
// returns at once, and the program carries on when the box closes. That is enough because
// every box is shown at the end of what the program does (the end of a dispatched event, or
// FormCreate's failure during start-up), and the box itself keeps the page inert meanwhile.

#include <functional>

// Whether a message box is up now.
bool WebMessageBoxShowing();

// Runs Then at once when no message box is up, else when the last one closes (in order).
void WhenNoMessageBox(std::function<void()> Then);

// Closes every open drop-down list (TApplication::CancelMouseMode).
void CloseWebDropDownLists();
