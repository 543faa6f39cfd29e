// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/regional_settings.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

char16_t UserDecimalSeparator() noexcept {
    wchar_t Symbol[2] = {};
    // The count includes the terminator: 2 for a one-character symbol, 1 for an empty one, 0
    // (ERROR_INSUFFICIENT_BUFFER) for a longer one.
    const int Count = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, Symbol, 2);
    if (Count != 2 || Symbol[0] == L'\0') {
        return u'.';
    }
    return static_cast<char16_t>(Symbol[0]);
}
