// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process-wide number format. The conversions read only its decimal separator.
//
// The separator is the user's regional setting: on Linux the decimal symbol of the user's
// LC_NUMERIC locale (LC_ALL, then LC_NUMERIC, then LANG, as POSIX resolves them), on Windows
// GetLocaleInfoEx(LOCALE_SDECIMAL) of the user's locale. It is read when the program starts,
// before anything converts a number, and again whenever the system reports a change of the
// regional settings while the application object's UpdateFormatSettings is true. Reading never
// changes the process's own locale: no comma leaks into printf and friends.

#include "core/number_text.h"

extern TFormatSettings FormatSettings;

// Backend: the format settings of the user's regional settings as they are now: the decimal
// separator that the user's decimal symbol gives (DecimalSeparatorOf,
// platform/shell/decimal_symbol.h).
TFormatSettings UserFormatSettings();

// Fills FormatSettings again from the user's regional settings.
void RefreshFormatSettings();
