// SPDX-License-Identifier: GPL-3.0-or-later
// Both conversions against the exact model (exact_model.h), over random and adversarial inputs,
// and the table of powers of ten recomputed from exact integers.
//
// Inputs come from a fixed seed so that a failure repeats; KVOTARIUM_SEED picks another one.

#include "core/number_text.h"
#include "core/power_of_ten_compare.h"
#include "core/powers_of_ten_table.h"
#include "core/soft_extended.h"
#include "exact_model.h"
#include "extended_bits.h"
#include "x87_oracle.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using exact_model::BigNat;
using exact_model::Soft;

// Tests add a small offset (0, 1 or 2) to this value, so reading, writing and integer arithmetic
// draw different streams. The variable is read as decimal; text that does not start with a number
// gives seed 0, not the default.
std::uint64_t Seed() {
    const char* Text = std::getenv("KVOTARIUM_SEED");
    return Text != nullptr ? std::strtoull(Text, nullptr, 10) : 20261215;
}

// Used for failure messages only. A character outside ASCII becomes a question mark, and a text
// over 120 characters is cut to its first 60 and last 40, since some inputs run to thousands of
// digits.
std::string Ascii(std::u16string_view Text) {
    std::string Out;
    for (const char16_t C : Text) {
        Out += C < 0x80 ? static_cast<char>(C) : '?';
    }
    return Out.size() > 120 ? Out.substr(0, 60) + "..." + Out.substr(Out.size() - 40) : Out;
}

// Widens byte by byte without decoding, so it is right for ASCII only, which is what the
// generators here produce.
std::u16string Wide(const std::string& Text) {
    return {Text.begin(), Text.end()};
}

// ---- The table ----

TEST(PowersOfTen, EveryEntryIsTheNearestExtendedValue) {
    const std::vector<Soft>& Exact = exact_model::PowerTable();
    // Must stop the test on a mismatch: the loop below indexes both tables by the model's size.
    ASSERT_EQ(Exact.size(), std::size(kvotarium::core::PowersOfTen));
    for (std::size_t I = 0; I < Exact.size(); ++I) {
        SCOPED_TRACE(I);
        const kvotarium::core::Unpacked& Entry = kvotarium::core::PowersOfTen[I];
        EXPECT_EQ(Entry.Significand, Exact[I].Significand);
        EXPECT_EQ(Entry.Exponent, Exact[I].Exponent);
    }
}

// 10^K is 5^K * 2^K, so it is exact as long as 5^K fits in a 64-bit significand. 5^27 is about
// 7.45 * 10^18 and fits; 5^28 is about 3.7 * 10^19, past 2^64, so 28 is the first power that has
// to be rounded.
TEST(PowersOfTen, TenToTheZeroToTwentySevenAreExact) {
    for (int K = 0; K <= 27; ++K) {
        SCOPED_TRACE(K);
        const Soft& Entry = exact_model::PowerTable()[static_cast<std::size_t>(K)];
        const BigNat Value(Entry.Significand);
        // Checks Significand * 2^Exponent == 10^K in whole numbers. A negative exponent is moved
        // to the other side as a left shift, because shifting the significand right would drop
        // bits and could hide a difference.
        EXPECT_TRUE(Entry.Exponent >= 0 ? (Value << Entry.Exponent) == BigNat::PowerOfTen(K)
                                        : Value == (BigNat::PowerOfTen(K) << -Entry.Exponent));
    }
    // 10^28 lies just above 2^93, so with a 64-bit significand its exponent is 30 and the left
    // shift below is valid without a test of its sign.
    const Soft& TenToThe28 = exact_model::PowerTable()[28];
    EXPECT_FALSE((BigNat(TenToThe28.Significand) << TenToThe28.Exponent) == BigNat::PowerOfTen(28));
}

// ---- The exact decimal exponent ----

