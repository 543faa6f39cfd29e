// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/unicode.h"
#include "platform/posix/posix_locale.h"
#include "platform/shell/decimal_symbol.h"
#include "platform/shell/format_settings.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <langinfo.h>
#include <locale.h>
#include <string>

namespace {

// The decimal symbol of Locale as UTF-32, decoded from the locale's own character set.
std::u32string DecimalSymbol(locale_t Locale) {
    const char* Bytes = nl_langinfo_l(RADIXCHAR, Locale);
    if (Bytes == nullptr) {
        return {};
    }
    // The conversion state and functions follow the calling thread's locale; switch only this
    // thread, only for the decoding.
    const locale_t Previous = uselocale(Locale);
    std::u32string Symbol;
    std::mbstate_t State{};
    const char* Cursor = Bytes;
    const char* const End = Bytes + std::char_traits<char>::length(Bytes);
    while (Cursor < End) {
        wchar_t Wide = 0;
        const std::size_t Used =
            std::mbrtowc(&Wide, Cursor, static_cast<std::size_t>(End - Cursor), &State);
        if (Used == 0 || Used == static_cast<std::size_t>(-1) ||
            Used == static_cast<std::size_t>(-2)) {
            Symbol.clear();
            break;
        }
        Symbol += static_cast<char32_t>(Wide);
        Cursor += Used;
    }
    uselocale(Previous);
    return Symbol;
}

} // namespace

TFormatSettings FormatSettingsOfLocale(const char* LocaleName) {
    TFormatSettings Settings;
    // LC_CTYPE of the same name, so that the symbol is decoded in the character set it is
    // written in.
    const locale_t Locale = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, LocaleName, nullptr);
    if (Locale == nullptr) {
        return Settings;
    }
    const std::u32string Symbol = DecimalSymbol(Locale);
    freelocale(Locale);
    std::u16string Units;
    for (const char32_t C : Symbol) {
        kvotarium::unicode::AppendUtf16(C, Units);
    }
    Settings.DecimalSeparator = DecimalSeparatorOf(Units);
    return Settings;
}

const char* UserNumericLocaleName() noexcept {
    for (const char* Variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* Value = std::getenv(Variable);
        if (Value != nullptr && *Value != '\0') {
            return Value;
        }
    }
    return "C";
}

TFormatSettings UserFormatSettings() {
    return FormatSettingsOfLocale(UserNumericLocaleName());
}
