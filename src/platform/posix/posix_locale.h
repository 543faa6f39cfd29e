// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The number format on a POSIX system: the decimal symbol of a POSIX locale.
//
// The separator comes from the user's LC_NUMERIC locale (LC_ALL, then LC_NUMERIC, then LANG,
// as POSIX resolves them). Reading never changes the process's own locale: LC_NUMERIC stays
// "C" for everything else, so no comma leaks into printf and friends.

#include "core/number_text.h"

// The format settings of the named locale (for example "nb_NO.UTF-8"): the decimal separator of
// its decimal symbol by the rule of platform/shell/decimal_symbol.h (a locale that is not
// installed has no symbol, and gives ".").
TFormatSettings FormatSettingsOfLocale(const char* LocaleName);

// The name of the user's LC_NUMERIC locale from the environment, "C" when none is set.
const char* UserNumericLocaleName() noexcept;