TEST(PowerOfTenComparison, DecidesExactlyNextToThePowers) {
    // Values within a few units in the last place of 10^k, k across the normal range: the
    // printed text hides a wrong decision here (both sides print as 1Ek), so it is checked on
    // its own. The values are those read from "1Ek" and their neighbours.
    int Failures = 0;
    // Steps by 1 from -59 to 59 and by 7 outside. The strides fit: from -4931 they land on -59,
    // and from 60 they land on 4932, so both ends of the range are tested.
    for (int K = -4931; K <= 4932 && Failures < 10; K += (K > -60 && K < 60) ? 1 : 7) {
        const std::optional<Extended> Read =
            exact_model::Read(Wide("1E" + std::to_string(K)), u',');
        // Near is built from the value on the next line, so a failed read has to end the test
        // here.
        ASSERT_TRUE(Read.has_value());
        const Soft Near = exact_model::FromExtended(*Read);
        for (int Step = -2; Step <= 2; ++Step) {
            // A negative Step becomes a huge unsigned number, and the addition wraps modulo 2^64
            // to the intended subtraction.
            const std::uint64_t Significand = Near.Significand + static_cast<std::uint64_t>(Step);
            // A clear top bit means the sum wrapped past 2^64 or fell below 2^63. For 1E0 the
            // significand is exactly 2^63, so steps -2 and -1 are skipped.
            if ((Significand >> 63) == 0) {
                continue; // left the binade
            }
            // Left and Right stand for the two sides of Significand * 2^Exponent >= 10^K. Each
            // negative power is multiplied into the opposite side, so both stay whole numbers. For
            // K = -3 and exponent -73 the test is Significand * 1000 >= 2^73.
            BigNat Left = BigNat(Significand);
            BigNat Right = BigNat(1);
            if (K >= 0) {
                Right = BigNat::PowerOfTen(K);
            } else {
                Left = Left * BigNat::PowerOfTen(-K);
            }
            if (Near.Exponent >= 0) {
                Left = Left << Near.Exponent;
            } else {
                Right = Right << -Near.Exponent;
            }
            // Equality counts as at least. It does occur: at step 0 the powers 10^0 to 10^27 are
            // held exactly.
            const bool Expected = Compare(Left, Right) >= 0;
            if (kvotarium::core::AtLeastPowerOfTen(Significand, Near.Exponent, K) != Expected) {
                ++Failures;
                ADD_FAILURE() << "10^" << K << " against a value " << Step << " units from 1E" << K;
            }
        }
    }
}

// ---- The model's rounding against the floating-point unit ----

Extended RandomFinite(std::mt19937_64& Random, int LowestBiased, int HighestBiased) {
    // Callers pass 32766 at most, because the biased exponent 32767 is kept for infinities and
    // NaNs.
    std::uniform_int_distribution<int> Exponent(LowestBiased, HighestBiased);
    const auto Biased = static_cast<std::uint16_t>(Exponent(Random));
    std::uint64_t Significand = Random();
    // The extended format stores its integer bit. It must be clear when the biased exponent is 0
    // (subnormal or zero) and set otherwise, or the bits would not be a regular encoding.
    Significand = Biased == 0 ? Significand >> 1 : Significand | (std::uint64_t{1} << 63);
    return FromBits((Random() & 1U) != 0, Biased, Significand);
}

// Masks off bit 15 of the sign and exponent word, which is the sign; the significand is untouched.
Extended Magnitude(Extended V) {
    return ExtendedFromBits(static_cast<std::uint16_t>(ExtendedSignExponent(V) & 0x7FFF),
                            ExtendedSignificand(V));
}

