// SPDX-License-Identifier: GPL-3.0-or-later
// SolveProportion on six arbitrary box states.
//
// Input: the first byte holds the six selection bits (bit N for the box of role N, in
// the order of ProportionRole) and, in bit 6,
// the separator (0 ",", 1 "."); the rest is the six texts, each ended by a 0x00 byte (see
// fuzz::TakeText; a missing text is empty). Properties:
//   1. No selection missing: a worked solution of six lines and an answer, or one of
//      EConvertError, EZeroDivide, EInvalidOp, EOverflow with its own message; nothing else.
//      A selection missing: nullopt.
//   2. The failure is the first that reading t2, t1, dividing, reading q1 and multiplying
//      meets, judged by StrToFloat and the extended arithmetic on their own; where there is an
//      x87 unit, each quotient and product is also the unit's own, bit for bit.
//   3. On success, lines 0 to 3 are their templates, and line 4, line 5 and the answer carry
//      FloatToStr of the ratio and of the answer value.
#include "core/extended_arithmetic.h"
#include "core/worked_solution.h"
#include "fuzz_support.h"
#include "x87_oracle.h"

#include <cmath>
#include <optional>
#include <typeinfo>

namespace {

// The roles under the short names of the worked solution's lines.
constexpr ProportionRole Q1 = ProportionRole::Quantity;
constexpr ProportionRole Unit = ProportionRole::Unit;
constexpr ProportionRole T1 = ProportionRole::GivenTime;
constexpr ProportionRole TUnit = ProportionRole::TimeUnit;
constexpr ProportionRole T2 = ProportionRole::AskedTime;
constexpr ProportionRole Deed = ProportionRole::Deed;

std::optional<Extended> TryRead(const std::u16string& Text, const TFormatSettings& Settings) {
    try {
        return StrToFloat(Text, Settings);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// What the calculation must end in, decided from the parts on their own.
struct Expected {
    const char* Failure = nullptr; // the class name, or nullptr for success
    std::u16string Message;
    Extended Ratio{};
    Extended Answer{};
};

// Where there is an x87 unit, the quotient or product the unit itself gives (the tests' oracle,
// under its own control word), bit for bit.
void CheckAgainstTheUnit([[maybe_unused]] bool Divide, [[maybe_unused]] Extended A,
                         [[maybe_unused]] Extended B, [[maybe_unused]] Extended Result) {
#if KVOTARIUM_HAVE_X87
    const Extended Hard = x87_oracle::Operate(Divide, A, B).Value;
    const auto Bits = [](Extended V) {
        return static_cast<unsigned long long>(ExtendedSignificand(V));
    };
    FUZZ_CHECK(ExtendedSignExponent(Hard) == ExtendedSignExponent(Result) &&
                   ExtendedSignificand(Hard) == ExtendedSignificand(Result),
               "%04X:%016llX %c %04X:%016llX: the unit gives %04X:%016llX, the core %04X:%016llX",
               ExtendedSignExponent(A), Bits(A), Divide ? '/' : '*', ExtendedSignExponent(B),
               Bits(B), ExtendedSignExponent(Hard), Bits(Hard), ExtendedSignExponent(Result),
               Bits(Result));
#endif
}

Expected Predict(const ProportionChoice& Choice, const TFormatSettings& Settings) {
    const auto Text = [&](ProportionRole R) { return Choice[R].Text; };
    const auto NotANumber = [&](ProportionRole R) {
        return Expected{"EConvertError", u"'" + Text(R) + u"' is not a valid floating point value"};
    };
    const std::optional<Extended> T2Value = TryRead(Text(T2), Settings);
    if (!T2Value) {
        return NotANumber(T2);
    }
    const std::optional<Extended> T1Value = TryRead(Text(T1), Settings);
    if (!T1Value) {
        return NotANumber(T1);
    }
    const auto IsZero = [](Extended V) {
        return (ExtendedSignExponent(V) & 0x7FFF) == 0 && ExtendedSignificand(V) == 0;
    };
    const auto IsInfinite = [](Extended V) {
        return (ExtendedSignExponent(V) & 0x7FFF) == 0x7FFF && (ExtendedSignificand(V) << 1) == 0;
    };
    if (IsZero(*T1Value)) {
        return IsZero(*T2Value) ? Expected{"EInvalidOp", u"Invalid floating point operation"}
                                : Expected{"EZeroDivide", u"Floating point division by zero"};
    }
    Expected Result;
    kvotarium::core::ExtendedFaults Faults;
    Result.Ratio = kvotarium::core::DivideExtended(*T2Value, *T1Value, Faults);
    CheckAgainstTheUnit(true, *T2Value, *T1Value, Result.Ratio);
    if (IsInfinite(Result.Ratio)) {
        return Expected{"EOverflow", u"Floating point overflow"};
    }
    const std::optional<Extended> Q1Value = TryRead(Text(Q1), Settings);
    if (!Q1Value) {
        return NotANumber(Q1);
    }
    Result.Answer = kvotarium::core::MultiplyExtended(Result.Ratio, *Q1Value, Faults);
    CheckAgainstTheUnit(false, Result.Ratio, *Q1Value, Result.Answer);
    if (IsInfinite(Result.Answer)) {
        return Expected{"EOverflow", u"Floating point overflow"};
    }
    return Result;
}

template <typename Failure> bool Is(const Exception& Error) {
    return dynamic_cast<const Failure*>(&Error) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    using namespace fuzz;
    if (Size == 0) {
        return 0;
    }
    const TFormatSettings Settings{(Data[0] & 0x40) != 0 ? u'.' : u','};
    ProportionChoice Choice;
    const std::uint8_t* Cursor = Data + 1;
    const std::uint8_t* End = Data + Size;
    bool AllSelected = true;
    for (std::size_t B = 0; B < ProportionRoleCount; ++B) {
        Choice.Boxes[B].Selected = (Data[0] >> B & 1) != 0;
        AllSelected = AllSelected && Choice.Boxes[B].Selected;
        Choice.Boxes[B].Text = TakeText(Cursor, End, 0x00);
        if (Cursor < End) {
            ++Cursor; // the 0x00 that ended the text
        }
    }

    std::optional<WorkedSolution> Solution;
    try {
        Solution = SolveProportion(Choice, Settings);
    } catch (const Exception& Error) {
        FUZZ_CHECK(AllSelected, "%s raised without every selection", typeid(Error).name());
        const Expected Want = Predict(Choice, Settings);
        const bool RightClass =
            Want.Failure != nullptr &&
            (std::string_view(Want.Failure) == "EConvertError" ? Is<EConvertError>(Error)
             : std::string_view(Want.Failure) == "EZeroDivide" ? Is<EZeroDivide>(Error)
             : std::string_view(Want.Failure) == "EInvalidOp"  ? Is<EInvalidOp>(Error)
                                                               : Is<EOverflow>(Error));
        FUZZ_CHECK(RightClass && Error.Message() == Want.Message,
                   "raised %s \"%s\", expected %s \"%s\"", typeid(Error).name(),
                   Show(Error.Message()).c_str(), Want.Failure ? Want.Failure : "success",
                   Show(Want.Message).c_str());
        return 0;
    }
    if (!AllSelected) {
        FUZZ_CHECK(!Solution.has_value(), "a solution without every selection");
        return 0;
    }
    FUZZ_CHECK(Solution.has_value(), "no solution with every selection");
    const Expected Want = Predict(Choice, Settings);
    FUZZ_CHECK(Want.Failure == nullptr, "succeeded where %s \"%s\" was due", Want.Failure,
               Show(Want.Message).c_str());

    const auto T = [&](ProportionRole R) -> const std::u16string& { return Choice[R].Text; };
    const std::u16string Ratio = FloatToStr(Want.Ratio, Settings);
    const std::u16string Answer = FloatToStr(Want.Answer, Settings);
    const std::u16string Lines[6] = {
        u"Utregning:",
        T(Q1) + u" " + T(Unit) + u" : " + T(T1) + u" " + T(TUnit) + u" = x " + T(Unit) + u" : " +
            T(T2) + u" " + T(TUnit),
        u"(" + T(Q1) + u" " + T(Unit) + u" \u00B7 " + T(T2) + u" " + T(TUnit) + u") : " + T(T1) +
            u" " + T(TUnit) + u" = x " + T(Unit),
        u"x " + T(Unit) + u" = (" + T(Q1) + u" " + T(Unit) + u" \u00B7 " + T(T2) + u" " + T(TUnit) +
            u") : " + T(T1) + u" " + T(TUnit),
        u"x " + T(Unit) + u" = " + T(Q1) + u" " + T(Unit) + u" \u00B7 " + Ratio,
        u"x " + T(Unit) + u" = " + Answer + u" " + T(Unit),
    };
    FUZZ_CHECK(Solution->Lines.size() == 6, "%zu lines", Solution->Lines.size());
    for (std::size_t L = 0; L < 6; ++L) {
        FUZZ_CHECK(Solution->Lines[L] == Lines[L], "line %zu is %s, expected %s", L,
                   Show(Solution->Lines[L]).c_str(), Show(Lines[L]).c_str());
    }
    const std::u16string Sentence =
        Answer + u" " + T(Unit) + u" " + T(Deed) + u" " + T(T2) + u" " + T(TUnit);
    FUZZ_CHECK(Solution->Answer == Sentence, "answer %s, expected %s",
               Show(Solution->Answer).c_str(), Show(Sentence).c_str());
    return 0;
}
