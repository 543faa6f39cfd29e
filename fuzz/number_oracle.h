// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Independent judges of the two number conversions, for the fuzz targets.
//
// ScanQuantity applies the quantity grammar and says whether a text is a number and which
// digits and power it carries; glibc's correctly rounded strtold and exact printf then give
// the values that StrToFloat and FloatToStr are measured against. Neither conversion is
// correctly rounded by design (both round at every step), so the judges allow the few units in
// the last place that step-by-step rounding can cost, and no more.
//
// Does not: decide the bits of a result. The exact rows live in the core's unit tests.

#include "fuzz_support.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// The grammar of a quantity text, step by step; see StrToFloat.
struct QuantityScan {
    bool Valid = false;
    bool Negative = false;
    std::string Digits; // integer and fraction digits together, as written
    long Power = 0;     // exponent minus the number of fraction digits
};

inline QuantityScan ScanQuantity(std::u16string_view S, char16_t Separator) {
    QuantityScan Scan;
    std::size_t I = 0;
    const auto IsDigit = [&](std::size_t At) {
        return At < S.size() && S[At] >= u'0' && S[At] <= u'9';
    };
    // 1. Leading spaces, U+0020 only.
    while (I < S.size() && S[I] == u' ') {
        ++I;
    }
    // 2. One optional sign.
    if (I < S.size() && (S[I] == u'+' || S[I] == u'-')) {
        Scan.Negative = S[I] == u'-';
        ++I;
    }
    // 3.-5. Integer digits, then an optional separator and fraction digits; at least one
    // character of the two.
    bool Taken = false;
    long FractionDigits = 0;
    while (IsDigit(I)) {
        Scan.Digits += static_cast<char>(S[I++]);
        Taken = true;
    }
    if (I < S.size() && S[I] == Separator) {
        ++I;
        Taken = true;
        while (IsDigit(I)) {
            Scan.Digits += static_cast<char>(S[I++]);
            ++FractionDigits;
        }
    }
    if (!Taken) {
        return Scan;
    }
    // 6. An optional exponent; a digit is taken only while the exponent is below 500.
    long Exponent = 0;
    if (I < S.size() && (S[I] == u'E' || S[I] == u'e')) {
        ++I;
        bool ExponentNegative = false;
        if (I < S.size() && (S[I] == u'+' || S[I] == u'-')) {
            ExponentNegative = S[I] == u'-';
            ++I;
        }
        while (IsDigit(I) && Exponent < 500) {
            Exponent = Exponent * 10 + (S[I++] - u'0');
        }
        if (ExponentNegative) {
            Exponent = -Exponent;
        }
    }
    // 7.-8. Trailing spaces, then the end.
    while (I < S.size() && S[I] == u' ') {
        ++I;
    }
    Scan.Valid = I == S.size();
    Scan.Power = Exponent - FractionDigits;
    return Scan;
}

// The exact value of Digits x 10^Power, correctly rounded to long double (infinity beyond its
// range), in glibc's C-locale syntax.
inline long double DecimalValue(const std::string& Digits, long Power) {
    const std::string Text =
        (Digits.empty() ? std::string("0") : Digits) + "e" + std::to_string(Power);
    return std::strtold(Text.c_str(), nullptr);
}

// Where an exact decimal value lies against the largest finite extended value: below it by
// more than Tolerance (-1), above it by more than Tolerance (+1), or too close to call (0).
inline int AgainstLargest(const std::string& Digits, long Power, long double Tolerance) {
    constexpr long Shift = 100; // keeps both sides finite
    const long double Ratio = DecimalValue(Digits, Power - Shift) / (LargestExtended() * 1e-100L);
    if (Ratio > 1 + Tolerance) {
        return 1;
    }
    return Ratio < 1 - Tolerance ? -1 : 0;
}

// --- Writing --------------------------------------------------------------------------------

// A decimal form: the value 0.Digits x 10^E, the first digit not zero.
struct DecimalForm {
    std::string Digits;
    int E = 0;
};