TEST(ExactModel, RoundsProductsAndQuotientsAsTheFloatingPointUnitDoes) {
#if !KVOTARIUM_HAVE_X87
    GTEST_SKIP() << "no x87 unit on this machine to check the exact model against; the model "
                    "is checked on x86-64";
#else
    // One x87 multiply or divide is correctly rounded, subnormals and overflow included; the
    // model must agree before it can judge the conversions. Exponents are drawn so that many
    // results land below the normal range or beyond the largest finite value.
    const auto IsZero = [](Extended V) { return BitsOf(V) == BitsOf(Extended()); };
    std::mt19937_64 Random(Seed());
    int Failures = 0;
    for (int I = 0; I < 20000 && Failures < 10; ++I) {
        // Even rounds draw small exponents, so products fall below the normal range. Odd rounds
        // draw large ones: products can overflow, and B / A can underflow, for example 8000 -
        // 32766 + 16383 = -8383 as biased exponent.
        const bool Low = I % 2 == 0;
        const Extended A =
            RandomFinite(Random, Low ? 0 : ExtendedFormat::ExponentBias + 8000, Low ? 8500 : 32766);
        const Extended B = RandomFinite(Random, Low ? 0 : 8000, Low ? 8500 : 32766);
        const Extended AbsA = Magnitude(A);
        const Extended AbsB = Magnitude(B);
        // The divisor is B in even rounds and A in odd ones. A zero A is therefore kept in even
        // rounds, where it is only the dividend.
        if (IsZero(AbsB) || (IsZero(AbsA) && !Low)) {
            continue; // division by zero
        }
        const Soft SA = exact_model::FromExtended(AbsA);
        const Soft SB = exact_model::FromExtended(AbsB);
        const Extended HardProduct = x87_oracle::Multiply(AbsA, AbsB).Value;
        const Extended HardQuotient =
            (Low ? x87_oracle::Divide(AbsA, AbsB) : x87_oracle::Divide(AbsB, AbsA)).Value;
        const Extended SoftProduct = exact_model::ToExtended(exact_model::Multiply(SA, SB), false);
        const Extended SoftQuotient = exact_model::ToExtended(
            Low ? exact_model::Divide(SA, SB) : exact_model::Divide(SB, SA), false);
        // Results are compared as bit patterns, so a difference in the last place or in the
        // encoding counts, and infinities compare like other results.
        if (BitsOf(HardProduct) != BitsOf(SoftProduct) ||
            BitsOf(HardQuotient) != BitsOf(SoftQuotient)) {
            ++Failures;
            ADD_FAILURE() << "a = " << testing::PrintToString(BitsOf(A))
                          << ", b = " << testing::PrintToString(BitsOf(B));
        }
    }
#endif
}

TEST(IntegerArithmetic, RoundsProductsAndQuotientsAsTheFloatingPointUnitDoes) {
    // The conversions' integer multiply and divide against the unit itself, or where there is
    // none the exact model (slower, so fewer pairs), with many results just around the smallest
    // normal value, where the rounding position moves.
    namespace core = kvotarium::core;
    std::mt19937_64 Random(Seed() + 2);
    std::uniform_int_distribution<int> Near(-3, 3);
    // Turns an encoding into Significand * 2^Exponent with the top bit set. A biased exponent of 0
    // has the same scale as 1, hence the max. The significand must not be zero, since the shift
    // would then be 64; the inputs below have their integer bit set.
    const auto Unpack = [](Extended V) {
        const ExtendedBits B = BitsOf(V);
        const int Shift = std::countl_zero(B.Significand);
        return core::Unpacked{B.Significand << Shift, std::max<int>(B.BiasedExponent, 1) -
                                                          ExtendedFormat::ExponentBias -
                                                          ExtendedFormat::SignificandShift - Shift};
    };
    int Failures = 0;
#if KVOTARIUM_HAVE_X87
    constexpr int Pairs = 40000;
#else
    constexpr int Pairs = 10000;
#endif
    for (int I = 0; I < Pairs && Failures < 10; ++I) {
        // Kind 0 keeps both operands spread over the whole range, 1 and 2 aim the product at the
        // smallest normal value, and 3 aims the quotient there.
        const int Kind = I % 4;
        const Extended A = Magnitude(RandomFinite(Random, 1, 32766));
        Extended B = Magnitude(RandomFinite(Random, 1, 32766));
        if (Kind != 0) {
            // Exponents chosen so that A * B (Kind 1, 2) or A / B (Kind 3) is near 2^-16382.
            const int EA = BitsOf(A).BiasedExponent;
            // A product has biased exponent EA + EB - bias and a quotient EA - EB + bias; solving
            // each for a result of 1 gives these formulas. With bias 16383 and EA = 10000, B gets
            // 6384 for the product and 26382 for the quotient, before Near shifts it by up to 3.
            const int Target = Kind == 3 ? EA + ExtendedFormat::ExponentBias - 1 + Near(Random)
                                         : 1 + ExtendedFormat::ExponentBias - EA + Near(Random);
            // A large EA has no partner in the normal range: 16383 + 1 - EA drops below 1 once EA
            // passes 16383. Such a pair is skipped but still counts towards Pairs.
            if (Target < 1 || Target > 32766) {
                continue;
            }
            // Only the exponent is replaced; the random significand stays, so the rounding cases
            // remain varied.
            B = FromBits(false, static_cast<std::uint16_t>(Target), BitsOf(B).Significand);
        }
        core::Unpacked Product;
        core::Unpacked Quotient;
        const bool ProductFinite = core::Multiply(Unpack(A), Unpack(B), Product);
        const core::Unpacked UB = Unpack(B);
        // The caller supplies the reciprocal of the divisor's significand, and it must come from
        // the same unpacked B that is passed as divisor.
        const bool QuotientFinite =
            core::Divide(Unpack(A), UB, core::Reciprocal(UB.Significand), Quotient);
        // A false return is taken as overflow and stands for infinity. It is positive because both
        // operands are magnitudes.
        const Extended OurProduct = ProductFinite ? core::Pack(Product, false) : Infinity;
        const Extended OurQuotient = QuotientFinite ? core::Pack(Quotient, false) : Infinity;
#if KVOTARIUM_HAVE_X87
        const Extended ModelProduct = x87_oracle::Multiply(A, B).Value;
        const Extended ModelQuotient = x87_oracle::Divide(A, B).Value;
#else
        // The model takes the unit's place here; on machines with an x87 unit the preceding test
        // checks it against that unit.
        const Soft SA = exact_model::FromExtended(A);
        const Soft SB = exact_model::FromExtended(B);
        const Extended ModelProduct = exact_model::ToExtended(exact_model::Multiply(SA, SB), false);
        const Extended ModelQuotient = exact_model::ToExtended(exact_model::Divide(SA, SB), false);
#endif
        const bool ProductAgrees = BitsOf(OurProduct) == BitsOf(ModelProduct);
        const bool QuotientAgrees = BitsOf(OurQuotient) == BitsOf(ModelQuotient);
        if (!ProductAgrees || !QuotientAgrees) {
            ++Failures;
            ADD_FAILURE() << "a = " << testing::PrintToString(BitsOf(A))
                          << ", b = " << testing::PrintToString(BitsOf(B))
                          << (ProductAgrees ? "" : ": product")
                          << (QuotientAgrees ? "" : ": quotient");
        }
    }
}

