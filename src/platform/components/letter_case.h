// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Letter case without a toolkit: the two mappings the program needs, from Unicode's character
// database, in the version Qt 6 has (tests/platform compare every code point with Qt's).
//
// Does not: apply the language-dependent or one-to-many mappings (SpecialCasing.txt); "İ"
// lower-cases to "i", not to "i" with a combining dot.

#include <string>
#include <string_view>

// The simple case folding of one UTF-16 unit (CaseFolding.txt, statuses C and S): what letters
// are compared by when case does not count. A surrogate unit is left as it is.
char16_t FoldCaseUnit(char16_t Unit) noexcept;

// The same, with a shortcut for ASCII: the combo box folds the first unit of every entry, up to a
// million of them per keystroke.
inline char16_t FoldCase(char16_t Unit) noexcept {
    if (Unit < 0x80) {
        return (Unit >= u'A' && Unit <= u'Z') ? static_cast<char16_t>(Unit + 0x20) : Unit;
    }
    return FoldCaseUnit(Unit);
}

// The simple lower-case mapping of one code point (UnicodeData.txt).
char32_t LowerCase(char32_t CodePoint) noexcept;

// Text with every code point lower-cased; a surrogate pair is one code point, a lone surrogate
// is kept.
std::u16string LowerCase(std::u16string_view Text);
