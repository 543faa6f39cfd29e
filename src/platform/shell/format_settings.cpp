// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/format_settings.h"

// Filled before main runs, before anything converts a number.
TFormatSettings FormatSettings = UserFormatSettings();

void RefreshFormatSettings() {
    FormatSettings = UserFormatSettings();
}
