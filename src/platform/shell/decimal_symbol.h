// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// From the system's decimal symbol to the program's decimal separator, the same rule for every
// backend (each reads the symbol its own way: a POSIX locale, Windows' regional settings).

#include <string_view>

// Symbol when it is exactly one UTF-16 unit (one character of the Basic Multilingual Plane),
// otherwise "." : for an empty symbol, one of two or more characters ("<>"), one outside that
// plane, and for no symbol at all (a locale that is not installed, a call that failed).
// "," gives ',', "\u00b7" gives the middle dot.
char16_t DecimalSeparatorOf(std::u16string_view Symbol) noexcept;