// ---- Reading ----

class Inputs {
public:
    // One generator feeds all draws, so their order is part of the test data: adding or removing a
    // draw changes each later input for the same seed.
    explicit Inputs(std::uint64_t SeedValue) : FRandom(SeedValue) {}

    int Uniform(int Low, int High) {
        // The generator's sequence is fixed by the C++ standard but the distribution's mapping is
        // not, so the same seed may give other inputs with another standard library.
        return std::uniform_int_distribution<int>(Low, High)(FRandom);
    }
    bool Chance(int Percent) { return Uniform(1, 100) <= Percent; }
    char Digit() { return static_cast<char>('0' + Uniform(0, 9)); }
    std::string Digits(int Count) {
        std::string S;
        for (int I = 0; I < Count; ++I) {
            S += Digit();
        }
        return S;
    }
    // In percent: 10 for no digits, 30 for 1 to 3, 30 for 4 to 19, 27 for 20 to 40 and 3 for 100
    // to 400. Any 19 digits fit in 64 bits, while 20 may not, so the bands divide there.
    int DigitCount() {
        const int Kind = Uniform(1, 100);
        return Kind <= 10   ? 0
               : Kind <= 40 ? Uniform(1, 3)
               : Kind <= 70 ? Uniform(4, 19)
               : Kind <= 97 ? Uniform(20, 40)
                            : Uniform(100, 400);
    }

