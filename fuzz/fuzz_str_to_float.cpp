// SPDX-License-Identifier: GPL-3.0-or-later
// StrToFloat on any UTF-16 text, with "," or "." as the separator.
//
// Input: the first byte picks the separator (low bit: 0 ",", 1 "."); the rest is the text (see
// fuzz::TakeText). Properties:
//   1. The call returns a value or raises EConvertError with the message naming the text
//      exactly; nothing else escapes.
//   2. It fails exactly when the text breaks the grammar or the digits or the value leave the
//      extended range (borderline cases either way); otherwise the value is the text's value
//      within the rounding that step-by-step reading costs, with the sign of the text (negative
//      zero included), and zero when the power is -5120 or below.
//   3. Under a foreign floating-point environment (rounding upward; 53-bit precision where
//      there is an x87 unit) it gives
//      the same bits, restores that environment and leaves no flag of its own pending. (Flags
//      the caller had pending are the caller's: the core puts them back, and nothing in this
//      program tests flags, so they are not judged here.)
//   4. What FloatToStr writes for the value is its 15-digit text, and reading that text again
//      gives the value within 15 significant digits, except where the 15-digit rounding of the
//      largest values lies beyond the range (1.18973149535723E4932 reads as an overflow).
#include "core/number_text.h"
#include "core/x87_unit.h"
#include "fuzz_support.h"
#include "number_oracle.h"

#include <cfenv>
#include <cmath>
#include <fpu_control.h>

