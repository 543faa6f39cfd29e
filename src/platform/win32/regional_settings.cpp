// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/regional_settings.h"

#include "platform/shell/decimal_symbol.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <string>
#include <windows.h>

// Asks Windows for the symbol's length, then its text; DecimalSeparatorOf picks the character,
// from an empty text if either call fails.
char16_t UserDecimalSeparator() noexcept {
    // The count includes the terminator; 0 when the call fails.
    const int Count = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0);
    // A count of 1 is an empty symbol, the terminator alone.
    if (Count <= 1) {
        return DecimalSeparatorOf({});
    }
    std::u16string Symbol(static_cast<std::size_t>(Count), u'\0');
    const int Copied = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL,
                                         reinterpret_cast<wchar_t*>(Symbol.data()), Count);
    // Drops the terminator: "," gives Copied 2 and size 1.
    Symbol.resize(Copied > 0 ? static_cast<std::size_t>(Copied - 1) : 0);
    return DecimalSeparatorOf(Symbol);
}
