// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An exact model of the two number conversions, written apart from the production code so that
// the differential test compares two independent derivations of the same rules.
//
// Every value is an exact rational held in big integers; every rounding step of the algorithms
// is done by RoundToExtended, which finds the nearest extended value (ties to even, gradual
// underflow, overflow to infinity) by integer division. No floating-point arithmetic is used.
// Does not: aim for speed. Each step allocates; fine for tests, nowhere else.

#include "core/number_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exact_model {

// A natural number, little-endian base 2^32. Apart from the program's own
// (src/core/power_of_ten_compare.cpp) and the generator's (tools/gen_powers_of_ten.cpp) on
// purpose: the model judges both, and a fault shared with either would go unseen.
class BigNat {
public:
    BigNat() = default;
    explicit BigNat(std::uint64_t Value);

    static const BigNat& PowerOfTen(int K); // cached, K from 0 to 5000

    bool IsZero() const { return FLimbs.empty(); }
    int BitLength() const;
    bool Bit(int Index) const;
    bool AnyBitBelow(int Index) const; // any of bits 0 .. Index-1 set

    BigNat operator+(const BigNat& Other) const;
    BigNat operator-(const BigNat& Other) const; // requires *this >= Other
    BigNat operator*(const BigNat& Other) const;
    BigNat operator<<(int Bits) const;
    BigNat operator>>(int Bits) const;
    // Quotient and remainder by schoolbook binary long division.
    static void DivMod(const BigNat& Dividend, const BigNat& Divisor, BigNat& Quotient,
                       BigNat& Remainder);
    std::uint64_t Low64() const;
    std::string Decimal() const;

    friend int Compare(const BigNat& A, const BigNat& B);
    friend bool operator==(const BigNat& A, const BigNat& B) { return Compare(A, B) == 0; }

private:
    void Trim();
    std::vector<std::uint32_t> FLimbs;
};

// A non-negative extended value: Significand * 2^Exponent, or infinity. Significand below 2^64.
struct Soft {
    bool Infinite = false;
    std::uint64_t Significand = 0;
    int Exponent = 0;
};

// The nearest extended value to Numerator / Denominator * 2^Exponent.
Soft RoundToExtended(const BigNat& Numerator, const BigNat& Denominator, int Exponent);

Soft Multiply(const Soft& A, const Soft& B);
Soft Divide(const Soft& A, const Soft& B); // B non-zero
Soft AddWhole(const Soft& A, std::uint32_t Whole);

Soft FromExtended(Extended Value); // |Value|; finite values only
Extended ToExtended(const Soft& Value, bool Negative);

// The 56 table entries by exact rounding of the exact powers, in table order.
const std::vector<Soft>& PowerTable();

// Reading and writing by the rules, step for step. nullopt: the text is not a number.
std::optional<Extended> Read(std::u16string_view Text, char16_t Separator);
std::u16string Write(Extended Value, char16_t Separator);

} // namespace exact_model
