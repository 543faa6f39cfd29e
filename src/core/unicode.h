// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The few facts of UTF-16 and UTF-8 that every part of the program shares: which units are
// surrogates, how one UTF-8 sequence is read, and a message's UTF-8 bytes as UTF-16. The C++
// standard library only, so the core, the word lists and the platform layer all use it.
//
// Does not: normalise, case-map or classify characters (platform/components/letter_case.h maps
// letter case).

#include <cstddef>
#include <string>
#include <string_view>

namespace kvotarium::unicode {

// The first unit of a surrogate pair (U+D800..U+DBFF), the second (U+DC00..U+DFFF), either.
constexpr bool IsHighSurrogate(char32_t Unit) noexcept {
    return Unit >= 0xD800 && Unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char32_t Unit) noexcept {
    return Unit >= 0xDC00 && Unit <= 0xDFFF;
}
constexpr bool IsSurrogate(char32_t Unit) noexcept {
    return Unit >= 0xD800 && Unit <= 0xDFFF;
}

// Whether Text[At] and Text[At + 1] are a surrogate pair, one character.
constexpr bool IsPairAt(std::u16string_view Text, std::size_t At) noexcept {
    return At + 1 < Text.size() && IsHighSurrogate(Text[At]) && IsLowSurrogate(Text[At + 1]);
}

// The code point of the pair High, Low: "\xD83D\xDE00" is U+1F600.
constexpr char32_t CodePointOfPair(char16_t High, char16_t Low) noexcept {
    return 0x10000 + ((char32_t{High} - 0xD800) << 10) + (char32_t{Low} - 0xDC00);
}

// Appends the code point C (not a surrogate, at most U+10FFFF) to Text: one unit, or a pair
// beyond the Basic Multilingual Plane.
inline void AppendUtf16(char32_t C, std::u16string& Text) {
    if (C < 0x10000) {
        Text += static_cast<char16_t>(C);
    } else {
        Text += static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10));
        Text += static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF));
    }
}

// The one character of the multi-byte UTF-8 sequence that starts at In[0] (a lead byte of 80 or
// above; Size bytes readable) into C. Returns the sequence's length, 2 to 4, or 0 when it is
// ill-formed: a stray continuation byte, an overlong form, an encoded surrogate, a value above
// U+10FFFF, or a sequence cut short by Size. Inline: the word lists read every multi-byte
// character of a file through it.
inline std::size_t DecodeUtf8Sequence(const unsigned char* In, std::size_t Size,
                                      char32_t& C) noexcept {
    auto IsTail = [&](std::size_t At, unsigned char Low = 0x80, unsigned char High = 0xBF) {
        return At < Size && In[At] >= Low && In[At] <= High;
    };
    const unsigned char Lead = In[0];
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        if (!IsTail(1)) {
            return 0;
        }
        C = (char32_t{Lead} & 0x1F) << 6 | (In[1] & 0x3Fu);
        return 2;
    }
    if (Lead >= 0xE0 && Lead <= 0xEF) {
        // E0 needs A0..BF after it (no overlong), ED needs 80..9F (no surrogate).
        const unsigned char Low = Lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char High = Lead == 0xED ? 0x9F : 0xBF;
        if (!IsTail(1, Low, High) || !IsTail(2)) {
            return 0;
        }
        C = (char32_t{Lead} & 0x0F) << 12 | (In[1] & 0x3Fu) << 6 | (In[2] & 0x3Fu);
        return 3;
    }
    if (Lead >= 0xF0 && Lead <= 0xF4) {
        // F0 needs 90..BF after it (no overlong), F4 needs 80..8F (nothing above U+10FFFF).
        const unsigned char Low = Lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char High = Lead == 0xF4 ? 0x8F : 0xBF;
        if (!IsTail(1, Low, High) || !IsTail(2) || !IsTail(3)) {
            return 0;
        }
        C = (char32_t{Lead} & 0x07) << 18 | (In[1] & 0x3Fu) << 12 | (In[2] & 0x3Fu) << 6 |
            (In[3] & 0x3Fu);
        return 4;
    }
    return 0; // 80..C1 (a tail or an overlong lead) or F5..FF
}

// UTF-8 for a message (a path, a system's error text): each byte that is no part of a valid
// sequence becomes U+FFFD. "a\xFFb" gives "a\uFFFDb".
std::u16string DecodeUtf8Leniently(std::string_view Bytes);

} // namespace kvotarium::unicode