    // A text shaped like a number, now and then with a flaw.
    std::string NumberText() {
        std::string S(static_cast<std::size_t>(Chance(15) ? Uniform(1, 2) : 0), ' ');
        if (Chance(40)) {
            S += Chance(50) ? '-' : '+';
        }
        if (Chance(20)) {
            S += std::string(static_cast<std::size_t>(Uniform(1, 5)), '0');
        }
        // The count may be 0 here and after the separator, so texts with one or both digit groups
        // missing arise too; the model decides whether they are valid.
        S += Digits(DigitCount());
        if (Chance(60)) {
            S += ',';
            if (Chance(20)) {
                S += std::string(static_cast<std::size_t>(Uniform(1, 30)), '0');
            }
            S += Digits(DigitCount());
        }
        if (Chance(50)) {
            S += Chance(50) ? 'E' : 'e';
            const int Sign = Uniform(0, 2);
            if (Sign > 0) {
                S += Sign == 1 ? '+' : '-';
            }
            if (Chance(15)) {
                S += std::string(static_cast<std::size_t>(Uniform(1, 4)), '0');
            }
            // Four in ten exponents are small, and four in ten lie from 4850 to 4999, around both
            // ends of the range. The rest are raw digits, possibly none, which leaves a bare E, or
            // with leading zeros.
            const int Kind = Uniform(1, 10);
            if (Kind <= 4) {
                S += std::to_string(Uniform(0, 40));
            } else if (Kind <= 8) {
                S += std::to_string(Uniform(4850, 4999));
            } else {
                S += Digits(Uniform(0, 5));
            }
        }
        S += std::string(static_cast<std::size_t>(Chance(15) ? Uniform(1, 2) : 0), ' ');
        if (Chance(8)) {
            const std::string Flaws = ".,Ee+- x\t9";
            // The position may equal the length, which appends. The result is not always invalid:
            // an inserted 9 among digits just makes another number.
            S.insert(
                static_cast<std::size_t>(Uniform(0, static_cast<int>(S.size()))), 1,
                Flaws[static_cast<std::size_t>(Uniform(0, static_cast<int>(Flaws.size()) - 1))]);
        }
        return S;
    }

    // Uses only characters that matter to the parser, or nearly so, in texts of 0 to 8, so that
    // short malformed combinations and the empty text come up often.
    std::string Garbage() {
        const std::string Alphabet = "0123456789,.Ee+- \tx";
        std::string S;
        const int Length = Uniform(0, 8);
        for (int I = 0; I < Length; ++I) {
            S += Alphabet[static_cast<std::size_t>(
                Uniform(0, static_cast<int>(Alphabet.size()) - 1))];
        }
        return S;
    }

    std::uint64_t Bits64() { return FRandom(); }

private:
    std::mt19937_64 FRandom;
};

// The exact decimal text of Significand * 2^Exponent, with "," as the separator.
std::string ExactDecimal(const BigNat& Significand, int Exponent) {
    if (Exponent >= 0) {
        return (Significand << Exponent).Decimal();
    }
    // N / 2^k = N * 5^k / 10^k
    const int K = -Exponent;
    // 10^K shifted right by K is exactly 5^K, so nothing is lost. For 1 * 2^-3 this gives 125, the
    // digits of 0,125.
    std::string Digits = (Significand * (BigNat::PowerOfTen(K) >> K)).Decimal();
    // Pads so that one digit remains before the separator: with K = 3 the digits 125 become 0125,
    // and the separator then goes in after the first digit.
    if (Digits.size() <= static_cast<std::size_t>(K)) {
        Digits.insert(0, static_cast<std::size_t>(K) + 1 - Digits.size(), '0');
    }
    Digits.insert(Digits.size() - static_cast<std::size_t>(K), ",");
    return Digits;
}