// The layout of a written number: fixed notation for E from -3 to 15, else scientific.
inline std::u16string Layout(bool Negative, const DecimalForm& Form, char16_t Separator) {
    std::string Out = Negative ? "-" : "";
    const std::string& D = Form.Digits;
    const char Sep = '\x01'; // replaced below, so the separator may be any code unit
    if (Form.E >= -3 && Form.E <= 15) {
        if (Form.E <= 0) {
            Out += "0";
            Out += Sep;
            Out += std::string(static_cast<std::size_t>(-Form.E), '0') + D;
        } else {
            const auto IntegerDigits = static_cast<std::size_t>(Form.E);
            if (D.size() <= IntegerDigits) {
                Out += D + std::string(IntegerDigits - D.size(), '0');
            } else {
                Out += D.substr(0, IntegerDigits);
                Out += Sep;
                Out += D.substr(IntegerDigits);
            }
        }
    } else {
        Out += D.substr(0, 1);
        if (D.size() > 1) {
            Out += Sep;
            Out += D.substr(1);
        }
        Out += "E" + std::to_string(Form.E - 1);
    }
    std::u16string Text;
    for (char C : Out) {
        Text += C == Sep ? Separator : static_cast<char16_t>(C);
    }
    return Text;
}

// The texts FloatToStr may write for a finite, normal, canonical value: the 15-digit rounding
// (half away from zero) of any 18-digit approximation within three units of the exact value.
inline std::vector<std::u16string> AcceptableTexts(long double Value, char16_t Separator) {
    // Exact digits of |Value|: d.ddd...e+X with 40 digits after the point.
    char Buffer[128];
    std::snprintf(Buffer, sizeof Buffer, "%.40Le", std::fabs(Value));
    std::string Exact;
    const char* P = Buffer;
    for (; *P != 'e'; ++P) {
        if (*P != '.') {
            Exact += *P;
        }
    }
    const int E = std::atoi(P + 1) + 1; // 0.d1d2... x 10^E
    const std::uint64_t X18 = std::stoull(Exact.substr(0, 18));
    constexpr std::uint64_t Low = 100'000'000'000'000'000ULL;    // 10^17
    constexpr std::uint64_t Digits15 = 1'000'000'000'000'000ULL; // 10^15

    std::vector<std::u16string> Texts;
    for (std::uint64_t K = X18 - 3; K <= X18 + 3; ++K) {
        std::uint64_t X = K;
        int CandidateE = E;
        if (X < Low) { // the approximation crossed a power of ten downwards
            X *= 10;
            --CandidateE;
        }
        std::uint64_t Q = X / 1000;
        if (X % 1000 >= 500) {
            ++Q;
        }
        if (Q == Digits15) {
            Q /= 10;
            ++CandidateE;
        }
        std::string D = std::to_string(Q);
        while (D.size() > 1 && D.back() == '0') {
            D.pop_back();
        }
        Texts.push_back(Layout(std::signbit(Value), DecimalForm{D, CandidateE}, Separator));
    }
    return Texts;
}

// Checks one written text against the value it was written from (a canonical encoding).
inline void CheckWritten(long double Value, const std::u16string& Text, char16_t Separator) {
    FUZZ_CHECK(Text.size() <= 23, "%zu characters: %s", Text.size(), Show(Text).c_str());
    switch (std::fpclassify(Value)) {
    case FP_NAN:
        FUZZ_CHECK(Text == u"NAN", "a NaN wrote %s", Show(Text).c_str());
        return;
    case FP_INFINITE:
        FUZZ_CHECK(Text == (std::signbit(Value) ? u"-INF" : u"INF"), "an infinity wrote %s",
                   Show(Text).c_str());
        return;
    case FP_ZERO:
    case FP_SUBNORMAL:
        FUZZ_CHECK(Text == u"0", "%La wrote %s", Value, Show(Text).c_str());
        return;
    default:
        break;
    }
    for (const std::u16string& Candidate : AcceptableTexts(Value, Separator)) {
        if (Text == Candidate) {
            return;
        }
    }
    FUZZ_CHECK(false, "%La (%.25Lg) wrote %s, expected %s", Value, Value, Show(Text).c_str(),
               Show(AcceptableTexts(Value, Separator)[3]).c_str());
}

} // namespace fuzz
