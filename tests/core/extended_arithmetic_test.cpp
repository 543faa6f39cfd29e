// SPDX-License-Identifier: GPL-3.0-or-later
// The recalculation's multiply and divide (extended_arithmetic.h) against the x87 unit, bit for
// bit and fault for fault, over every pair of special encodings and over random and aimed
// operand pairs; against the exact model of big integers on every machine; and a table of
// known answers that needs neither.
//
// KVOTARIUM_ARITHMETIC_PAIRS sets the number of random and aimed pairs (default 1,000,000, a few
// seconds); the full run is KVOTARIUM_ARITHMETIC_PAIRS=10000000. KVOTARIUM_SEED picks another
// seed.

#include "core/extended_arithmetic.h"
#include "exact_model.h"
#include "extended_bits.h"
#include "x87_oracle.h"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using kvotarium::core::DivideExtended;
using kvotarium::core::ExtendedFaults;
using kvotarium::core::MultiplyExtended;

std::uint64_t Seed() {
    const char* Text = std::getenv("KVOTARIUM_SEED");
    return Text != nullptr ? std::strtoull(Text, nullptr, 10) : 20261215;
}

constexpr std::uint64_t Top = std::uint64_t{1} << 63;
constexpr std::uint64_t AllOnes = ~std::uint64_t{0};

// Every kind of encoding, positive; the tests add the negative ones.
const std::vector<Extended>& SpecialEncodings() {
    static const std::vector<Extended> Values = {
        FromBits(false, 0, 0),                       // zero
        SmallestSubnormal,                           // 2^-16445
        FromBits(false, 0, 3),                       // three quanta
        FromBits(false, 0, Top >> 1),                // 2^-16383
        FromBits(false, 0, AllOnes >> 1),            // largest subnormal
        FromBits(false, 0, Top),                     // pseudo-denormal: 2^-16382
        FromBits(false, 0, AllOnes),                 // largest pseudo-denormal
        SmallestNormal,                              // 2^-16382
        FromBits(false, 1, AllOnes),                 // all-ones, lowest binade
        FromBits(false, 0x3FFF, Top),                // 1
        FromBits(false, 0x3FFF, AllOnes),            // just below 2
        FromBits(false, 0x4000, Top | 1),            // just above 2
        FromBits(false, 0x3FFE, 0xAAAAAAAAAAAAAAAB), // 1/3
        FromBits(false, 0x3FFF + 8191, Top),         // 2^8191, squares to 2^16382
        FromBits(false, 0x3FFF + 8192, Top),         // 2^8192, squares beyond the range
        FromBits(false, 0x7FFE, Top),                // 2^16383
        LargestFinite,                               //
        Infinity,                                    //
        FromBits(false, 0x7FFF, 0),                  // pseudo-infinity
        FromBits(false, 0x7FFF, 1),                  // pseudo-NaN
        FromBits(false, 0x7FFF, 0x4000000000000000), // pseudo-NaN, quiet bit set
        FromBits(false, 0x7FFF, Top | 1),            // smallest signalling NaN
        FromBits(false, 0x7FFF, 0xBFFFFFFFFFFFFFFF), // largest signalling NaN
        QuietNaN,                                    // quiet, no payload
        FromBits(false, 0x7FFF, 0xC000000000000001), // quiet with payload
        FromBits(false, 0x7FFF, AllOnes),            // largest quiet NaN
        FromBits(false, 0x3FFF, 0x4000000000000000), // unnormal
        FromBits(false, 0x0001, 0),                  // unnormal with no bits (pseudo-zero)
        FromBits(false, 0x7FFE, AllOnes >> 1),       // unnormal, largest exponent
    };
    return Values;
}

std::string Show(Extended V) {
    return testing::PrintToString(BitsOf(V));
}

// ---- Random and aimed operand pairs ----

struct Pair {
    Extended A;
    Extended B;
};

class PairSource {
public:
    explicit PairSource(std::uint64_t SeedValue) : FRandom(SeedValue) {}

    static constexpr int KindCount = 14;

