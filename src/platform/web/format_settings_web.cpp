// SPDX-License-Identifier: GPL-3.0-or-later
// The user's decimal symbol in the browser: the one the browser's number format of the user's
// first language writes (library_shell.js), read before main and again on languagechange.
#include "platform/shell/decimal_symbol.h"
#include "platform/shell/format_settings.h"
#include "platform/web/web_text.h"

extern "C" {
// library_shell.js: the decimal symbol ("" when the page cannot tell), as TextFromPage asks
// for it.
int kv_shell_decimal_symbol(char16_t* Buffer, int Capacity);
}

TFormatSettings UserFormatSettings() {
    TFormatSettings Settings;
    Settings.DecimalSeparator =
        DecimalSeparatorOf(TextFromPage(kv_shell_decimal_symbol).value_or(std::u16string()));
    return Settings;
}
