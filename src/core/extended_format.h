// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 80-bit extended format in one place: its field widths, its bias, the encodings the x87
// unit gives a meaning to, and the split of a value into sign, biased exponent and significand
// (and back).
//
// Fields of one value: the sign (bit 15 of SignExponent), the biased exponent (bits 0-14) and
// the 64-bit significand with its integer bit explicit at bit 63.
// Example: 1.5 is sign 0, exponent 0x3FFF, significand 0xC000000000000000.
// Does not: do arithmetic; callers decide what to do with each kind of encoding.

#include "core/extended.h"

#include <cstdint>

namespace kvotarium::core {

struct ExtendedFormat {
    static constexpr int SignificandBits = 64; // integer bit included
    static constexpr int ExponentBits = 15;
    static constexpr int ExponentBias = 16383;
    static constexpr std::uint16_t ExponentAllOnes = (1U << ExponentBits) - 1; // INF and NaN
    static constexpr std::uint16_t SignBit = 1U << ExponentBits;
    static constexpr std::uint64_t IntegerBit = std::uint64_t{1} << (SignificandBits - 1);
    // A NaN with this bit set is quiet; with it clear (and some lower bit set), signalling.
    static constexpr std::uint64_t QuietBit = IntegerBit >> 1;
    // A normal value with biased exponent B is Significand * 2^(B - ExponentBias - 63);
    // a subnormal (B = 0) uses the scale of B = 1.
    static constexpr int SignificandShift = SignificandBits - 1;
    static constexpr int MinNormalExponent = 1 - ExponentBias;             // 2^-16382
    static constexpr int MaxExponent = ExponentAllOnes - 1 - ExponentBias; // 2^16383
};

static_assert(ExtendedFormat::MaxExponent == 16383 && ExtendedFormat::MinNormalExponent == -16382,
              "the x87 extended format: largest finite just below 2^16384");

struct ExtendedFields {
    bool Negative = false;
    std::uint16_t BiasedExponent = 0;
    std::uint64_t Significand = 0;
};

constexpr ExtendedFields Decompose(Extended Value) noexcept {
    const std::uint16_t SignExponent = ExtendedSignExponent(Value);
    ExtendedFields Fields;
    Fields.Negative = (SignExponent & ExtendedFormat::SignBit) != 0;
    Fields.BiasedExponent =
        static_cast<std::uint16_t>(SignExponent & ExtendedFormat::ExponentAllOnes);
    Fields.Significand = ExtendedSignificand(Value);
    return Fields;
}

constexpr Extended Compose(const ExtendedFields& Fields) noexcept {
    return ExtendedFromBits(
        static_cast<std::uint16_t>((Fields.Negative ? ExtendedFormat::SignBit : 0U) |
                                   Fields.BiasedExponent),
        Fields.Significand);
}

// What the x87 unit makes of an encoding as an operand. The unit rejects as invalid (with the
// real indefinite as its masked answer) an exponent of all ones with the integer bit clear
// (pseudo-infinity, pseudo-NaN) and a non-zero exponent below that with the integer bit clear
// (unnormal). An exponent of zero with the integer bit set (pseudo-denormal) it accepts as a
// subnormal.
enum class ExtendedKind { Zero, Finite, Infinity, QuietNaN, SignallingNaN, Unsupported };

constexpr ExtendedKind KindOf(const ExtendedFields& Fields) noexcept {
    const bool IntegerBit = (Fields.Significand & ExtendedFormat::IntegerBit) != 0;
    if (Fields.BiasedExponent == ExtendedFormat::ExponentAllOnes) {
        if (!IntegerBit) {
            return ExtendedKind::Unsupported;
        }
        if ((Fields.Significand << 1) == 0) {
            return ExtendedKind::Infinity;
        }
        return (Fields.Significand & ExtendedFormat::QuietBit) != 0 ? ExtendedKind::QuietNaN
                                                                    : ExtendedKind::SignallingNaN;
    }
    if (Fields.BiasedExponent == 0) {
        return Fields.Significand == 0 ? ExtendedKind::Zero : ExtendedKind::Finite;
    }
    return IntegerBit ? ExtendedKind::Finite : ExtendedKind::Unsupported;
}

} // namespace kvotarium::core
