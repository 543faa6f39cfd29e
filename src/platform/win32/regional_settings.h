// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's decimal symbol from Windows' regional settings (regional_settings.cpp). No window,
// no toolkit: the Win32 backend calls it when it fills the format settings at start-up and
// again when WM_SETTINGCHANGE arrives with "intl".

// The decimal separator of the user's decimal symbol, GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT,
// LOCALE_SDECIMAL) with the user's own changes, by the rule of platform/shell/decimal_symbol.h
// ("." when the call fails). Example: ',' under Norwegian (nb-NO), '.' under English (en-US).
char16_t UserDecimalSeparator() noexcept;
