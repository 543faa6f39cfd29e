// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/decimal_symbol.h"

#include "core/unicode.h"

// Passes a one-unit symbol through unchanged and falls back to '.', even for a lone surrogate.
char16_t DecimalSeparatorOf(std::u16string_view Symbol) noexcept {
    if (Symbol.size() != 1 || kvotarium::unicode::IsSurrogate(Symbol[0])) {
        return u'.';
    }
    return Symbol[0];
}
