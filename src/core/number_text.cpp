// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/number_text.h"

#include "core/extended_format.h"
#include "core/power_of_ten_compare.h"
#include "core/powers_of_ten_table.h"
#include "core/soft_extended.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace kvotarium::core {
namespace {

// Indexes into PowersOfTen: 1e0-1e31 from 0, 1e(32k) from 31 + k, 1e(512k) from 46 + k.
constexpr int UnitsBase = 0;
constexpr int ThirtyTwosBase = 31;
constexpr int FiveTwelvesBase = 46;
// Scaling down by 10^5120 or more gives zero: the table stops at 10^4608 = 10^(512 * 9).
constexpr std::uint64_t FirstPowerScaledToZero = std::uint64_t{512} * 10;

// Reciprocals of the table's significands, for dividing by them.
constexpr auto PowersOfTenReciprocals = [] {
    std::array<std::uint64_t, std::size(PowersOfTen)> R{};
    for (std::size_t I = 0; I < R.size(); ++I) {
        R[I] = Reciprocal(PowersOfTen[I].Significand);
    }
    return R;
}();

bool IsDigit(char16_t C) {
    return C >= u'0' && C <= u'9';
}

// Multiplies (Power > 0) or divides (Power < 0) Value by 10^|Power| in up to three table
// steps, each rounded: by 10^(m mod 32), then 10^(32 ((m div 32) mod 16)), then
// 10^(512 (m div 512)). False when a step overflows.
bool ScaleByPowerOfTen(Unpacked& Value, std::int64_t Power) {
    const std::uint64_t Magnitude = Power < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(Power)
                                              : static_cast<std::uint64_t>(Power);
    if (Magnitude >= FirstPowerScaledToZero) {
        assert(Power < 0 && "no caller scales up by 10^5120");
        Value = {};
        return true;
    }
    const int Steps[3] = {
        UnitsBase + static_cast<int>(Magnitude % 32),
        (Magnitude / 32) % 16 != 0 ? ThirtyTwosBase + static_cast<int>((Magnitude / 32) % 16)
                                   : UnitsBase,
        Magnitude / 512 != 0 ? FiveTwelvesBase + static_cast<int>(Magnitude / 512) : UnitsBase};
    for (const int Step : Steps) {
        if (Step == UnitsBase) {
            continue; // 10^0: the step changes nothing
        }
        const Unpacked& Factor = PowersOfTen[Step];
        if (!(Power > 0 ? Multiply(Value, Factor, Value)
                        : Divide(Value, Factor,
                                 PowersOfTenReciprocals[static_cast<std::size_t>(Step)], Value))) {
            return false;
        }
    }
    return true;
}

// ---- Reading ----

// Digits are gathered into a 64-bit integer while that is exact: every step of the rounded
// accumulation M = M * 10 + d gives a whole number below 2^64 there, which the extended format
// holds exactly, so the integer and the rounded steps agree. Below 10^18, one more digit still
// fits (10^19 - 1 < 2^64).
constexpr std::uint64_t WholeDigitLimit = 1'000'000'000'000'000'000;
// Exponent digits are taken only while the exponent read so far is below this.
constexpr int ExponentDigitLimit = 500;

// Takes digits into Whole while it is exact; returns where it stopped. Two digits at a time
// while Whole * 100 + 99 stays below 10^19, which halves the chain of dependent multiplies.
const char16_t* GatherWhole(const char16_t* Begin, const char16_t* End, std::uint64_t& Whole) {
    for (; End - Begin >= 2 && Whole < WholeDigitLimit / 10; Begin += 2) {
        Whole =
            Whole * 100 + static_cast<std::uint64_t>((Begin[0] - u'0') * 10 + (Begin[1] - u'0'));
    }
    for (; Begin != End; ++Begin) {
        if (Whole >= WholeDigitLimit) {
            return Begin;
        }
        Whole = Whole * 10 + static_cast<std::uint64_t>(*Begin - u'0');
    }
    return End;
}

// M = M * 10 + d for each digit, each step rounded. False on overflow. M is at least 10^18.
bool AccumulateRounded(Unpacked& M, const char16_t* Begin, const char16_t* End) {
    for (; Begin != End; ++Begin) {
        // M * 10: a significand of 64 bits times 10 has 67 or 68 bits; three or four go.
        const UInt128 Product = UInt128{M.Significand} * 10;
        const int Drop = (Product >> 67) != 0 ? 4 : 3;
        std::uint64_t Kept = static_cast<std::uint64_t>(Product >> Drop);
        const auto Rest = static_cast<std::uint64_t>(Product) & ((std::uint64_t{1} << Drop) - 1);
        const std::uint64_t Half = std::uint64_t{1} << (Drop - 1);
        int Exponent = M.Exponent + Drop;
        if ((Rest > Half || (Rest == Half && (Kept & 1) != 0)) && ++Kept == 0) {
            Kept = ExtendedFormat::IntegerBit;
            ++Exponent;
        }
        if (Exponent + ExtendedFormat::SignificandShift > ExtendedFormat::MaxExponent) {
            return false;
        }
        M = {Kept, Exponent};
        // + d: from 2^68 up the digit lies below half a unit in the last place.
        if (!AddSmallWhole(M, static_cast<std::uint64_t>(*Begin - u'0'), M)) {
            return false;
        }
    }
    return true;
}

// The parts of a number text that its grammar picks out: the sign, the integer and fraction
// digits as written, and the exponent as read.
struct NumberParts {
    bool Negative = false;
    const char16_t* IntegerBegin = nullptr;
    const char16_t* IntegerEnd = nullptr;
    const char16_t* FractionBegin = nullptr;
    const char16_t* FractionEnd = nullptr;
    int Exponent = 0;
};

// Steps 1 to 8: the grammar of a number text. False for a text that breaks it.
bool ScanNumber(std::u16string_view S, char16_t Separator, NumberParts& Parts) {
    const char16_t* P = S.data();
    const char16_t* const End = P + S.size();

    // Step 1: leading spaces, U+0020 only.
    while (P != End && *P == u' ') {
        ++P;
    }
    // Step 2: one optional sign.
    if (P != End && (*P == u'+' || *P == u'-')) {
        Parts.Negative = *P == u'-';
        ++P;
    }
    // Steps 3 and 4: integer digits, then at most one separator and its fraction digits.
    Parts.IntegerBegin = P;
    while (P != End && IsDigit(*P)) {
        ++P;
    }
    Parts.IntegerEnd = P;
    Parts.FractionBegin = P;
    if (P != End && *P == Separator) {
        Parts.FractionBegin = ++P;
        while (P != End && IsDigit(*P)) {
            ++P;
        }
    }
    Parts.FractionEnd = P;
    // Step 5: a digit or the separator was taken.
    if (P == Parts.IntegerBegin) {
        return false;
    }
    // Step 6: the exponent; a digit is taken only while the exponent is below 500.
    if (P != End && (*P == u'E' || *P == u'e')) {
        ++P;
        bool NegativeExponent = false;
        if (P != End && (*P == u'+' || *P == u'-')) {
            NegativeExponent = *P == u'-';
            ++P;
        }
        while (P != End && IsDigit(*P) && Parts.Exponent < ExponentDigitLimit) {
            Parts.Exponent = Parts.Exponent * 10 + (*P - u'0');
            ++P;
        }
        if (NegativeExponent) {
            Parts.Exponent = -Parts.Exponent;
        }
    }
    // Steps 7 and 8: trailing spaces, then the end of the text.
    while (P != End && *P == u' ') {
        ++P;
    }
    return P == End;
}

// The value of a number text's parts. False when it overflows on the way; Result is then
// unchanged.
bool ValueOf(const NumberParts& Parts, Extended& Result) {
    const std::int64_t Power =
        Parts.Exponent - static_cast<std::int64_t>(Parts.FractionEnd - Parts.FractionBegin);
    std::uint64_t Whole = 0;
    const char16_t* const IntegerRest = GatherWhole(Parts.IntegerBegin, Parts.IntegerEnd, Whole);
    const char16_t* const FractionRest =
        IntegerRest == Parts.IntegerEnd ? GatherWhole(Parts.FractionBegin, Parts.FractionEnd, Whole)
                                        : Parts.FractionBegin;

    // Value step 1: the digits as one whole number, each step rounded once the digits no
    // longer fit in 64 bits.
    if (IntegerRest == Parts.IntegerEnd && FractionRest == Parts.FractionEnd && Power == 0) {
        // The whole number (below 2^64) is the value, exactly.
        Result = Pack(UnpackWhole(Whole), Parts.Negative);
        return true;
    }
    Unpacked M = UnpackWhole(Whole);
    if (!AccumulateRounded(M, IntegerRest, Parts.IntegerEnd) ||
        !AccumulateRounded(M, FractionRest, Parts.FractionEnd)) {
        return false;
    }
    // Value steps 2 and 3: scale by the exponent less the fraction digits, then the sign.
    if (!ScaleByPowerOfTen(M, Power)) {
        return false;
    }
    Result = Pack(M, Parts.Negative);
    return true;
}

// The grammar and the value of a number text. False for a text that breaks the grammar or
// overflows on the way; Result is then unchanged.
bool ReadNumber(std::u16string_view S, char16_t Separator, Extended& Result) {
    NumberParts Parts;
    return ScanNumber(S, Separator, Parts) && ValueOf(Parts, Result);
}

// ---- Writing ----

constexpr int DecimalFormDigits = 18;
constexpr std::uint64_t TenToThe18 = 1'000'000'000'000'000'000;
constexpr std::uint64_t TenToThe15 = 1'000'000'000'000'000;
// Each scaling step and each table entry is off by at most half a unit in the last place,
// 2^-64 relative, so six of them stay below 4e-19 relative, under 0.4 at 10^18. A scaled
// value whose whole part is further than this from 10^18 is on the right side of it for
// certain.
constexpr std::uint64_t ScaledMargin = 2;

// The whole part of a value from 1 up to below 2^64, and the value rounded to a whole number,
// ties to even.
std::uint64_t WholePart(const Unpacked& Value) {
    assert(Value.Exponent < 0 && Value.Exponent > -64);
    return Value.Significand >> -Value.Exponent;
}

std::uint64_t RoundToWhole(const Unpacked& Value) {
    const int Dropped = -Value.Exponent;
    const std::uint64_t Kept = WholePart(Value);
    const std::uint64_t Rest = Value.Significand & ((std::uint64_t{1} << Dropped) - 1);
    const std::uint64_t Half = std::uint64_t{1} << (Dropped - 1);
    return Kept + ((Rest > Half || (Rest == Half && (Kept & 1) != 0)) ? 1 : 0);
}

// floor(Exponent * log10(2)) for |Exponent| up to 16,500, by a 32-bit fixed-point
// log10(2) = 1292913986 / 2^32 (checked against the exact floor over that whole range).
int FloorLog10OfPowerOfTwo(int Exponent) {
    return static_cast<int>((static_cast<std::int64_t>(Exponent) * 1292913986) >> 32);
}

struct DecimalForm {
    std::uint64_t Digits; // 1 to 15 digits, no trailing zero
    int DigitCount;
    int Exponent; // the value is 0.Digits * 10^Exponent
};

// The decimal form of a finite normal value (sign ignored).
DecimalForm DecimalFormOf(const ExtendedFields& Fields) {
    // Step 1: E, exactly. |v| lies in [2^e, 2^(e+1)), so E is Estimate or Estimate + 1,
    // depending on whether |v| reaches 10^Estimate. The scaled value decides that unless it
    // lies within the margin of 10^18; then an exact comparison does.
    const int BinaryExponent = Fields.BiasedExponent - ExtendedFormat::ExponentBias;
    const int Estimate = FloorLog10OfPowerOfTwo(BinaryExponent) + 1;
    int E = Estimate;

    // Step 2: x = |v| scaled by 10^(18 - E), rounded to a whole number. The scaling cannot
    // overflow: the result is below 2^60.
    const Unpacked Magnitude = Unpack(Fields);
    Unpacked Scaled = Magnitude;
    ScaleByPowerOfTen(Scaled, DecimalFormDigits - Estimate);
    const std::uint64_t Whole = WholePart(Scaled);
    if (Whole >= TenToThe18 - ScaledMargin) {
        const bool Reaches = Whole > TenToThe18 + ScaledMargin ||
                             AtLeastPowerOfTen(Magnitude.Significand, Magnitude.Exponent, Estimate);
        if (Reaches) {
            E = Estimate + 1;
            Scaled = Magnitude;
            ScaleByPowerOfTen(Scaled, DecimalFormDigits - E);
        }
    }
    std::uint64_t X = RoundToWhole(Scaled);
    if (X >= TenToThe18) {
        // The 10^18 carry: one digit less, rounded again to a whole number, ties to even.
        const std::uint64_t Rest = X % 10;
        X /= 10;
        X += (Rest > 5 || (Rest == 5 && (X & 1) != 0)) ? 1 : 0;
        ++E;
    }

    // Step 3: 15 digits, half away from zero on the 16th of the 18 digits.
    std::uint64_t Digits = X / 1000;
    if (X % 1000 >= 500) {
        ++Digits;
    }
    int DigitCount = 15;
    if (Digits == TenToThe15) { // all fifteen were 9
        Digits = 1;
        DigitCount = 1;
        ++E;
    }
    // Step 4: trailing zeros go.
    while (Digits % 10 == 0) {
        Digits /= 10;
        --DigitCount;
    }
    return {Digits, DigitCount, E};
}

constexpr int FixedLowestExponent = -3;
constexpr int FixedHighestExponent = 15;

// Copies Text to P; returns the end.
char16_t* Put(char16_t* P, std::u16string_view Text) {
    for (const char16_t C : Text) {
        *P++ = C;
    }
    return P;
}

// The digits of a value 0.Digits * 10^E in fixed notation, at P; returns the end.
char16_t* WriteFixed(char16_t* P, std::u16string_view Digits, int E, char16_t Separator) {
    if (E <= 0) {
        *P++ = u'0';
        *P++ = Separator;
        for (int I = 0; I < -E; ++I) {
            *P++ = u'0';
        }
        P = Put(P, Digits);
    } else if (Digits.size() <= static_cast<std::size_t>(E)) {
        P = Put(P, Digits);
        for (auto I = static_cast<int>(Digits.size()); I < E; ++I) {
            *P++ = u'0';
        }
    } else {
        P = Put(P, Digits.substr(0, static_cast<std::size_t>(E)));
        *P++ = Separator;
        P = Put(P, Digits.substr(static_cast<std::size_t>(E)));
    }
    return P;
}

// The same in scientific notation: d[,ddd]E[-]x.
char16_t* WriteScientific(char16_t* P, std::u16string_view Digits, int E, char16_t Separator) {
    *P++ = Digits[0];
    if (Digits.size() > 1) {
        *P++ = Separator;
        P = Put(P, Digits.substr(1));
    }
    *P++ = u'E';
    int Shown = E - 1;
    if (Shown < 0) {
        *P++ = u'-';
        Shown = -Shown;
    }
    char16_t ExponentText[5];
    int Length = 0;
    do {
        ExponentText[Length++] = static_cast<char16_t>(u'0' + Shown % 10);
        Shown /= 10;
    } while (Shown != 0);
    while (Length > 0) {
        *P++ = ExponentText[--Length];
    }
    return P;
}

// Writes the text of Value into Out (room for MaxTextLength units); returns its length.
constexpr std::size_t MaxTextLength = 23; // "-" 15 digits, separator, "E-", 4 exponent digits

std::size_t WriteNumber(Extended Value, char16_t Separator, char16_t* Out) {
    const ExtendedFields Fields = Decompose(Value);
    char16_t* P = Out;

    // Special values. The encodings the x87 unit rejects as operands write as NaN does; both
    // zeros and every subnormal (pseudo-denormals included) write as 0.
    switch (KindOf(Fields)) {
    case ExtendedKind::Infinity:
        P = Put(P, Fields.Negative ? u"-INF" : u"INF");
        return static_cast<std::size_t>(P - Out);
    case ExtendedKind::QuietNaN:
    case ExtendedKind::SignallingNaN:
    case ExtendedKind::Unsupported:
        Put(P, u"NAN");
        return 3;
    case ExtendedKind::Zero:
        Put(P, u"0");
        return 1;
    case ExtendedKind::Finite:
        if (Fields.BiasedExponent == 0) {
            Put(P, u"0");
            return 1;
        }
        break;
    }

    const DecimalForm Form = DecimalFormOf(Fields);
    char16_t Digits[16];
    {
        std::uint64_t Rest = Form.Digits;
        for (int I = Form.DigitCount; I-- > 0;) {
            Digits[I] = static_cast<char16_t>(u'0' + Rest % 10);
            Rest /= 10;
        }
    }
    const std::u16string_view DigitText(Digits, static_cast<std::size_t>(Form.DigitCount));

    if (Fields.Negative) {
        *P++ = u'-';
    }
    const int E = Form.Exponent;
    P = E >= FixedLowestExponent && E <= FixedHighestExponent
            ? WriteFixed(P, DigitText, E, Separator)
            : WriteScientific(P, DigitText, E, Separator);
    return static_cast<std::size_t>(P - Out);
}

} // namespace
} // namespace kvotarium::core

Extended StrToFloat(std::u16string_view S, const TFormatSettings& Settings) {
    Extended Result;
    if (!kvotarium::core::ReadNumber(S, Settings.DecimalSeparator, Result)) {
        std::u16string Message;
        Message.reserve(S.size() + 40);
        Message += u'\'';
        Message += S;
        Message += u"' is not a valid floating point value";
        throw EConvertError(std::move(Message));
    }
    return Result;
}

std::u16string FloatToStr(Extended Value, const TFormatSettings& Settings) {
    char16_t Text[kvotarium::core::MaxTextLength];
    const std::size_t Length = kvotarium::core::WriteNumber(Value, Settings.DecimalSeparator, Text);
    return std::u16string(Text, Length);
}