    Pair Next(int Kind) {
        switch (Kind) {
        case 0: // any 80 bits at all
            return {FromRaw(), FromRaw()};
        case 1: // finite, normal, the whole range
            return {Normal(1, 0x7FFE), Normal(1, 0x7FFE)};
        case 2: // the product near the overflow edge
            return AimProduct(0x7FFE + Int(-2, 1));
        case 3: // the quotient near the overflow edge
            return AimQuotient(0x7FFE + Int(-2, 1));
        case 4: // the product near the smallest normal
            return AimProduct(1 + Int(-3, 1));
        case 5: // the quotient near the smallest normal
            return AimQuotient(1 + Int(-3, 1));
        case 6: // the product near the smallest subnormal, and below it
            return AimProduct(-63 + Int(-3, 3));
        case 7: // the quotient near the smallest subnormal, and below it
            return AimQuotient(-63 + Int(-3, 3));
        case 8:
            return ProductTie();
        case 9:
            return SubnormalTie();
        case 10: { // a special encoding against anything
            Pair P{Special(), Int(0, 1) == 0 ? Normal(1, 0x7FFE) : FromRaw()};
            return Int(0, 1) == 0 ? P : Pair{P.B, P.A};
        }
        case 11: // subnormals and pseudo-denormals
            return {Subnormal(), Int(0, 2) == 0 ? Subnormal() : Normal(0x3FFF - 100, 0x3FFF + 100)};
        case 12: { // the ends of the range against the middle and each other
            const Extended Ends[] = {LargestFinite, SmallestNormal, SmallestSubnormal,
                                     FromBits(false, 0, AllOnes >> 1)};
            Pair P{Signed(Ends[Int(0, 3)]),
                   Int(0, 1) == 0 ? Signed(Ends[Int(0, 3)]) : Normal(0x3FFF - 64, 0x3FFF + 64)};
            return Int(0, 1) == 0 ? P : Pair{P.B, P.A};
        }
        default: { // all significand bits set, exponents random or aimed at the edges
            Pair P = Int(0, 2) == 0   ? Pair{Normal(1, 0x7FFE), Normal(1, 0x7FFE)}
                     : Int(0, 1) == 0 ? AimProduct(Int(0, 1) == 0 ? 0x7FFE : 1)
                                      : AimQuotient(Int(0, 1) == 0 ? 0x7FFE : 1);
            return {WithSignificand(P.A, AllOnes),
                    WithSignificand(P.B, Int(0, 1) == 0 ? AllOnes : ExtendedSignificand(P.B))};
        }
        }
    }

private:
    int Int(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }
    bool Negative() { return (FRandom() & 1) != 0; }

    Extended FromRaw() {
        return ExtendedFromBits(static_cast<std::uint16_t>(FRandom()), FRandom());
    }

    // A significand with the integer bit set: random, all ones, short (few bits), or close to
    // a power of two from either side.
    std::uint64_t Significand() {
        switch (Int(0, 5)) {
        case 0:
            return AllOnes;
        case 1: {
            const int Bits = Int(1, 64);
            return ((FRandom() | Top) >> (64 - Bits)) << (64 - Bits);
        }
        case 2:
            return Top | static_cast<std::uint64_t>(Int(0, 8));
        case 3:
            return AllOnes - static_cast<std::uint64_t>(Int(0, 8));
        default:
            return FRandom() | Top;
        }
    }

    Extended Signed(Extended V) { return Negative() ? Negated(V) : V; }

    Extended Normal(int Low, int High) {
        return FromBits(Negative(), static_cast<std::uint16_t>(Int(Low, High)), Significand());
    }

    Extended Subnormal() {
        std::uint64_t S = Significand() >> Int(1, 63);
        if (Int(0, 4) == 0) {
            S |= Top; // pseudo-denormal
        }
        return FromBits(Negative(), 0, S == 0 ? 1 : S);
    }

    Extended Special() {
        const std::vector<Extended>& All = SpecialEncodings();
        return Signed(All[static_cast<std::size_t>(Int(0, static_cast<int>(All.size()) - 1))]);
    }

    static Extended WithSignificand(Extended V, std::uint64_t S) {
        return ExtendedFromBits(ExtendedSignExponent(V), S);
    }

    // Normal operands whose product's biased exponent lies near Target (which may lie below 1).
    Pair AimProduct(int Target) {
        const int EA = Int(std::max(1, Target - ExtendedFormat::ExponentBias + 1),
                           std::min(0x7FFE, Target + ExtendedFormat::ExponentBias - 1));
        const int EB = std::clamp(Target - EA + ExtendedFormat::ExponentBias, 1, 0x7FFE);
        return {FromBits(Negative(), static_cast<std::uint16_t>(EA), Significand()),
                FromBits(Negative(), static_cast<std::uint16_t>(EB), Significand())};
    }

