// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The native windows behind the components, for the Win32 backend's tests (they drive the real
// controls with real messages), and the seam that replaces the reading of the decimal symbol.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

class TForm;
class TControl;
class TComboBox;

HWND Win32Window(const TForm* Form);
HWND Win32Window(const TControl* Control);
// A combo box's own edit field.
HWND Win32EditField(const TComboBox* Box);
// The application's hidden top-level window (regional-settings broadcasts, the session's end).
HWND Win32ApplicationWindow();

// The function that reads the user's decimal symbol (UserDecimalSeparator by default); returns
// the one it replaces. Null restores the default.
using TDecimalSeparatorReader = char16_t (*)();
TDecimalSeparatorReader SetDecimalSeparatorReader(TDecimalSeparatorReader Reader);

// What makes the accessibility service that the controls' names and descriptions go to
// (IAccPropServices from COM by default; the pointer is released when the application ends);
// returns the maker it replaces. Null restores the default. A started service is ended first,
// so the next form shown starts the new one.
struct IAccPropServices;
using TAccessibilityServiceMaker = IAccPropServices* (*)();
TAccessibilityServiceMaker SetAccessibilityServiceMaker(TAccessibilityServiceMaker Maker);
