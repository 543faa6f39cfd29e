// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/components/letter_case.h"

#include "core/unicode.h"
#include "platform/components/letter_case_table.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

using LetterCaseTable::TCaseRun;

// Maps code points through tables of runs sorted by First, where a run covers First to Last in
// steps of Stride and shifts its members by Delta. The search finds the last run starting at or
// before the code point; one past its end or between its steps comes back unchanged. In a run from
// 256 to 302 with Stride 2 and Delta 1, 258 gives 259 and 259 stays.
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
    // Signed arithmetic lets a negative Delta map downwards.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(CodePoint) + Run->Delta);
}

} // namespace

char16_t FoldCaseUnit(char16_t Unit) noexcept {
    if (kvotarium::unicode::IsSurrogate(Unit)) {
        return Unit;
    }
    // The cast keeps 16 bits, so FoldRuns must map units to values below 0x10000.
    return static_cast<char16_t>(Map(LetterCaseTable::FoldRuns, Unit));
}

char32_t LowerCase(char32_t CodePoint) noexcept {
    return static_cast<char32_t>(
        Map(LetterCaseTable::LowerRuns, static_cast<std::uint32_t>(CodePoint)));
}

std::u16string LowerCase(std::u16string_view Text) {
    namespace unicode = kvotarium::unicode;
    std::u16string Lower;
    Lower.reserve(Text.size());
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (unicode::IsPairAt(Text, I)) {
            unicode::AppendUtf16(LowerCase(unicode::CodePointOfPair(Text[I], Text[I + 1])), Lower);
            // Steps over the pair's second unit, which would otherwise be copied again as a lone
            // surrogate.
            ++I;
        } else if (unicode::IsSurrogate(Text[I])) {
            Lower += Text[I];
        } else {
            unicode::AppendUtf16(LowerCase(Text[I]), Lower);
        }
    }
    return Lower;
}