std::vector<std::string> AdversarialReadTexts(Inputs& In) {
    // Fixed texts at known edges: 1,18973149535723176502E4932 is the largest finite value and
    // 3,6451995318824746025E-4951 the smallest subnormal. The two beginning 1,82259976594123730
    // lie on either side of half that subnormal, where the result turns from zero to nonzero.
    std::vector<std::string> Texts = {
        "73786976294838206451",
        "9,999999999999995",
        "1234567890123,125",
        "0,00009999999999999995",
        "1E-4999",
        "1E-5000",
        "1E0000499",
        "0E4999",
        "1,1E4932",
        "1,2E4932",
        "1,18973149535723176502E4932",
        "1,18973149535723176503E4932",
        "1189731495357231765E4914",
        "11897314953572317650857593266280070162E4895",
        "3,3621031431120935063E-4932",
        "3,6451995318824746025E-4951",
        "1,8225997659412373012E-4951",
        "1,8225997659412373013E-4951",
        "5E-4952",
        "1E-4951",
        "18446744073709551615",
        "18446744073709551616",
        "18446744073709551617",
        "9223372036854775807",
        "9223372036854775808",
        "9223372036854775809",
        "1000000000000000000",
        "10000000000000000000",
        "99999999999999999999",
    };
    // 2^k and its neighbours, where accumulation first rounds.
    for (int K = 60; K <= 70; ++K) {
        const BigNat Power = BigNat(1) << K;
        // D = 0 gives 2^K and 2^K - 1. Just above 2^64 the extended values are 2 apart, so an odd
        // offset such as 2^64 + 7 is an exact tie.
        for (int D = 0; D <= 40; D += 7) {
            Texts.push_back((Power + BigNat(static_cast<std::uint64_t>(D))).Decimal());
            Texts.push_back((Power - BigNat(static_cast<std::uint64_t>(D + 1))).Decimal());
        }
    }
    // Exact midpoints between neighbouring extended values, and a hair either side.
    for (int I = 0; I < 300; ++I) {
        // Twice a significand plus one, at half the scale, lies exactly between that significand
        // and the next. It needs 65 bits, hence BigNat.
        const BigNat Twice = (BigNat(In.Bits64() | (std::uint64_t{1} << 63)) << 1) + BigNat(1);
        const std::string Mid = ExactDecimal(Twice, In.Uniform(-80, 20) - 1);
        Texts.push_back(Mid);
        // The extra digits put the value just above the midpoint, so it must round up. A whole
        // number needs the separator first, or the digits would multiply it by ten million.
        Texts.push_back(Mid + (Mid.find(',') == std::string::npos ? ",0000001" : "0000001"));
    }
    // Digit strings that reach the top of the range: 4932 and 4933 digits behind a separator.
    for (const int Zeros : {4931, 4932, 4933}) {
        // The value is just 1, but its digits taken as a whole number are 10^Zeros, and 10^4933 is
        // beyond the largest finite value, so a reader that scales only at the end meets the limit
        // here.
        Texts.push_back("1," + std::string(static_cast<std::size_t>(Zeros), '0'));
        Texts.push_back("0," + In.Digits(Zeros + 1));
    }
    // A whole number of 4932 digits scaled back down to between 0,1 and 0,2.
    Texts.push_back("1" + In.Digits(4931) + "E-4932");
    return Texts;
}

void CompareReading(const std::string& Ascii8, char16_t Separator, int& Failures) {
    std::u16string Text = Wide(Ascii8);
    if (Separator == u'.') {
        for (char16_t& C : Text) {
            // Comma and full stop trade places, so a stray full stop in the comma form is still a
            // stray character in the other form.
            C = C == u',' ? u'.' : C == u'.' ? u',' : C;
        }
    }
    const std::optional<Extended> Expected = exact_model::Read(Text, Separator);
    std::optional<Extended> Actual;
    // EConvertError leaves Actual empty, which matches a model that also fails. Another exception
    // type is not caught and fails the test.
    try {
        Actual = StrToFloat(Text, TFormatSettings{Separator});
    } catch (const EConvertError&) {
    }
    if (Expected.has_value() != Actual.has_value() ||
        (Expected && BitsOf(*Expected) != BitsOf(*Actual))) {
        ++Failures;
        ADD_FAILURE() << "text \"" << Ascii(Text) << "\": model "
                      << (Expected ? testing::PrintToString(BitsOf(*Expected)) : "fails")
                      << ", StrToFloat "
                      << (Actual ? testing::PrintToString(BitsOf(*Actual)) : "fails");
    }
}

TEST(Differential, ReadingMatchesTheExactModel) {
    Inputs In(Seed());
    // Must precede the loops below, since it draws from the same generator.
    std::vector<std::string> Texts = AdversarialReadTexts(In);
    for (int I = 0; I < 4000; ++I) {
        Texts.push_back(In.NumberText());
    }
    for (int I = 0; I < 2000; ++I) {
        Texts.push_back(In.Garbage());
    }
    int Failures = 0;
    for (const char16_t Separator : {u',', u'.'}) {
        for (const std::string& Text : Texts) {
            CompareReading(Text, Separator, Failures);
            // The count runs across both separators, and the tenth mismatch ends the whole test,
            // so that one broad error does not flood the log.
            if (Failures >= 10) {
                return;
            }
        }
    }
}

// ---- Writing ----

// The extended value Steps units in the last place away from V (positive, normal), by stepping
// through the encodings, which are in order of value.
Extended Neighbour(Extended V, int Steps) {
    std::uint16_t Biased = ExtendedSignExponent(V);
    std::uint64_t Significand = ExtendedSignificand(V);
    for (; Steps > 0; --Steps) {
        // Past the all-ones significand the addition wraps to 0; the next value is 2^63 with the
        // exponent one higher.
        if (++Significand == 0) {
            Significand = std::uint64_t{1} << 63;
            ++Biased;
        }
    }
    for (; Steps < 0; ++Steps) {
        // The reverse crossing: below 2^63 comes the all-ones significand of the next lower
        // exponent.
        if (Significand == std::uint64_t{1} << 63 && Biased > 1) {
            Significand = ~std::uint64_t{0};
            --Biased;
        } else {
            --Significand;
        }
    }
    return ExtendedFromBits(Biased, Significand);
}