    // Normal operands whose quotient's biased exponent lies near Target.
    Pair AimQuotient(int Target) {
        const int EA = Int(std::max(1, Target - ExtendedFormat::ExponentBias + 1),
                           std::min(0x7FFE, Target + ExtendedFormat::ExponentBias - 1));
        const int EB = std::clamp(EA - Target + ExtendedFormat::ExponentBias, 1, 0x7FFE);
        return {FromBits(Negative(), static_cast<std::uint16_t>(EA), Significand()),
                FromBits(Negative(), static_cast<std::uint16_t>(EB), Significand())};
    }

    // B = T * 2^k with T odd of L + 1 bits, and A's low D bits chosen so that A * T ends in
    // 1 followed by D - 1 zeros: when D bits are dropped, the product lies half way between
    // two neighbours; otherwise it lies next to half way.
    Pair ProductTie() {
        const int L = Int(1, 40);
        const std::uint64_t T = (FRandom() >> (63 - L)) | (std::uint64_t{1} << L) | 1;
        std::uint64_t Inverse = T; // T * Inverse = 1 modulo 2^64, by Newton's iteration
        for (int I = 0; I < 6; ++I) {
            Inverse *= 2 - T * Inverse;
        }
        const int D = L + Int(0, 1);
        const std::uint64_t Mask = (std::uint64_t{1} << D) - 1;
        const std::uint64_t Low = ((std::uint64_t{1} << (D - 1)) * Inverse) & Mask;
        const std::uint64_t A = ((FRandom() | Top) & ~Mask) | Low;
        const int Target = Int(0, 3) == 0 ? Int(-70, 2) : Int(100, 0x7F00);
        Pair P = AimProduct(Target);
        return {WithSignificand(P.A, A), WithSignificand(P.B, T << (63 - L))};
    }

    // Short significands scaled into the subnormal range, where the rounding position lies
    // within the bits: dividing or multiplying by a power of two (or another short
    // significand) makes exact ties there.
    Pair SubnormalTie() {
        const bool Divide = Int(0, 1) == 0;
        Pair P = Divide ? AimQuotient(Int(-66, 1)) : AimProduct(Int(-66, 1));
        const int BitsA = Int(1, 12);
        const std::uint64_t A = ((FRandom() | Top) >> (64 - BitsA)) << (64 - BitsA);
        const std::uint64_t B =
            Int(0, 1) == 0 ? Top : ((FRandom() | Top) >> 61) << 61; // 2^63 or three bits
        return {WithSignificand(P.A, A), WithSignificand(P.B, B)};
    }

    std::mt19937_64 FRandom;
};

// ---- The oracle ----

#if KVOTARIUM_HAVE_X87
long long PairCount() {
    const char* Text = std::getenv("KVOTARIUM_ARITHMETIC_PAIRS");
    return Text != nullptr ? std::strtoll(Text, nullptr, 10) : 1'000'000;
}

// One pair under one operation against the unit; false (and a report) when they differ.
bool AgreesWithTheUnit(bool Divide, Extended A, Extended B) {
    ExtendedFaults Faults;
    const Extended Ours = Divide ? DivideExtended(A, B, Faults) : MultiplyExtended(A, B, Faults);
    const x87_oracle::Outcome Unit = Divide ? x87_oracle::Divide(A, B) : x87_oracle::Multiply(A, B);
    const bool SameFaults = Faults.Invalid == ((Unit.Flags & x87_oracle::Invalid) != 0) &&
                            Faults.ZeroDivide == ((Unit.Flags & x87_oracle::ZeroDivide) != 0) &&
                            Faults.Overflow == ((Unit.Flags & x87_oracle::Overflow) != 0);
    if (BitsOf(Ours) == BitsOf(Unit.Value) && SameFaults) {
        return true;
    }
    ADD_FAILURE() << Show(A) << (Divide ? " / " : " * ") << Show(B) << ": the unit gives "
                  << Show(Unit.Value) << " with flags 0x" << std::hex << Unit.Flags << std::dec
                  << ", ours " << Show(Ours) << " with" << (Faults.Invalid ? " invalid" : "")
                  << (Faults.ZeroDivide ? " zero-divide" : "")
                  << (Faults.Overflow ? " overflow" : "");
    return false;
}
#endif

TEST(ExtendedArithmetic, EverySpecialPairGivesTheUnitsBitsAndFaults) {
#if !KVOTARIUM_HAVE_X87
    GTEST_SKIP() << "no x87 unit on this machine to serve as the oracle; the bits are checked on "
                    "x86-64, and KnownAnswers and the exact model run here";
#else
    std::vector<Extended> All;
    for (const Extended V : SpecialEncodings()) {
        All.push_back(V);
        All.push_back(Negated(V));
    }
    int Failures = 0;
    for (const Extended A : All) {
        for (const Extended B : All) {
            for (const bool Divide : {false, true}) {
                Failures += AgreesWithTheUnit(Divide, A, B) ? 0 : 1;
                ASSERT_LT(Failures, 20);
            }
        }
    }
#endif
}

