// SPDX-License-Identifier: GPL-3.0-or-later
// The user's decimal symbol in the browser: the one the browser's number format of the user's
// first language writes (library_shell.js), read before main and again on languagechange.
#include "platform/shell/decimal_symbol.h"
#include "platform/shell/format_settings.h"

#include <string_view>

extern "C" {
// library_shell.js: writes at most Capacity UTF-16 units of the decimal symbol into Buffer
// and returns how many it wrote; 0 or -1 when the page cannot tell.
int kv_shell_decimal_symbol(char16_t* Buffer, int Capacity);
}

TFormatSettings UserFormatSettings() {
    // Two units are enough to tell one from more than one, which is all DecimalSeparatorOf
    // asks; a longer symbol gives "." either way.
    char16_t Units[2] = {};
    int Length = kv_shell_decimal_symbol(Units, 2);
    if (Length < 0 || Length > 2) {
        Length = 0;
    }
    TFormatSettings Settings;
    Settings.DecimalSeparator =
        DecimalSeparatorOf(std::u16string_view(Units, static_cast<std::size_t>(Length)));
    return Settings;
}
