// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: turning fuzzer bytes into the texts and values the program
// meets, and the one way a target reports a broken property.
//
// Does not: judge results. Each target states its own properties.

#include "core/extended_format.h"
#include "core/number_text.h"
#include "extended_bits.h" // tests/core: the one ExtendedBits

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A broken property ends the run at once, so libFuzzer (or the replayer) keeps the input that
// broke it. Not assert(): release builds define NDEBUG, and the replayers run in those.
#define FUZZ_CHECK(Condition, ...)                                                                 \
    do {                                                                                           \
        if (!(Condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n  ", __FILE__, __LINE__,             \
                         #Condition);                                                              \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fputc('\n', stderr);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

// Bytes to UTF-16 text. A byte below 0xFF stands for the code unit of the same value (so the
// dictionaries stay plain ASCII and Latin-1 costs one byte); 0xFF is an escape whose next two
// bytes, little-endian, give any code unit at all: unpaired surrogates, U+FFFF, NUL, U+FF10
// (a full-width digit) and U+2212 (the minus sign) included. Decoding stops before the byte
// Stop (outside an escape) or at End; Cursor is left on the stop byte. A cut-off escape is
// dropped.
inline std::u16string TakeText(const std::uint8_t*& Cursor, const std::uint8_t* End,
                               int Stop = -1) {
    std::u16string Text;
    while (Cursor < End && *Cursor != Stop) {
        if (*Cursor != 0xFF) {
            Text += static_cast<char16_t>(*Cursor++);
        } else if (End - Cursor >= 3) {
            Text += static_cast<char16_t>(Cursor[1] | (Cursor[2] << 8));
            Cursor += 3;
        } else {
            Cursor = End;
        }
    }
    return Text;
}

// Printable form of a text for a failure report: ASCII as is, everything else as \uXXXX.
inline std::string Show(std::u16string_view Text) {
    std::string Out;
    for (char16_t C : Text) {
        if (C >= 0x20 && C < 0x7F) {
            Out += static_cast<char>(C);
        } else {
            char Buffer[8];
            std::snprintf(Buffer, sizeof Buffer, "\\u%04X", static_cast<unsigned>(C));
            Out += Buffer;
        }
    }
    return Out;
}

// How the x87 unit sees an encoding, finer than the core's KindOf: the fuzz targets tell apart
// the encodings that the hardware calls invalid.
enum class Encoding {
    Zero,
    Subnormal,
    PseudoDenormal, // exponent 0, integer bit set: the hardware reads it as exponent 1
    Normal,
    Unnormal, // exponent neither 0 nor all ones, integer bit clear: invalid operand
    Infinity,
    PseudoInfinity, // exponent all ones, significand 0: invalid operand
    PseudoNaN,      // exponent all ones, integer bit clear, fraction not 0: invalid operand
    NaN,
};

inline Encoding Classify(const ExtendedBits& Bits) {
    using kvotarium::core::ExtendedFormat;
    const bool Integer = (Bits.Significand & ExtendedFormat::IntegerBit) != 0;
    const std::uint64_t Fraction = Bits.Significand & ~ExtendedFormat::IntegerBit;
    if (Bits.BiasedExponent == 0) {
        return Bits.Significand == 0 ? Encoding::Zero
               : Integer             ? Encoding::PseudoDenormal
                                     : Encoding::Subnormal;
    }
    if (Bits.BiasedExponent == ExtendedFormat::ExponentAllOnes) {
        if (!Integer) {
            return Fraction == 0 ? Encoding::PseudoInfinity : Encoding::PseudoNaN;
        }
        return Fraction == 0 ? Encoding::Infinity : Encoding::NaN;
    }
    return Integer ? Encoding::Normal : Encoding::Unnormal;
}

// Ten bytes as the x87 unit stores a value: the significand little-endian, then sign and
// exponent.
inline Extended ExtendedFromTenBytes(const std::uint8_t* Ten) {
    std::uint64_t Significand = 0;
    for (int I = 7; I >= 0; --I) {
        Significand = (Significand << 8) | Ten[I];
    }
    return ExtendedFromBits(static_cast<std::uint16_t>(Ten[8] | (Ten[9] << 8)), Significand);
}

// The judges compute with the C library's long double. On x86-64 that is the x87 format itself;
// on arm64 and s390x it is IEEE binary128, whose 113-bit significand and 15-bit exponent hold
// every extended value exactly. A machine whose long double is narrower has no judge.
static_assert(LDBL_MANT_DIG >= 64 && LDBL_MAX_EXP >= 16384 && LDBL_MIN_EXP <= -16381,
              "the fuzz judges need a long double that holds every extended value exactly");

// An extended value of a canonical encoding (zero, subnormal, normal, infinity, NaN) as the
// same value in long double, exactly.
inline long double ToLongDouble(Extended Value) {
    using kvotarium::core::ExtendedFormat;
    const ExtendedBits Bits = BitsOf(Value);
    long double Magnitude = 0;
    if (Bits.BiasedExponent == ExtendedFormat::ExponentAllOnes) {
        Magnitude = (Bits.Significand << 1) == 0 ? HUGE_VALL : std::nanl("");
    } else {
        const int Exponent = std::max<int>(Bits.BiasedExponent, 1) - ExtendedFormat::ExponentBias -
                             ExtendedFormat::SignificandShift;
        Magnitude = std::ldexp(static_cast<long double>(Bits.Significand), Exponent);
    }
    return Bits.Negative ? -Magnitude : Magnitude;
}

// The largest finite and the smallest subnormal extended values, which on arm64 are not the
// long double's own limits.
inline long double LargestExtended() {
    return ToLongDouble(ExtendedFromBits(0x7FFE, ~std::uint64_t{0}));
}
inline long double SmallestExtended() {
    return ToLongDouble(ExtendedFromBits(0, 1));
}

} // namespace fuzz