TEST(ExtendedArithmetic, RandomAndAimedPairsGiveTheUnitsBitsAndFaults) {
#if !KVOTARIUM_HAVE_X87
    GTEST_SKIP() << "no x87 unit on this machine to serve as the oracle; the bits are checked on "
                    "x86-64, and KnownAnswers and the exact model run here";
#else
    const long long Count = PairCount();
    PairSource Source(Seed());
    int Failures = 0;
    for (long long I = 0; I < Count; ++I) {
        const Pair P = Source.Next(static_cast<int>(I % PairSource::KindCount));
        for (const bool Divide : {false, true}) {
            Failures += AgreesWithTheUnit(Divide, P.A, P.B) ? 0 : 1;
            ASSERT_LT(Failures, 20);
        }
    }
    std::cout << "[          ] " << Count << " operand pairs, each multiplied and divided "
              << "(KVOTARIUM_ARITHMETIC_PAIRS=10000000 for the full run)\n";
#endif
}

TEST(ExtendedArithmetic, FiniteValuesRoundAsTheExactModelDoes) {
    // The machine-independent check: finite non-zero operands against exact rational
    // arithmetic in big integers, where there is no unit to ask.
    PairSource Source(Seed() + 1);
    int Failures = 0;
    for (int I = 0; I < 30000 && Failures < 10; ++I) {
        const Pair P = Source.Next(1 + I % (PairSource::KindCount - 1));
        const ExtendedBits A = BitsOf(P.A);
        const ExtendedBits B = BitsOf(P.B);
        const auto Canonical = [](const ExtendedBits& V) {
            return V.BiasedExponent != 0x7FFF && V.Significand != 0 &&
                   (V.BiasedExponent == 0 || (V.Significand & Top) != 0);
        };
        if (!Canonical(A) || !Canonical(B)) {
            continue;
        }
        const exact_model::Soft SA = exact_model::FromExtended(P.A);
        const exact_model::Soft SB = exact_model::FromExtended(P.B);
        const bool Negative = A.Negative != B.Negative;
        const Extended ModelProduct =
            exact_model::ToExtended(exact_model::Multiply(SA, SB), Negative);
        const Extended ModelQuotient =
            exact_model::ToExtended(exact_model::Divide(SA, SB), Negative);
        ExtendedFaults Faults;
        const Extended Product = MultiplyExtended(P.A, P.B, Faults);
        const Extended Quotient = DivideExtended(P.A, P.B, Faults);
        if (BitsOf(Product) != BitsOf(ModelProduct) || BitsOf(Quotient) != BitsOf(ModelQuotient)) {
            ++Failures;
            ADD_FAILURE() << Show(P.A) << " and " << Show(P.B) << ": product " << Show(Product)
                          << " (model " << Show(ModelProduct) << "), quotient " << Show(Quotient)
                          << " (model " << Show(ModelQuotient) << ")";
        }
    }
}

struct KnownRow {
    const char* Name;
    bool Divide;
    Extended A;
    Extended B;
    Extended Result;
    ExtendedFaults Faults;
};

