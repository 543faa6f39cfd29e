// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process-wide number format. The conversions read only its decimal separator.
//
// The separator comes from the user's LC_NUMERIC locale (LC_ALL, then LC_NUMERIC, then LANG,
// as POSIX resolves them). It is read when the program starts, before anything converts a
// number, and again whenever Qt reports a locale change while the application object's
// UpdateFormatSettings is true. Reading never changes the process's own locale: LC_NUMERIC
// stays "C" for everything else, so no comma leaks into printf and friends.

#include "core/number_text.h"

extern TFormatSettings FormatSettings;

// The format settings of the named locale (for example "nb_NO.UTF-8"): its decimal symbol when
// that is exactly one UTF-16 unit, otherwise "." (also for an empty symbol, and for a locale
// that is not installed).
TFormatSettings FormatSettingsOfLocale(const char* LocaleName);

// The name of the user's LC_NUMERIC locale from the environment, "C" when none is set.
const char* UserNumericLocaleName() noexcept;

// The format settings of the user's LC_NUMERIC locale.
TFormatSettings UserFormatSettings();

// Fills FormatSettings again from the user's locale.
void RefreshFormatSettings();