std::vector<Extended> WriteValues(Inputs& In) {
    std::vector<Extended> Values;
    // Sets the integer bit, so Low must be at least 1 for a normal value; about half of the values
    // are negative.
    const auto Random = [&In](int Low, int High) {
        const auto Biased = static_cast<std::uint16_t>(In.Uniform(Low, High));
        return FromBits(In.Chance(50), Biased, In.Bits64() | (std::uint64_t{1} << 63));
    };
    for (int I = 0; I < 4000; ++I) {
        Values.push_back(Random(1, 32766)); // the whole range
        Values.push_back(Random(ExtendedFormat::ExponentBias - 100,
                                ExtendedFormat::ExponentBias + 100)); // around 10^-30 to 10^30
    }
    // Near powers of ten: the 10^18 carry and the exact decision of E.
    for (int I = 0; I < 600; ++I) {
        // The first 100 rounds cover -40 to 59 one by one; the other 500 pick powers anywhere in
        // the normal range. These texts are in range, so the read below is used without a check.
        const int K = I < 100 ? I - 40 : In.Uniform(-4931, 4932);
        const Extended P = *exact_model::Read(Wide("1E" + std::to_string(K)), u',');
        for (int Steps = -3; Steps <= 3; ++Steps) {
            Values.push_back(Neighbour(P, Steps));
        }
    }
    // Values read from 16 to 18 significant digits: the 15-digit rounding near its ties.
    for (int I = 0; I < 3000; ++I) {
        // Fifteen digits with a nonzero first one, then a sixteenth that is 5 at least half the
        // time, then up to two more. With a final 5 and nothing after it, the text lies halfway
        // between two 15-digit results.
        std::string Text =
            std::string(1, static_cast<char>('1' + In.Uniform(0, 8))) + In.Digits(14);
        Text += In.Chance(50) ? "5" : In.Digits(1);
        Text += In.Digits(In.Uniform(0, 2));
        Text += "E" + std::to_string(In.Uniform(-4940, 4915));
        // Eighteen digits with E4915 can exceed the largest finite value; a text for which the
        // model gives no value is left out.
        if (const auto V = exact_model::Read(Wide(Text), u',')) {
            Values.push_back(*V);
        }
    }
    // Whole numbers, a few of them halves.
    for (int I = 0; I < 500; ++I) {
        // The random shift spreads the sizes from one bit to 64, where unshifted draws would
        // nearly all be huge.
        const std::uint64_t Whole = In.Bits64() >> In.Uniform(0, 63);
        const bool Half = In.Chance(20);
        // Works in halves to stay in whole numbers: 3 with Half set is 7 * 2^-1, or 3,5.
        Values.push_back(exact_model::ToExtended(
            exact_model::RoundToExtended(BigNat(Whole) * BigNat(2) + BigNat(Half ? 1 : 0),
                                         BigNat(1), -1),
            false));
    }
    // Ends of the range and the subnormals.
    Values.push_back(LargestFinite);
    Values.push_back(SmallestNormal);
    // The shift clears the integer bit, as a biased exponent of 0 requires.
    Values.push_back(FromBits(false, 0, In.Bits64() >> 1));
    return Values;
}

TEST(Differential, WritingMatchesTheExactModel) {
    Inputs In(Seed() + 1);
    int Failures = 0;
    for (const Extended Value : WriteValues(In)) {
        for (const char16_t Separator : {u',', u'.'}) {
            // The whole text is compared, so digits, separator, sign and the choice of exponent
            // form must all agree.
            const std::u16string Expected = exact_model::Write(Value, Separator);
            const std::u16string Actual = FloatToStr(Value, TFormatSettings{Separator});
            if (Expected != Actual) {
                ++Failures;
                ADD_FAILURE() << "value " << testing::PrintToString(BitsOf(Value)) << ": model "
                              << Ascii(Expected) << ", FloatToStr " << Ascii(Actual);
            }
            if (Failures >= 10) {
                return;
            }
        }
    }
}

} // namespace