namespace {

struct Outcome {
    bool Failed = false;
    Extended Bits{};
    // The same value, for the judges' arithmetic; never computed under the foreign environment.
    long double Value() const { return fuzz::ToLongDouble(Bits); }
};

Outcome Read(std::u16string_view Text, const TFormatSettings& Settings) {
    try {
        return {false, StrToFloat(Text, Settings)};
    } catch (const EConvertError& Error) {
        const std::u16string Expected =
            u"'" + std::u16string(Text) + u"' is not a valid floating point value";
        FUZZ_CHECK(Error.Message() == Expected, "message %s", fuzz::Show(Error.Message()).c_str());
        return {true, Extended()};
    }
}

bool SameBits(Extended A, Extended B) {
    return ExtendedSignExponent(A) == ExtendedSignExponent(B) &&
           ExtendedSignificand(A) == ExtendedSignificand(B);
}

// Property 3. Rounding upward (and, on the x87 unit, 53-bit precision) would both change the
// bits of a reading that computed in floating point.
void CheckForeignEnvironment(std::u16string_view Text, const TFormatSettings& Settings,
                             const Outcome& Home) {
    fpu_control_t HomeWord;
    _FPU_GETCW(HomeWord);
    std::fesetround(FE_UPWARD); // the x87 unit and SSE alike
    // Flags cleared first: on s390x the word _FPU_GETCW reads holds the flags too.
    std::feclearexcept(FE_ALL_EXCEPT);
    fpu_control_t Foreign;
    _FPU_GETCW(Foreign);
#if KVOTARIUM_HAVE_X87
    Foreign = static_cast<fpu_control_t>((Foreign & ~kvotarium::x87::PrecisionControl) |
                                         kvotarium::x87::Precision53);
    _FPU_SETCW(Foreign);
#endif

    const Outcome Away = Read(Text, Settings);

    fpu_control_t After;
    _FPU_GETCW(After);
    const int Pending = std::fetestexcept(FE_ALL_EXCEPT);
    const int Rounding = std::fegetround();
    _FPU_SETCW(HomeWord);
    std::fesetround(FE_TONEAREST);
    std::feclearexcept(FE_ALL_EXCEPT);

    FUZZ_CHECK(After == Foreign && Rounding == FE_UPWARD,
               "the caller's environment was not restored (control word %#x, rounding %#x)",
               static_cast<unsigned>(After), static_cast<unsigned>(Rounding));
    FUZZ_CHECK(Pending == 0, "flags %#x left pending for %s", static_cast<unsigned>(Pending),
               fuzz::Show(Text).c_str());
    FUZZ_CHECK(Away.Failed == Home.Failed && (Home.Failed || SameBits(Away.Bits, Home.Bits)),
               "%s read as %La at home and %La under a foreign environment",
               fuzz::Show(Text).c_str(), Home.Value(), Away.Value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    using namespace fuzz;
    if (Size == 0) {
        return 0;
    }
    const TFormatSettings Settings{(Data[0] & 1) != 0 ? u'.' : u','};
    const std::uint8_t* Cursor = Data + 1;
    const std::u16string Text = TakeText(Cursor, Data + Size);

    // Properties 1 and 2.
    const Outcome Home = Read(Text, Settings);
    const QuantityScan Scan = ScanQuantity(Text, Settings.DecimalSeparator);
    if (!Scan.Valid) {
        FUZZ_CHECK(Home.Failed, "%s is no number but read as %La", Show(Text).c_str(),
                   Home.Value());
        return 0;
    }
    std::size_t Significant = Scan.Digits.find_first_not_of('0');
    Significant = Significant == std::string::npos ? 0 : Scan.Digits.size() - Significant;
    // Two roundings per accumulated digit, six in the scaling, a few units to spare.
    const long double Tolerance =
        std::ldexp(2.0L * static_cast<long double>(Significant) + 16, -64);
    const int Digits = AgainstLargest(Scan.Digits, 0, Tolerance);
    const int Whole = AgainstLargest(Scan.Digits, Scan.Power, Tolerance);
    if (Digits > 0 || (Scan.Power > -5120 && Whole > 0)) {
        FUZZ_CHECK(Home.Failed, "%s overflows but read as %La", Show(Text).c_str(), Home.Value());
        return 0;
    }
    if (Home.Failed) {
        FUZZ_CHECK(Digits == 0 || (Scan.Power > -5120 && Whole == 0),
                   "%s is a number within range but failed", Show(Text).c_str());
        return 0;
    }
    FUZZ_CHECK(std::signbit(Home.Value()) == Scan.Negative && std::isfinite(Home.Value()),
               "%s read as %La", Show(Text).c_str(), Home.Value());
    if (Scan.Power <= -5120) {
        FUZZ_CHECK(Home.Value() == 0, "%s (power %ld) read as %La, not zero", Show(Text).c_str(),
                   Scan.Power, Home.Value());
    } else {
        const long double Exact = DecimalValue(Scan.Digits, Scan.Power);
        const long double Error = std::fabs(std::fabs(Home.Value()) - Exact);
        FUZZ_CHECK(Error <= Exact * Tolerance + SmallestExtended(), "%s read as %La, exactly %La",
                   Show(Text).c_str(), Home.Value(), Exact);
    }

    // Property 3.
    CheckForeignEnvironment(Text, Settings, Home);

    // Property 4.
    const std::u16string Written = FloatToStr(Home.Bits, Settings);
    CheckWritten(Home.Value(), Written, Settings.DecimalSeparator);
    const Outcome Again = Read(Written, Settings);
    if (Again.Failed) {
        FUZZ_CHECK(std::fabs(Home.Value()) >= 1.1897314953572249e4932L,
                   "%La wrote %s, which does not read", Home.Value(), Show(Written).c_str());
        return 0;
    }
    if (std::fpclassify(Home.Value()) == FP_SUBNORMAL) {
        FUZZ_CHECK(Again.Value() == 0, "%La wrote %s", Home.Value(), Show(Written).c_str());
    } else {
        FUZZ_CHECK(std::fabs(Again.Value() - Home.Value()) <= std::fabs(Home.Value()) * 5.01e-15L,
                   "%La wrote %s, which reads as %La", Home.Value(), Show(Written).c_str(),
                   Again.Value());
    }
    return 0;
}
