#pragma once
// The 80-bit extended format in one place: its field widths, its bias, and the split of a
// value into sign, biased exponent and significand (and back).
//
// Layout of one value (little-endian x87): bytes 0-7 the 64-bit significand with its integer
// bit explicit at bit 63, bytes 8-9 the sign (bit 15) and the biased exponent (bits 0-14).
// Example: 1.5 is sign 0, exponent 0x3FFF, significand 0xC000000000000000.
// Does not: classify values or do arithmetic; callers decide what a field pattern means.

#include "core/number_text.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace kvotarium::core {

struct ExtendedFormat {
    static constexpr int SignificandBits = 64; // integer bit included
    static constexpr int ExponentBits = 15;
    static constexpr int ExponentBias = 16383;
    static constexpr std::uint16_t ExponentAllOnes = (1U << ExponentBits) - 1; // INF and NaN
    static constexpr std::uint64_t IntegerBit = std::uint64_t{1} << (SignificandBits - 1);
    // A normal value with biased exponent B is Significand * 2^(B - ExponentBias - 63);
    // a subnormal (B = 0) uses the scale of B = 1.
    static constexpr int SignificandShift = SignificandBits - 1;
    static constexpr int MinNormalExponent = 1 - ExponentBias;             // 2^-16382
    static constexpr int MaxExponent = ExponentAllOnes - 1 - ExponentBias; // 2^16383
};

static_assert(std::numeric_limits<Extended>::digits == ExtendedFormat::SignificandBits);
static_assert(std::numeric_limits<Extended>::max_exponent == ExtendedFormat::MaxExponent + 1);
static_assert(std::numeric_limits<Extended>::min_exponent == ExtendedFormat::MinNormalExponent + 1);

struct ExtendedFields {
    bool Negative = false;
    std::uint16_t BiasedExponent = 0;
    std::uint64_t Significand = 0;
};

inline ExtendedFields Decompose(Extended Value) noexcept {
    unsigned char Bytes[sizeof(Extended)];
    std::memcpy(Bytes, &Value, sizeof Bytes);
    ExtendedFields Fields;
    std::memcpy(&Fields.Significand, Bytes, 8);
    std::uint16_t SignExponent = 0;
    std::memcpy(&SignExponent, Bytes + 8, 2);
    Fields.Negative = (SignExponent >> ExtendedFormat::ExponentBits) != 0;
    Fields.BiasedExponent =
        static_cast<std::uint16_t>(SignExponent & ExtendedFormat::ExponentAllOnes);
    return Fields;
}

inline Extended Compose(const ExtendedFields& Fields) noexcept {
    unsigned char Bytes[sizeof(Extended)] = {};
    std::memcpy(Bytes, &Fields.Significand, 8);
    const auto SignExponent = static_cast<std::uint16_t>(
        (Fields.Negative ? 1U << ExtendedFormat::ExponentBits : 0U) | Fields.BiasedExponent);
    std::memcpy(Bytes + 8, &SignExponent, 2);
    Extended Value;
    std::memcpy(&Value, Bytes, sizeof Bytes);
    return Value;
}

} // namespace kvotarium::core