TEST(ExtendedArithmetic, KnownAnswers) {
    const ExtendedFaults None;
    const ExtendedFaults Invalid{true, false, false};
    const ExtendedFaults ZeroDivide{false, true, false};
    const ExtendedFaults Overflow{false, false, true};
    const Extended Indefinite = FromBits(true, 0x7FFF, 0xC000000000000000);
    const Extended One = Exact(1.0);
    const Extended Three = Exact(3.0);
    const Extended Zero = Exact(0.0);
    const std::vector<KnownRow> Rows = {
        // name                                     /      a       b       result      faults
        {"1 / 3 rounds up", true, One, Three, Hex(0xAAAAAAAAAAAAAAAB, -65), None},
        {"2 / 3 rounds up", true, Exact(2.0), Three, Hex(0xAAAAAAAAAAAAAAAB, -64), None},
        {"(4 / 3) * 3 is 4", false, Hex(0xAAAAAAAAAAAAAAAB, -63), Three, Exact(4.0), None},
        {"signs multiply", false, Exact(-1.5), Exact(2.0), Exact(-3.0), None},
        // Ties go to even:
        {"(1 - 2^-64) * (1 + 2^-63): just below half way, down", false, Hex(AllOnes, -64),
         Hex(Top | 1, -63), Exact(1.0), None},
        {"(1 + 2^-63) * 1.5: half way, up to even", false, Hex(Top | 1, -63), Exact(1.5),
         Hex(0xC000000000000002, -63), None},
        {"three quanta / 2: a tie below the normal range, to even", true, FromBits(false, 0, 3),
         Exact(2.0), FromBits(false, 0, 2), None},
        {"five quanta / 2: a tie below the normal range, to even", true, FromBits(false, 0, 5),
         Exact(2.0), FromBits(false, 0, 2), None},
        // Below the normal range, no failure:
        {"smallest normal / 2 is subnormal", true, SmallestNormal, Exact(2.0),
         FromBits(false, 0, Top >> 1), None},
        {"smallest subnormal / 2 is zero (tie to even)", true, SmallestSubnormal, Exact(2.0), Zero,
         None},
        {"smallest subnormal * 0.75 rounds up", false, SmallestSubnormal, Exact(0.75),
         SmallestSubnormal, None},
        {"negative tiny product is negative zero", false, Negated(SmallestSubnormal), Exact(0.25),
         Exact(-0.0), None},
        {"largest subnormal * (1 + 2^-63) rounds into the normal range", false,
         FromBits(false, 0, AllOnes >> 1), Hex(Top | 1, -63), SmallestNormal, None},
        {"pseudo-denormal reads as the smallest normal", false, FromBits(false, 0, Top), One,
         SmallestNormal, None},
        // The overflow edge:
        {"largest finite * 1", false, LargestFinite, One, LargestFinite, None},
        {"largest finite * (1 + 2^-63) overflows", false, LargestFinite, Hex(Top | 1, -63),
         Infinity, Overflow},
        {"largest finite / 0.5 overflows", true, Negated(LargestFinite), Exact(0.5),
         Negated(Infinity), Overflow},
        // Zeros and infinities:
        {"1 / 0", true, One, Zero, Infinity, ZeroDivide},
        {"-1 / 0", true, Exact(-1.0), Zero, Negated(Infinity), ZeroDivide},
        {"0 / 0", true, Zero, Exact(-0.0), Indefinite, Invalid},
        {"0 / 5", true, Zero, Exact(-5.0), Exact(-0.0), None},
        {"INF / 0 is no fault", true, Infinity, Zero, Infinity, None},
        {"INF / INF", true, Infinity, Infinity, Indefinite, Invalid},
        {"0 * INF", false, Zero, Infinity, Indefinite, Invalid},
        {"1 / INF", true, One, Negated(Infinity), Exact(-0.0), None},
        // NaNs and the encodings the unit rejects:
        {"quiet NaN passes through", false, FromBits(false, 0x7FFF, 0xC000000000000123), One,
         FromBits(false, 0x7FFF, 0xC000000000000123), None},
        {"signalling NaN becomes quiet", true, One, FromBits(true, 0x7FFF, Top | 5),
         FromBits(true, 0x7FFF, 0xC000000000000005), Invalid},
        {"the larger significand of two quiet NaNs", false, QuietNaN,
         FromBits(true, 0x7FFF, 0xC000000000000001), FromBits(true, 0x7FFF, 0xC000000000000001),
         None},
        {"a quiet NaN before a larger signalling one", false, FromBits(false, 0x7FFF, Top | 7),
         QuietNaN, QuietNaN, Invalid},
        {"pseudo-infinity", false, FromBits(false, 0x7FFF, 0), One, Indefinite, Invalid},
        {"unnormal", true, One, FromBits(false, 0x3FFF, Top >> 1), Indefinite, Invalid},
        {"pseudo-NaN before a quiet NaN", true, QuietNaN, FromBits(false, 0x7FFF, 1), Indefinite,
         Invalid},
    };
    for (const KnownRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        ExtendedFaults Faults;
        const Extended Result = Row.Divide ? DivideExtended(Row.A, Row.B, Faults)
                                           : MultiplyExtended(Row.A, Row.B, Faults);
        EXPECT_EQ(BitsOf(Result), BitsOf(Row.Result));
        EXPECT_EQ(Faults.Invalid, Row.Faults.Invalid);
        EXPECT_EQ(Faults.ZeroDivide, Row.Faults.ZeroDivide);
        EXPECT_EQ(Faults.Overflow, Row.Faults.Overflow);
    }
}

} // namespace
