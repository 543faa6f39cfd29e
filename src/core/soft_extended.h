// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Extended arithmetic done in integers, rounding exactly as the x87 unit does with a 64-bit
// significand and rounding to nearest, ties to even, subnormals and overflow included. The
// conversions use it for their rounded steps: it gives the same bits as the unit, raises no
// floating-point flag (so there is nothing to clear or restore, which costs more than the
// arithmetic on the unit) and does not depend on the caller's control word.
//
// Does not: handle signs, infinities or NaNs; callers work on magnitudes of finite values and
// learn about an overflow from the return value.

#include "core/extended_format.h"

#include <bit>
#include <cstdint>

namespace kvotarium::core {

__extension__ typedef unsigned __int128 UInt128;

// A non-negative finite extended value as Significand * 2^Exponent, with the integer bit (63)
// set, or zero (Significand 0). Example: 10 is {0xA000000000000000, -60}.
struct Unpacked {
    std::uint64_t Significand = 0;
    int Exponent = 0;
};

// The smallest subnormal is 2^QuantumExponent: every value is a whole multiple of it.
constexpr int QuantumExponent =
    ExtendedFormat::MinNormalExponent - ExtendedFormat::SignificandShift;

inline int BitWidth(UInt128 N) {
    const auto High = static_cast<std::uint64_t>(N >> 64);
    return High != 0 ? 64 + static_cast<int>(std::bit_width(High))
                     : static_cast<int>(std::bit_width(static_cast<std::uint64_t>(N)));
}

// The extended value nearest to N * 2^E, where Sticky says that something non-zero lies below
// bit 0 of N. False when the rounded value lies beyond the largest finite value.
inline bool RoundToExtended(UInt128 N, bool Sticky, int E, Unpacked& Result) {
    if (N == 0) {
        Result = {};
        return true;
    }
    // Step 1: the rounding position. A normal result keeps 64 bits; a result below the normal
    // range keeps the bits from 2^QuantumExponent up.
    const int Length = BitWidth(N);
    int Drop = Length - ExtendedFormat::SignificandBits;
    if (Length - 1 + E < ExtendedFormat::MinNormalExponent) {
        Drop = QuantumExponent - E;
    }
    // Step 2: keep the bits above it and round on those below, ties to even.
    std::uint64_t Kept = 0;
    if (Drop <= 0) {
        Kept = static_cast<std::uint64_t>(N) << -Drop; // exact: nothing lies below
    } else {
        bool Half = false;
        bool Below = Sticky;
        if (Drop <= 128) {
            const UInt128 HalfBit = UInt128{1} << (Drop - 1);
            Kept = Drop == 128 ? 0 : static_cast<std::uint64_t>(N >> Drop);
            Half = (N & HalfBit) != 0;
            Below = Below || (N & (HalfBit - 1)) != 0;
        }
        if (Half && (Below || (Kept & 1) != 0) && ++Kept == 0) { // carried out of 64 bits
            Kept = ExtendedFormat::IntegerBit;
            ++Drop;
        }
    }
    if (Kept == 0) {
        Result = {};
        return true;
    }
    // Step 3: renormalise (a subnormal keeps fewer bits) and check the range.
    const int Shift = std::countl_zero(Kept);
    Result = {Kept << Shift, E + Drop - Shift};
    return Result.Exponent + ExtendedFormat::SignificandShift <= ExtendedFormat::MaxExponent;
}

// The common case of RoundToExtended: Kept (integer bit set) * 2^E with the first dropped bit
// Half and any further one Below, when the result is normal. False when the result lies below
// the normal range or beyond the finite one, which RoundToExtended then decides.
inline bool RoundNormal(std::uint64_t Kept, bool Half, bool Below, int E, Unpacked& Result) {
    // Tininess is judged before rounding: below the normal range the rounding position moves.
    if (E + ExtendedFormat::SignificandShift < ExtendedFormat::MinNormalExponent) {
        return false;
    }
    if (Half && (Below || (Kept & 1) != 0) && ++Kept == 0) {
        Kept = ExtendedFormat::IntegerBit;
        ++E;
    }
    if (E + ExtendedFormat::SignificandShift > ExtendedFormat::MaxExponent) {
        return false;
    }
    Result = {Kept, E};
    return true;
}

inline bool Multiply(const Unpacked& A, const Unpacked& B, Unpacked& Result) {
    if (A.Significand == 0 || B.Significand == 0) {
        Result = {};
        return true;
    }
    const UInt128 Product = UInt128{A.Significand} * B.Significand; // 127 or 128 bits
    const auto High = static_cast<std::uint64_t>(Product >> 64);
    const auto Low = static_cast<std::uint64_t>(Product);
    const bool Full = (High >> 63) != 0;
    const std::uint64_t Kept = Full ? High : (High << 1) | (Low >> 63);
    const std::uint64_t Dropped = Full ? Low : Low << 1; // the dropped bits, top-aligned
    return RoundNormal(Kept, (Dropped >> 63) != 0, (Dropped << 1) != 0,
                       A.Exponent + B.Exponent + (Full ? 64 : 63), Result) ||
           RoundToExtended(Product, false, A.Exponent + B.Exponent, Result);
}

// The reciprocal of a divisor with its top bit set, floor((2^128 - 1) / Divisor) - 2^64, which
// turns a division by it into two multiplications (DivideWide).
constexpr std::uint64_t Reciprocal(std::uint64_t Divisor) {
    return static_cast<std::uint64_t>(~UInt128{0} / Divisor);
}

// (High * 2^64 + Low) / Divisor for High < Divisor and Divisor with its top bit set, by the
// invariant-divisor method of Moeller and Granlund ("Improved division by invariant integers",
// algorithm 4): an estimate from the reciprocal, then at most two corrections.
inline void DivideWide(std::uint64_t High, std::uint64_t Low, std::uint64_t Divisor,
                       std::uint64_t DivisorReciprocal, std::uint64_t& Quotient,
                       std::uint64_t& Remainder) {
    const UInt128 Estimate = UInt128{DivisorReciprocal} * High + ((UInt128{High} << 64) | Low);
    std::uint64_t Q = static_cast<std::uint64_t>(Estimate >> 64) + 1;
    const auto EstimateLow = static_cast<std::uint64_t>(Estimate);
    std::uint64_t R = Low - Q * Divisor;
    if (R > EstimateLow) {
        --Q;
        R += Divisor;
    }
    if (R >= Divisor) {
        ++Q;
        R -= Divisor;
    }
    Quotient = Q;
    Remainder = R;
}

// B must be non-zero; BReciprocal is Reciprocal(B.Significand).
inline bool Divide(const Unpacked& A, const Unpacked& B, std::uint64_t BReciprocal,
                   Unpacked& Result) {
    if (A.Significand == 0) {
        Result = {};
        return true;
    }
    // Both significands lie in [2^63, 2^64), so A * 2^64 / B lies in (2^63, 2^65). One bit
    // more than the 64 kept is needed to round on, with the remainder as the sticky part.
    const std::uint64_t High = A.Significand >= B.Significand ? 1 : 0;
    const std::uint64_t Rest = A.Significand - High * B.Significand;
    std::uint64_t Low;
    std::uint64_t LowRemainder;
    DivideWide(Rest, 0, B.Significand, BReciprocal, Low, LowRemainder);
    // The quotient High:Low with one bit below the 64 kept, and whether anything follows.
    UInt128 Quotient = (UInt128{High} << 64) | Low;
    int E = A.Exponent - B.Exponent - 64;
    bool Below = LowRemainder != 0;
    if (High == 0) {
        const UInt128 Twice = UInt128{LowRemainder} << 1;
        const bool Bit = Twice >= B.Significand;
        Below = Twice != (Bit ? B.Significand : 0);
        Quotient = (Quotient << 1) | (Bit ? 1 : 0);
        --E;
    }
    const auto Kept = static_cast<std::uint64_t>(Quotient >> 1);
    return RoundNormal(Kept, (Quotient & 1) != 0, Below, E + 1, Result) ||
           RoundToExtended(Quotient, Below, E, Result);
}

// A + Whole for a whole number below 16, rounded. A is zero or at least 1.
inline bool AddSmallWhole(const Unpacked& A, std::uint64_t Whole, Unpacked& Result) {
    if (A.Exponent > 4) {
        // Whole < 16 <= 2^(E-1): below half a unit in the last place, so A stays.
        Result = A;
        return true;
    }
    if (A.Exponent >= 0) {
        return RoundToExtended((UInt128{A.Significand} << A.Exponent) + Whole, false, 0, Result);
    }
    return RoundToExtended(UInt128{A.Significand} + (UInt128{Whole} << -A.Exponent), false,
                           A.Exponent, Result);
}

inline Unpacked UnpackWhole(std::uint64_t Whole) {
    if (Whole == 0) {
        return {};
    }
    const int Shift = std::countl_zero(Whole);
    return {Whole << Shift, -Shift};
}

// The magnitude of a finite non-zero value; the inverse of Pack. A subnormal and a
// pseudo-denormal alike are Significand * 2^QuantumExponent, renormalised here.
inline Unpacked Unpack(const ExtendedFields& Fields) {
    if (Fields.BiasedExponent == 0) {
        const int Shift = std::countl_zero(Fields.Significand);
        return {Fields.Significand << Shift, QuantumExponent - Shift};
    }
    return {Fields.Significand, Fields.BiasedExponent - ExtendedFormat::ExponentBias -
                                    ExtendedFormat::SignificandShift};
}

inline Extended Pack(const Unpacked& Value, bool Negative) {
    ExtendedFields Fields;
    Fields.Negative = Negative;
    if (Value.Significand != 0) {
        const int Biased =
            Value.Exponent + ExtendedFormat::SignificandShift + ExtendedFormat::ExponentBias;
        if (Biased >= 1) {
            Fields.BiasedExponent = static_cast<std::uint16_t>(Biased);
            Fields.Significand = Value.Significand;
        } else { // subnormal: a multiple of the quantum, so the shift drops nothing
            Fields.Significand = Value.Significand >> (1 - Biased);
        }
    }
    return Compose(Fields);
}

} // namespace kvotarium::core
