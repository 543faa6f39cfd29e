// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 80-bit extended value: a type of our own with the same code on every machine, so that
// its bits never depend on the compiler's floating-point types or on the host's byte order.
//
// SignExponent: bit 15 the sign, bits 0-14 the exponent biased by 16383. Significand: 64 bits
// with the explicit integer bit at bit 63. Example: 1.5 is {0x3FFF, 0xC000000000000000}.
// Does not: do arithmetic or classify values (see extended_format.h and extended_arithmetic.h).

#include <cstdint>

class Extended {
public:
    // Positive zero.
    constexpr Extended() = default;

private:
    std::uint64_t FSignificand = 0;
    std::uint16_t FSignExponent = 0;

    friend constexpr Extended ExtendedFromBits(std::uint16_t SignExponent,
                                               std::uint64_t Significand);
    friend constexpr std::uint16_t ExtendedSignExponent(Extended Value);
    friend constexpr std::uint64_t ExtendedSignificand(Extended Value);
};

constexpr Extended ExtendedFromBits(std::uint16_t SignExponent, std::uint64_t Significand) {
    Extended Value;
    Value.FSignificand = Significand;
    Value.FSignExponent = SignExponent;
    return Value;
}

constexpr std::uint16_t ExtendedSignExponent(Extended Value) {
    return Value.FSignExponent;
}

constexpr std::uint64_t ExtendedSignificand(Extended Value) {
    return Value.FSignificand;
}

static_assert(sizeof(Extended) <= 16);
