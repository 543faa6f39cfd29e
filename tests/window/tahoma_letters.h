// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The letters every backend's ink test draws in each field: the Norwegian letters with marks
// above, then Tahoma's tallest and deepest by its own glyph bounds (in units of 2048 to the em).

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

inline const char16_t* const TahomasLetters[] = {
    u"Å", u"å", u"Ø", u"ø", u"Æ", u"æ", u"É", u"é",
    u"È",             // tallest Latin, yMax 2090
    u"y", u"ý", u"ÿ", // deepest Latin, yMin -429
    u"Ќ", u"Ѓ",       // tallest Cyrillic, yMax 2036
    u"у",             // deepest Cyrillic, yMin -426
};

// A case's name: the letter's code point, U00C5.
inline std::string LetterCaseName(const testing::TestParamInfo<const char16_t*>& Info) {
    char Name[8];
    std::snprintf(Name, sizeof Name, "U%04X", static_cast<unsigned>(Info.param[0]));
    return std::string(Name);
}
