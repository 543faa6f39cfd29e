// SPDX-License-Identifier: GPL-3.0-or-later
#include "exact_model.h"

#include "core/extended_format.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <deque>

namespace exact_model {

// ---- BigNat ----

BigNat::BigNat(std::uint64_t Value) {
    // The low half goes first because limbs are little-endian. A value below 2^32 leaves a zero
    // top limb and zero leaves two, so Trim has to follow.
    FLimbs = {static_cast<std::uint32_t>(Value), static_cast<std::uint32_t>(Value >> 32)};
    Trim();
}

// Keeps the canonical form: no zero limb at the top, and zero as an empty vector. IsZero,
// BitLength and Compare read the limb count directly, so a result left untrimmed would look longer
// and compare as larger than it is.
void BigNat::Trim() {
    while (!FLimbs.empty() && FLimbs.back() == 0) {
        FLimbs.pop_back();
    }
}

// Entry K of the cache holds 10^K. It grows by one exact multiplication per missing power, so the
// first request for a high K pays for the powers below it and later ones are lookups.
const BigNat& BigNat::PowerOfTen(int K) {
    static std::deque<BigNat> Cache{BigNat(1)}; // a deque keeps handed-out references valid
    assert(K >= 0 && K <= 5000);
    while (static_cast<int>(Cache.size()) <= K) {
        Cache.push_back(Cache.back() * BigNat(10));
    }
    return Cache[static_cast<std::size_t>(K)];
}

int BigNat::BitLength() const {
    if (FLimbs.empty()) {
        return 0;
    }
    // Relies on a non-zero top limb. For 2^32 the limbs are {0, 1}, which gives 1 * 32 + 1 = 33
    // bits.
    return static_cast<int>(FLimbs.size() - 1) * 32 +
           static_cast<int>(std::bit_width(FLimbs.back()));
}

bool BigNat::Bit(int Index) const {
    // Positions outside the stored limbs read as zero. RoundToExtended needs this, since for tiny
    // values its rounding position can lie above the top bit of the quotient.
    if (Index < 0 || Index / 32 >= static_cast<int>(FLimbs.size())) {
        return false;
    }
    return ((FLimbs[static_cast<std::size_t>(Index / 32)] >> (Index % 32)) & 1U) != 0;
}

bool BigNat::AnyBitBelow(int Index) const {
    // Clamped so that an Index beyond the number's end simply tests every limb.
    const int Whole = std::min(Index / 32, static_cast<int>(FLimbs.size()));
    for (int I = 0; I < Whole; ++I) {
        if (FLimbs[static_cast<std::size_t>(I)] != 0) {
            return true;
        }
    }
    if (Whole < static_cast<int>(FLimbs.size()) && Index % 32 != 0) {
        // The limb that Index falls into is tested in part. For Index 35, limb 0 is checked whole
        // and the mask 7 covers bits 32 to 34.
        const std::uint32_t Mask = (std::uint32_t{1} << (Index % 32)) - 1;
        return (FLimbs[static_cast<std::size_t>(Whole)] & Mask) != 0;
    }
    return false;
}

BigNat BigNat::operator+(const BigNat& Other) const {
    BigNat Sum;
    const std::size_t N = std::max(FLimbs.size(), Other.FLimbs.size());
    // One limb more than the longer operand, to take the final carry; Trim removes it when the
    // carry is zero.
    Sum.FLimbs.resize(N + 1);
    std::uint64_t Carry = 0;
    for (std::size_t I = 0; I < N; ++I) {
        const std::uint64_t T = Carry + (I < FLimbs.size() ? FLimbs[I] : 0U) +
                                (I < Other.FLimbs.size() ? Other.FLimbs[I] : 0U);
        Sum.FLimbs[I] = static_cast<std::uint32_t>(T);
        Carry = T >> 32;
    }
    Sum.FLimbs[N] = static_cast<std::uint32_t>(Carry);
    Sum.Trim();
    return Sum;
}

BigNat BigNat::operator-(const BigNat& Other) const {
    BigNat Difference = *this;
    std::int64_t Borrow = 0;
    for (std::size_t I = 0; I < Difference.FLimbs.size(); ++I) {
        // T is signed and lies between -2^32 and 2^32 - 1, so adding 2^32 once is enough to bring
        // a negative digit back into range.
        std::int64_t T = static_cast<std::int64_t>(Difference.FLimbs[I]) - Borrow -
                         (I < Other.FLimbs.size() ? static_cast<std::int64_t>(Other.FLimbs[I]) : 0);
        Borrow = T < 0 ? 1 : 0;
        if (T < 0) {
            T += std::int64_t{1} << 32;
        }
        Difference.FLimbs[I] = static_cast<std::uint32_t>(T);
    }
    assert(Borrow == 0);
    Difference.Trim();
    return Difference;
}

BigNat BigNat::operator*(const BigNat& Other) const {
    BigNat Product;
    if (IsZero() || Other.IsZero()) {
        return Product;
    }
    Product.FLimbs.assign(FLimbs.size() + Other.FLimbs.size(), 0U);
    for (std::size_t I = 0; I < FLimbs.size(); ++I) {
        std::uint64_t Carry = 0;
        for (std::size_t J = 0; J < Other.FLimbs.size(); ++J) {
            // Cannot overflow: the largest case is (2^32 - 1)^2 + 2 * (2^32 - 1) = 2^64 - 1.
            const std::uint64_t T =
                std::uint64_t{FLimbs[I]} * Other.FLimbs[J] + Product.FLimbs[I + J] + Carry;
            Product.FLimbs[I + J] = static_cast<std::uint32_t>(T);
            Carry = T >> 32;
        }
        // Earlier rows end one limb lower, so this limb is still zero and can be assigned instead
        // of added to.
        Product.FLimbs[I + Other.FLimbs.size()] = static_cast<std::uint32_t>(Carry);
    }
    Product.Trim();
    return Product;
}

BigNat BigNat::operator<<(int Bits) const {
    assert(Bits >= 0);
    if (IsZero()) {
        return *this;
    }
    BigNat Shifted;
    Shifted.FLimbs.assign(static_cast<std::size_t>(Bits / 32), 0U);
    const int Part = Bits % 32;
    std::uint32_t Carry = 0;
    for (const std::uint32_t Limb : FLimbs) {
        // Whole-limb shifts are handled apart because Part == 0 would make the carry shift a
        // 32-bit limb by 32, which is undefined in C++.
        Shifted.FLimbs.push_back(Part == 0 ? Limb : (Limb << Part) | Carry);
        Carry = Part == 0 ? 0 : Limb >> (32 - Part);
    }
    Shifted.FLimbs.push_back(Carry);
    Shifted.Trim();
    return Shifted;
}

BigNat BigNat::operator>>(int Bits) const {
    assert(Bits >= 0);
    BigNat Shifted;
    const auto Whole = static_cast<std::size_t>(Bits / 32);
    if (Whole >= FLimbs.size()) {
        return Shifted;
    }
    const int Part = Bits % 32;
    for (std::size_t I = Whole; I < FLimbs.size(); ++I) {
        std::uint32_t Limb = FLimbs[I] >> Part;
        // The low bits of the next limb fill the gap at the top. Part == 0 is excluded, as it
        // would shift by a full 32 bits.
        if (Part != 0 && I + 1 < FLimbs.size()) {
            Limb |= FLimbs[I + 1] << (32 - Part);
        }
        Shifted.FLimbs.push_back(Limb);
    }
    Shifted.Trim();
    return Shifted;
}

void BigNat::DivMod(const BigNat& Dividend, const BigNat& Divisor, BigNat& Quotient,
                    BigNat& Remainder) {
    assert(!Divisor.IsZero());
    // The outputs are cleared before the inputs are read, so Quotient and Remainder must be
    // different objects from Dividend and Divisor.
    Quotient = BigNat();
    Remainder = BigNat();
    if (Divisor.BitLength() <= 64) {
        // Limb by limb: the running remainder stays below the divisor, so remainder * 2^32
        // plus a limb fits in 128 bits.
        __extension__ typedef unsigned __int128 Wide;
        const std::uint64_t D = Divisor.Low64();
        Wide Rest = 0;
        Quotient.FLimbs.assign(Dividend.FLimbs.size(), 0U);
        for (std::size_t I = Dividend.FLimbs.size(); I-- > 0;) {
            const Wide T = (Rest << 32) | Dividend.FLimbs[I];
            // The digit fits in 32 bits: Rest is at most D - 1, so T is less than D * 2^32.
            Quotient.FLimbs[I] = static_cast<std::uint32_t>(T / D);
            Rest = T % D;
        }
        Quotient.Trim();
        Remainder = BigNat(static_cast<std::uint64_t>(Rest));
        return;
    }
    // Long division one bit at a time, from the top. Remainder is below Divisor before each step,
    // so after doubling and adding a bit it is below twice Divisor, and a single subtraction
    // restores the rule.
    for (int I = Dividend.BitLength() - 1; I >= 0; --I) {
        Remainder = Remainder << 1;
        if (Dividend.Bit(I)) {
            Remainder = Remainder + BigNat(1);
        }
        Quotient = Quotient << 1;
        if (Compare(Remainder, Divisor) >= 0) {
            Remainder = Remainder - Divisor;
            Quotient = Quotient + BigNat(1);
        }
    }
}

std::uint64_t BigNat::Low64() const {
    std::uint64_t Value = 0;
    if (!FLimbs.empty()) {
        Value = FLimbs[0];
    }
    if (FLimbs.size() > 1) {
        Value |= std::uint64_t{FLimbs[1]} << 32;
    }
    return Value;
}

std::string BigNat::Decimal() const {
    if (IsZero()) {
        return "0";
    }
    std::vector<std::uint32_t> Limbs = FLimbs;
    std::string Reversed;
    // Divides the copy by ten in place until nothing is left. The remainders come out lowest digit
    // first, hence the reversal at the end.
    while (!Limbs.empty()) {
        std::uint64_t Rest = 0;
        for (std::size_t I = Limbs.size(); I-- > 0;) {
            const std::uint64_t T = (Rest << 32) | Limbs[I];
            Limbs[I] = static_cast<std::uint32_t>(T / 10);
            Rest = T % 10;
        }
        Reversed += static_cast<char>('0' + Rest);
        while (!Limbs.empty() && Limbs.back() == 0) {
            Limbs.pop_back();
        }
    }
    return {Reversed.rbegin(), Reversed.rend()};
}

int Compare(const BigNat& A, const BigNat& B) {
    // With trimmed limbs, more limbs means a larger number; equal counts are decided by the
    // highest limb that differs.
    if (A.FLimbs.size() != B.FLimbs.size()) {
        return A.FLimbs.size() < B.FLimbs.size() ? -1 : 1;
    }
    for (std::size_t I = A.FLimbs.size(); I-- > 0;) {
        if (A.FLimbs[I] != B.FLimbs[I]) {
            return A.FLimbs[I] < B.FLimbs[I] ? -1 : 1;
        }
    }
    return 0;
}

// ---- Rounding to the extended format ----

namespace {

constexpr int Bias = kvotarium::core::ExtendedFormat::ExponentBias;
constexpr int LowestNormalTop = 1 - Bias; // leading bit of the smallest normal: 2^-16382
constexpr int Quantum = 1 - Bias - 63;    // the smallest subnormal: 2^-16445
constexpr int HighestTop = Bias;          // leading bit of the largest finite: 2^16383

Soft Infinity() {
    Soft S;
    S.Infinite = true;
    return S;
}

} // namespace

// Forms a quotient of 67 or 68 bits, decides how many low bits to drop, and rounds once, ties to
// even. Denominator must not be zero. For 1 / 3 with Exponent 0, Shift is 68 and Q has 67 bits;
// dropping 3 leaves 0xAAAAAAAAAAAAAAAA, the dropped part is above half, and the result is
// 0xAAAAAAAAAAAAAAAB * 2^-65.
Soft RoundToExtended(const BigNat& Numerator, const BigNat& Denominator, int Exponent) {
    if (Numerator.IsZero()) {
        return {};
    }
    // A quotient of at least 67 bits, so that the rounding position lies above its last bit
    // and a non-zero remainder only needs to count as "something below".
    const int Shift = 67 - (Numerator.BitLength() - Denominator.BitLength());
    BigNat Q;
    bool Inexact = false; // a remainder or dropped bits below Q
    // Products, sums and table powers come with denominator 1, where a shift replaces the
    // division. Bits lost in a right shift take the place of the remainder.
    if (Denominator == BigNat(1)) {
        if (Shift >= 0) {
            Q = Numerator << Shift;
        } else {
            Q = Numerator >> -Shift;
            Inexact = Numerator.AnyBitBelow(-Shift);
        }
    } else {
        BigNat R;
        // A negative Shift enlarges the denominator instead of cutting the numerator, so no bit is
        // lost before the remainder is taken.
        BigNat::DivMod(Shift > 0 ? Numerator << Shift : Numerator,
                       Shift < 0 ? Denominator << -Shift : Denominator, Q, R);
        Inexact = !R.IsZero();
    }
    const int QuotientExponent = Exponent - Shift; // value = (Q + fraction) * 2^QuotientExponent
    const int Length = Q.BitLength();
    const int Top = Length - 1 + QuotientExponent;
    // In the normal range 64 bits are kept. Below it the last kept bit is fixed at Quantum, so
    // fewer remain. Half the smallest subnormal gives a Q of 68 bits with Drop 68: Kept is 0, the
    // half bit is set with nothing below, and the tie goes to the even 0.
    const int Drop = Top >= LowestNormalTop ? Length - 64 : Quantum - QuotientExponent;
    assert(Drop >= 3);

    std::uint64_t Kept = (Q >> Drop).Low64();
    const bool Half = Q.Bit(Drop - 1);
    const bool Below = Q.AnyBitBelow(Drop - 1) || Inexact;
    int ResultExponent = QuotientExponent + Drop;
    if (Half && (Below || (Kept & 1U) != 0)) {
        ++Kept;
        // Only an all-ones significand wraps here. A subnormal that rounds up to 2^63 needs no
        // such step: at exponent Quantum it already is the smallest normal.
        if (Kept == 0) { // 2^64
            Kept = std::uint64_t{1} << 63;
            ++ResultExponent;
        }
    }
    // Checked after rounding, because rounding up can carry an all-ones significand in the top
    // binade to 2^16384.
    if (Kept != 0 && static_cast<int>(std::bit_width(Kept)) - 1 + ResultExponent > HighestTop) {
        return Infinity();
    }
    return {false, Kept, ResultExponent};
}

Soft Multiply(const Soft& A, const Soft& B) {
    if (A.Infinite || B.Infinite) {
        return Infinity();
    }
    // The 128-bit product is exact, so the result is rounded once.
    return RoundToExtended(BigNat(A.Significand) * BigNat(B.Significand), BigNat(1),
                           A.Exponent + B.Exponent);
}

Soft Divide(const Soft& A, const Soft& B) {
    assert(!B.Infinite && B.Significand != 0);
    if (A.Infinite) {
        return Infinity();
    }
    return RoundToExtended(BigNat(A.Significand), BigNat(B.Significand), A.Exponent - B.Exponent);
}

Soft AddWhole(const Soft& A, std::uint32_t Whole) {
    if (A.Infinite) {
        return Infinity();
    }
    // The operands are aligned on the smaller exponent by shifting left, which keeps the sum exact
    // until its one rounding.
    if (A.Exponent >= 0) {
        return RoundToExtended((BigNat(A.Significand) << A.Exponent) + BigNat(Whole), BigNat(1), 0);
    }
    return RoundToExtended(BigNat(A.Significand) + (BigNat(Whole) << -A.Exponent), BigNat(1),
                           A.Exponent);
}

Soft FromExtended(Extended Value) {
    const std::uint64_t Significand = ExtendedSignificand(Value);
    const int Biased = ExtendedSignExponent(Value) & 0x7FFF;
    assert(Biased != 0x7FFF);
    // Biased exponents 0 and 1 share one scale, hence the max: subnormals get exponent Quantum.
    // The value 1 becomes 2^63 * 2^-63. The sign is dropped, so callers carry it themselves.
    return {false, Significand, std::max(Biased, 1) - Bias - 63};
}

Extended ToExtended(const Soft& Value, bool Negative) {
    std::uint64_t Significand = Value.Significand;
    int Biased = 0;
    if (Value.Infinite) {
        Significand = std::uint64_t{1} << 63;
        Biased = 0x7FFF;
    } else if (Significand != 0) {
        const int Shift = 64 - static_cast<int>(std::bit_width(Significand));
        // Normalising moves the leading bit to bit 63 and lowers the exponent to match. For ten
        // (significand 10, exponent 0), Shift is 60 and Biased is -60 + 63 + 16383 = 16386.
        Biased = Value.Exponent - Shift + 63 + Bias;
        if (Biased >= 1) {
            Significand <<= Shift;
        } else {
            // Subnormal: the value sits on the quantum, so this drops no bit.
            assert(Value.Exponent == Quantum);
            Biased = 0;
        }
    }
    return ExtendedFromBits(static_cast<std::uint16_t>(Biased | (Negative ? 0x8000 : 0)),
                            Significand);
}

const std::vector<Soft>& PowerTable() {
    // Scale indexes by this order: 0 to 31 hold 10^0 to 10^31, 32 to 46 hold 10^32 to 10^480, and
    // 47 to 55 hold 10^512 to 10^4608. Entries are rounded from the exact power, not built from
    // one another, so no error accumulates.
    static const std::vector<Soft> Table = [] {
        std::vector<Soft> T;
        const auto Add = [&T](int K) {
            T.push_back(RoundToExtended(BigNat::PowerOfTen(K), BigNat(1), 0));
        };
        for (int K = 0; K <= 31; ++K) {
            Add(K);
        }
        for (int K = 1; K <= 15; ++K) {
            Add(32 * K);
        }
        for (int K = 1; K <= 9; ++K) {
            Add(512 * K);
        }
        return T;
    }();
    return Table;
}

namespace {

// The value multiplied (Power > 0) or divided (Power < 0) by 10^(m mod 32), then by
// 10^(32 ((m div 32) mod 16)) unless that is 10^0, then by 10^(512 (m div 512)) unless that is
// 10^0; zero from m = 5120 down.
Soft Scale(Soft Value, long long Power) {
    if (Power == 0) {
        return Value;
    }
    const long long M = Power < 0 ? -Power : Power;
    if (Power < 0 && M >= 5120) {
        return {};
    }
    // Holds for both callers: Read passes at most 4999, and Write stays below 5000 even for the
    // smallest normal.
    assert(M < 5120);
    const std::vector<Soft>& T = PowerTable();
    // For M = 1000 the factors are T[8] = 10^8, T[46] = 10^480 and T[47] = 10^512. Every factor
    // applied rounds again, so both the split and the order, smallest first, affect the last bits.
    std::vector<Soft> Factors{T[static_cast<std::size_t>(M % 32)]};
    if ((M / 32) % 16 != 0) {
        Factors.push_back(T[static_cast<std::size_t>(31 + (M / 32) % 16)]);
    }
    if (M / 512 != 0) {
        Factors.push_back(T[static_cast<std::size_t>(46 + M / 512)]);
    }
    for (const Soft& F : Factors) {
        Value = Power > 0 ? Multiply(Value, F) : Divide(Value, F);
    }
    return Value;
}

bool IsAsciiDigit(char16_t C) {
    return C >= u'0' && C <= u'9';
}

} // namespace

// Accepts spaces, a sign, digits with an optional separator and fraction, an optional exponent,
// and spaces. Text left over after that, or a value that overflows, gives nullopt.
std::optional<Extended> Read(std::u16string_view Text, char16_t Separator) {
    std::size_t I = 0;
    const auto At = [&](std::size_t K) -> char16_t { return K < Text.size() ? Text[K] : u'\0'; };
    const auto More = [&] { return I < Text.size(); };

    while (More() && At(I) == u' ') {
        ++I;
    }
    bool Negative = false;
    if (More() && (At(I) == u'+' || At(I) == u'-')) {
        Negative = At(I++) == u'-';
    }
    std::u16string Digits;
    long long FractionDigits = 0;
    bool TookAny = false;
    while (More() && IsAsciiDigit(At(I))) {
        Digits += At(I++);
        TookAny = true;
    }
    if (More() && At(I) == Separator) {
        ++I;
        // A separator counts as a number by itself, so a lone one reads as zero.
        TookAny = true;
        while (More() && IsAsciiDigit(At(I))) {
            Digits += At(I++);
            ++FractionDigits;
        }
    }
    if (!TookAny) {
        return std::nullopt;
    }
    long long Exponent = 0;
    if (More() && (At(I) == u'E' || At(I) == u'e')) {
        ++I;
        long long Sign = 1;
        if (More() && (At(I) == u'+' || At(I) == u'-')) {
            Sign = At(I++) == u'-' ? -1 : 1;
        }
        // Stops taking digits once the exponent reaches 500, which caps it at 4999. In "1E5000"
        // the last 0 stays unread and the text is rejected below as having something left over. An
        // E without digits means exponent 0.
        while (More() && IsAsciiDigit(At(I)) && Exponent < 500) {
            Exponent = Exponent * 10 + (At(I++) - u'0');
        }
        Exponent *= Sign;
    }
    while (More() && At(I) == u' ') {
        ++I;
    }
    if (More()) {
        return std::nullopt;
    }

    const Soft Ten{false, 10, 0};
    Soft M;
    for (const char16_t D : Digits) {
        // Rounds after the multiplication and again after the addition, for every digit.
        // Collecting the digits exactly and rounding once could give different last bits for long
        // inputs.
        M = AddWhole(Multiply(M, Ten), static_cast<std::uint32_t>(D - u'0'));
        // Overflow while taking digits rejects the text even if a negative exponent would have
        // brought the value back into range.
        if (M.Infinite) {
            return std::nullopt;
        }
    }
    // The separator is undone here together with the exponent: "12.34E1" gives 1234 and power 1 -
    // 2 = -1.
    M = Scale(M, Exponent - FractionDigits);
    if (M.Infinite) {
        return std::nullopt;
    }
    return ToExtended(M, Negative);
}

namespace {

// |v| < 10^K, exactly.
bool BelowPowerOfTen(const Soft& V, int K) {
    BigNat Left(V.Significand);
    BigNat Right(1);
    if (K >= 0) {
        Right = BigNat::PowerOfTen(K);
    } else {
        // Negative powers of ten and of two move to the other side of the comparison, so both
        // sides stay whole numbers. For 5 * 2^-1 against 10^0 it compares 5 with 2.
        Left = Left * BigNat::PowerOfTen(-K);
    }
    if (V.Exponent >= 0) {
        Left = Left << V.Exponent;
    } else {
        Right = Right << -V.Exponent;
    }
    return Compare(Left, Right) < 0;
}

std::uint64_t RoundToWhole(const Soft& V) {
    if (V.Exponent >= 0) {
        assert(V.Exponent < 64 && (V.Significand >> (64 - V.Exponent)) == 0);
        return V.Significand << V.Exponent;
    }
    const int Drop = -V.Exponent;
    assert(Drop < 64);
    const std::uint64_t Kept = V.Significand >> Drop;
    const std::uint64_t Rest = V.Significand & ((std::uint64_t{1} << Drop) - 1);
    const std::uint64_t Half = std::uint64_t{1} << (Drop - 1);
    // Half goes to even: with Drop 3, significand 20 (2.5) gives 2 and 28 (3.5) gives 4.
    return Kept + ((Rest > Half || (Rest == Half && (Kept & 1U) != 0)) ? 1 : 0);
}

} // namespace

std::u16string Write(Extended Value, char16_t Separator) {
    const std::uint64_t Significand = ExtendedSignificand(Value);
    const bool Negative = (ExtendedSignExponent(Value) & 0x8000) != 0;
    const int Biased = ExtendedSignExponent(Value) & 0x7FFF;
    if (Biased == 0x7FFF) {
        // The shift discards the integer bit, so an infinity is recognised with or without it.
        if (Significand << 1 == 0) {
            return Negative ? u"-INF" : u"INF";
        }
        return u"NAN";
    }
    // Zeros and subnormals are written as a plain 0, without a sign.
    if (Biased == 0) {
        return u"0";
    }

    // E with 10^(E-1) <= |v| < 10^E, found by exact comparisons from a rough start.
    const Soft V = FromExtended(Value);
    // 0.30103 approximates log10(2). The estimate may be off in either direction, so the two loops
    // below correct it both ways; 1 starts at E = 0 and ends at E = 1.
    int E = static_cast<int>((Biased - Bias) * 0.30103);
    while (!BelowPowerOfTen(V, E)) {
        ++E;
    }
    while (BelowPowerOfTen(V, E - 1)) {
        --E;
    }

    // Brings the value to 18 whole digits: 123.45 has E = 3 and is scaled by 10^15 to
    // 123450000000000000.
    std::uint64_t X = RoundToWhole(Scale(V, 18 - E));
    // The rounding in Scale can lift a value just under a power of ten to 10^18, which has 19
    // digits; dividing by ten and raising E restores the count.
    if (X >= 1'000'000'000'000'000'000ULL) {
        X = RoundToWhole(Divide(RoundToExtended(BigNat(X), BigNat(1), 0), Soft{false, 10, 0}));
        ++E;
    }
    std::string Eighteen = std::to_string(X);
    assert(Eighteen.size() == 18);

    std::string Digits = Eighteen.substr(0, 15);
    // The cut to 15 digits looks at the sixteenth alone and rounds 5 upwards, unlike the ties to
    // even above.
    if (Eighteen[15] >= '5') {
        int I = 14;
        while (I >= 0 && Digits[static_cast<std::size_t>(I)] == '9') {
            Digits[static_cast<std::size_t>(I)] = '0';
            --I;
        }
        // Fifteen nines carried over: the digits become a single 1, one decimal place higher.
        if (I < 0) {
            Digits.assign(1, '1');
            ++E;
        } else {
            ++Digits[static_cast<std::size_t>(I)];
        }
    }
    while (Digits.size() > 1 && Digits.back() == '0') {
        Digits.pop_back();
    }

    std::u16string Out;
    if (Negative) {
        Out += u'-';
    }
    const auto Append = [&Out](const std::string& Ascii) {
        for (const char C : Ascii) {
            Out += static_cast<char16_t>(C);
        }
    };
    const int N = static_cast<int>(Digits.size());
    // Digits stand for 0.DIGITS * 10^E. Fixed notation covers E from -3 to 15: "12" with E = -3
    // gives 0.00012, "12345" with E = 7 gives 1234500, and "125" with E = 2 puts the separator
    // after 12.
    if (E >= -3 && E <= 15) {
        if (E <= 0) {
            Out += u'0';
            Out += Separator;
            Append(std::string(static_cast<std::size_t>(-E), '0'));
            Append(Digits);
        } else {
            Append(Digits.substr(0, static_cast<std::size_t>(std::min(E, N))));
            if (N < E) {
                Append(std::string(static_cast<std::size_t>(E - N), '0'));
            } else if (N > E) {
                Out += Separator;
                Append(Digits.substr(static_cast<std::size_t>(E)));
            }
        }
    } else {
        Append(Digits.substr(0, 1));
        if (N > 1) {
            Out += Separator;
            Append(Digits.substr(1));
        }
        Out += u'E';
        // One digit stands before the separator here, so the exponent is one less than E: 10^15
        // has E = 16 and is written 1E15.
        Append(std::to_string(E - 1));
    }
    return Out;
}

} // namespace exact_model
