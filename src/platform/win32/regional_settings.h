// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's decimal symbol from Windows' regional settings (regional_settings.cpp). No window,
// no toolkit: the Win32 backend calls it when it fills the format settings at start-up and
// again when WM_SETTINGCHANGE arrives with "intl".

// The first character of the user's decimal symbol, GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT,
// LOCALE_SDECIMAL) with the user's own changes; "." when the call fails, when the symbol is
// longer than one UTF-16 unit (as on Linux, where such a symbol gives "." too) and when it is
// empty. Asked into room for one character and its terminator, so a longer symbol fails the
// call. Example: ',' under Norwegian (nb-NO), '.' under English (en-US).
char16_t UserDecimalSeparator() noexcept;
