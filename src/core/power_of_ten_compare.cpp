// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/power_of_ten_compare.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <vector>

namespace kvotarium::core {
namespace {

__extension__ typedef unsigned __int128 UInt128;

constexpr int MaxSmallPower = 27; // 5^27 < 2^63, so m * 5^27 fits in 128 bits

constexpr std::uint64_t FiveToThe(int K) {
    std::uint64_t P = 1;
    for (int I = 0; I < K; ++I) {
        P *= 5;
    }
    return P;
}

// A little-endian base-2^32 natural number for the rare exact comparisons.
//
// The project has three such classes, kept apart on purpose: this one, the generator's
// (tools/gen_powers_of_ten.cpp) and the exact model's (tests/core/exact_model.h). The model
// judges this code and the generator's table; sharing one class with them would let a fault in
// it pass every one of those tests unseen.
class Natural {
public:
    explicit Natural(std::uint64_t Value)
        : FLimbs{static_cast<std::uint32_t>(Value), static_cast<std::uint32_t>(Value >> 32)} {
        Trim();
    }

    static Natural PowerOfFive(int K) {
        constexpr int Step = 13; // 5^13 fits in 32 bits
        Natural P(1);
        for (; K >= Step; K -= Step) {
            P.MultiplyBy(static_cast<std::uint32_t>(FiveToThe(Step)));
        }
        P.MultiplyBy(static_cast<std::uint32_t>(FiveToThe(K)));
        return P;
    }

    void MultiplyBy(std::uint32_t Factor) {
        std::uint64_t Carry = 0;
        for (std::uint32_t& Limb : FLimbs) {
            const std::uint64_t Product = std::uint64_t{Limb} * Factor + Carry;
            Limb = static_cast<std::uint32_t>(Product);
            Carry = Product >> 32;
        }
        if (Carry != 0) {
            FLimbs.push_back(static_cast<std::uint32_t>(Carry));
        }
    }

    void MultiplyBy(std::uint64_t Factor) {
        MultiplyBy(static_cast<std::uint32_t>(Factor >> 32), static_cast<std::uint32_t>(Factor));
    }

    void ShiftLeft(int Bits) {
        const auto Whole = static_cast<std::size_t>(Bits / 32);
        const int Part = Bits % 32;
        if (Part != 0) {
            std::uint32_t Carry = 0;
            for (std::uint32_t& Limb : FLimbs) {
                const std::uint32_t Next = Limb >> (32 - Part);
                Limb = (Limb << Part) | Carry;
                Carry = Next;
            }
            if (Carry != 0) {
                FLimbs.push_back(Carry);
            }
        }
        FLimbs.insert(FLimbs.begin(), Whole, 0U);
    }

    friend int Compare(const Natural& A, const Natural& B) {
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

private:
    // (High * 2^32 + Low) * this, as two single-limb products added.
    void MultiplyBy(std::uint32_t High, std::uint32_t Low) {
        Natural Upper = *this;
        Upper.MultiplyBy(High);
        Upper.ShiftLeft(32);
        MultiplyBy(Low);
        Add(Upper);
    }

    void Add(const Natural& Other) {
        FLimbs.resize(std::max(FLimbs.size(), Other.FLimbs.size()) + 1, 0U);
        std::uint64_t Carry = 0;
        for (std::size_t I = 0; I < FLimbs.size(); ++I) {
            const std::uint64_t Sum =
                FLimbs[I] + Carry + (I < Other.FLimbs.size() ? Other.FLimbs[I] : 0U);
            FLimbs[I] = static_cast<std::uint32_t>(Sum);
            Carry = Sum >> 32;
        }
        Trim();
    }

    void Trim() {
        while (FLimbs.size() > 1 && FLimbs.back() == 0) {
            FLimbs.pop_back();
        }
    }

    std::vector<std::uint32_t> FLimbs;
};

} // namespace

bool AtLeastPowerOfTen(std::uint64_t Significand, int BinaryExponent, int Power) {
    // 10^P = 5^P * 2^P: compare Significand * 2^(BinaryExponent - P) with 5^P, moving the
    // power of two to whichever side keeps both sides whole.
    if (Power >= 0 && Power <= MaxSmallPower) {
        const std::uint64_t Five = FiveToThe(Power);
        const int Shift = BinaryExponent - Power;
        if (Shift >= 0) {
            return Shift >= 64 || (UInt128{Significand} << Shift) >= Five;
        }
        return -Shift < 64 && UInt128{Significand} >= (UInt128{Five} << -Shift);
    }
    if (Power < 0 && Power >= -MaxSmallPower) {
        // Significand * 5^-P * 2^(BinaryExponent - P) >= 1
        const UInt128 Scaled = UInt128{Significand} * FiveToThe(-Power);
        const int Shift = BinaryExponent - Power;
        if (Shift >= 0) {
            return true;
        }
        return -Shift < 128 && Scaled >= (UInt128{1} << -Shift);
    }
    if (Power > 0) {
        Natural Left(Significand);
        Natural Right = Natural::PowerOfFive(Power);
        const int Shift = BinaryExponent - Power;
        (Shift >= 0 ? Left : Right).ShiftLeft(Shift >= 0 ? Shift : -Shift);
        return Compare(Left, Right) >= 0;
    }
    Natural Left = Natural::PowerOfFive(-Power);
    Left.MultiplyBy(Significand);
    Natural Right(1);
    const int Shift = BinaryExponent - Power;
    (Shift >= 0 ? Left : Right).ShiftLeft(Shift >= 0 ? Shift : -Shift);
    return Compare(Left, Right) >= 0;
}

} // namespace kvotarium::core
