// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/components/letter_case.h"

#include "platform/components/letter_case_table.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

using LetterCaseTable::TCaseRun;

template <std::size_t N>
std::uint32_t Map(const TCaseRun (&Runs)[N], std::uint32_t CodePoint) noexcept {
    const auto* Run =
        std::upper_bound(std::begin(Runs), std::end(Runs), CodePoint,
                         [](std::uint32_t Value, const TCaseRun& R) { return Value < R.First; });
    if (Run == std::begin(Runs)) {
        return CodePoint;
    }
    --Run;
    if (CodePoint > Run->Last || (CodePoint - Run->First) % Run->Stride != 0) {
        return CodePoint;
    }
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(CodePoint) + Run->Delta);
}

} // namespace

char16_t FoldCaseUnit(char16_t Unit) noexcept {
    if (Unit >= 0xD800 && Unit <= 0xDFFF) {
        return Unit;
    }
    return static_cast<char16_t>(Map(LetterCaseTable::FoldRuns, Unit));
}

char32_t LowerCase(char32_t CodePoint) noexcept {
    return static_cast<char32_t>(
        Map(LetterCaseTable::LowerRuns, static_cast<std::uint32_t>(CodePoint)));
}

std::u16string LowerCase(std::u16string_view Text) {
    const auto Append = [](std::u16string& To, char32_t CodePoint) {
        if (CodePoint < 0x10000) {
            To += static_cast<char16_t>(CodePoint);
        } else {
            To += static_cast<char16_t>(0xD800 + ((CodePoint - 0x10000) >> 10));
            To += static_cast<char16_t>(0xDC00 + ((CodePoint - 0x10000) & 0x3FF));
        }
    };
    std::u16string Lower;
    Lower.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char16_t Unit = Text[I];
        if (Unit >= 0xD800 && Unit <= 0xDBFF && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 &&
            Text[I + 1] <= 0xDFFF) {
            Append(Lower, LowerCase(0x10000 + ((static_cast<char32_t>(Unit) - 0xD800) << 10) +
                                    (static_cast<char32_t>(Text[I + 1]) - 0xDC00)));
            ++I;
        } else if (Unit >= 0xD800 && Unit <= 0xDFFF) {
            Lower += Unit;
        } else {
            Append(Lower, LowerCase(Unit));
        }
    }
    return Lower;
}
