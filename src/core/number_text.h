// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing numbers in the user's number format.
//
// StrToFloat and FloatToStr are deliberately not correctly rounded: both follow the
// run-time library's algorithms step by step (digit accumulation and scaling through a table
// of powers of ten, each step rounded to the 64-bit significand), because users compare our
// texts digit for digit with the program this one replaces.

#include "core/exceptions.h"
#include "core/extended.h"

#include <string>
#include <string_view>

struct TFormatSettings {
    char16_t DecimalSeparator = u'.';
};

// Reads a quantity text. Throws EConvertError "'<S>' is not a valid floating point value".
Extended StrToFloat(std::u16string_view S, const TFormatSettings& Settings);

// Writes a value with at most 15 significant digits. Never throws.
std::u16string FloatToStr(Extended Value, const TFormatSettings& Settings);
