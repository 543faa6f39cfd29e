// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Extended values compared by their bits, so that a wrong last bit or a lost sign of zero
// fails the test and shows as sign, biased exponent and significand; and the few ways the
// tests write expected values down: by fields, as a hex float, or as an exact double.

#include "core/extended.h"
#include "core/extended_format.h"

#include <bit>
#include <cstdint>
#include <ostream>

// The format's facts (widths, bias) for every test, from their one home.
using kvotarium::core::ExtendedFormat;

struct ExtendedBits {
    bool Negative = false;
    std::uint16_t BiasedExponent = 0;
    std::uint64_t Significand = 0;

    friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
    friend void PrintTo(const ExtendedBits& Bits, std::ostream* Out) {
        *Out << (Bits.Negative ? "-" : "+") << " exponent 0x" << std::hex << Bits.BiasedExponent
             << " significand 0x" << Bits.Significand << std::dec;
    }
};

constexpr ExtendedBits BitsOf(Extended Value) {
    const kvotarium::core::ExtendedFields Fields = kvotarium::core::Decompose(Value);
    return {Fields.Negative, Fields.BiasedExponent, Fields.Significand};
}

constexpr Extended FromBits(bool Negative, std::uint16_t BiasedExponent,
                            std::uint64_t Significand) {
    return kvotarium::core::Compose({Negative, BiasedExponent, Significand});
}

constexpr Extended Negated(Extended Value) {
    return ExtendedFromBits(
        static_cast<std::uint16_t>(ExtendedSignExponent(Value) ^ ExtendedFormat::SignBit),
        ExtendedSignificand(Value));
}

// Significand * 2^Exponent, which must be an extended value (normal or subnormal) exactly: the
// hex float 0x8p-3L is Hex(0x8, -3).
constexpr Extended Hex(std::uint64_t Significand, int Exponent) {
    if (Significand == 0) {
        return Extended();
    }
    const int Shift = std::countl_zero(Significand);
    int Biased = Exponent - Shift + ExtendedFormat::SignificandShift + ExtendedFormat::ExponentBias;
    Significand <<= Shift;
    if (Biased < 1) { // subnormal
        Significand >>= 1 - Biased;
        Biased = 0;
    }
    return FromBits(false, static_cast<std::uint16_t>(Biased), Significand);
}

// std::bit_cast where the C++ library has it; the compilers' builtin beneath it where it has not
// (libc++ 13, the browser build's).
template <class To, class From> constexpr To BitCast(const From& Value) {
    static_assert(sizeof(To) == sizeof(From));
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(Value);
#else
    return __builtin_bit_cast(To, Value);
#endif
}

// A double's value, exactly (every double is an extended value). Zeros keep their sign.
constexpr Extended Exact(double Value) {
    const auto Bits = BitCast<std::uint64_t>(Value);
    const bool Negative = (Bits >> 63) != 0;
    const int Biased = static_cast<int>((Bits >> 52) & 0x7FF);
    const std::uint64_t Fraction = Bits & ((std::uint64_t{1} << 52) - 1);
    const Extended Magnitude = Biased == 0
                                   ? Hex(Fraction, -1074)
                                   : Hex(Fraction | (std::uint64_t{1} << 52), Biased - 1075);
    return Negative ? Negated(Magnitude) : Magnitude;
}

constexpr Extended LargestFinite = FromBits(false, 0x7FFE, 0xFFFFFFFFFFFFFFFF);
constexpr Extended SmallestNormal = FromBits(false, 0x0001, 0x8000000000000000);
constexpr Extended SmallestSubnormal = FromBits(false, 0, 1);
constexpr Extended Infinity = FromBits(false, 0x7FFF, 0x8000000000000000);
constexpr Extended QuietNaN = FromBits(false, 0x7FFF, 0xC000000000000000);
