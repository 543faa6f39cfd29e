// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the web backend's shell (application_web.cpp) asks of its controls (controls_web.cpp).

// Closes every open drop-down list (TApplication::CancelMouseMode).
void CloseWebDropDownLists();
