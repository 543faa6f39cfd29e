#pragma once
// Extended values compared by their bits, so that a wrong last bit or a lost sign of zero
// fails the test and shows as sign, biased exponent and significand.

#include "core/number_text.h"

#include <cstdint>
#include <cstring>
#include <ostream>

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

inline ExtendedBits BitsOf(Extended Value) {
    unsigned char Bytes[sizeof(Extended)];
    std::memcpy(Bytes, &Value, sizeof Bytes);
    ExtendedBits Bits;
    std::memcpy(&Bits.Significand, Bytes, 8);
    Bits.BiasedExponent = static_cast<std::uint16_t>((Bytes[9] & 0x7F) << 8 | Bytes[8]);
    Bits.Negative = (Bytes[9] & 0x80) != 0;
    return Bits;
}

inline Extended FromBits(bool Negative, std::uint16_t BiasedExponent, std::uint64_t Significand) {
    unsigned char Bytes[sizeof(Extended)] = {};
    std::memcpy(Bytes, &Significand, 8);
    Bytes[8] = static_cast<unsigned char>(BiasedExponent & 0xFF);
    Bytes[9] = static_cast<unsigned char>((BiasedExponent >> 8) | (Negative ? 0x80 : 0));
    Extended Value;
    std::memcpy(&Value, Bytes, sizeof Bytes);
    return Value;
}
