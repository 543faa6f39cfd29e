// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The x87 unit as the tests' oracle: one multiply or divide done by the unit itself, under a
// control word of our choosing (every fault masked, 64-bit significand, rounding to nearest),
// with the exception flags it raised. The program's own arithmetic never runs on the unit.
//
// KVOTARIUM_HAVE_X87 (core/x87_unit.h) says whether this machine has the unit; without it there
// is no oracle and the tests that need one skip, saying so.

#include "core/extended.h"
#include "core/x87_unit.h"

#include <cstdint>

#if KVOTARIUM_HAVE_X87

#include <cstring>

namespace x87_oracle {

// The status word's flags that the tests expect.
using kvotarium::x87::Invalid;
using kvotarium::x87::Overflow;
using kvotarium::x87::Precision;
using kvotarium::x87::ZeroDivide;

// The unit's own control word after FNINIT: every fault masked, a 64-bit significand, rounding
// to nearest.
constexpr std::uint16_t ControlWord = kvotarium::x87::InitialControlWord;

// The unit's 10-byte memory layout: little-endian significand, then sign and exponent.
struct Memory80 {
    unsigned char Bytes[10];
};

inline Memory80 ToMemory(Extended Value) {
    Memory80 M;
    const std::uint64_t Significand = ExtendedSignificand(Value);
    const std::uint16_t SignExponent = ExtendedSignExponent(Value);
    std::memcpy(M.Bytes, &Significand, 8);
    std::memcpy(M.Bytes + 8, &SignExponent, 2);
    return M;
}

inline Extended FromMemory(const Memory80& M) {
    std::uint64_t Significand;
    std::uint16_t SignExponent;
    std::memcpy(&Significand, M.Bytes, 8);
    std::memcpy(&SignExponent, M.Bytes + 8, 2);
    return ExtendedFromBits(SignExponent, Significand);
}

struct Outcome {
    Extended Value;
    std::uint16_t Flags; // the status word's six exception flags
};

// A operator B. The caller's control word is restored afterwards and no flag is left pending.
// fld of the 80-bit format loads every encoding as it is, without a fault, and fstp stores the
// result as it is.
inline Outcome Operate(bool Divide, Extended A, Extended B) {
    const Memory80 Left = ToMemory(A);
    const Memory80 Right = ToMemory(B);
    Memory80 Result;
    std::uint16_t Saved;
    std::uint16_t Status;
    const std::uint16_t Control = ControlWord;
    if (Divide) {
        asm volatile("fnstcw %[saved]\n\t"
                     "fldcw %[control]\n\t"
                     "fnclex\n\t"
                     "fldt %[right]\n\t"
                     "fldt %[left]\n\t"
                     "fdiv %%st(1), %%st\n\t"
                     "fstpt %[result]\n\t"
                     "fstp %%st(0)\n\t"
                     "fnstsw %[status]\n\t"
                     "fnclex\n\t"
                     "fldcw %[saved]"
                     : [result] "=m"(Result), [status] "=m"(Status), [saved] "=m"(Saved)
                     : [left] "m"(Left), [right] "m"(Right), [control] "m"(Control)
                     : "st", "st(1)", "memory");
    } else {
        asm volatile("fnstcw %[saved]\n\t"
                     "fldcw %[control]\n\t"
                     "fnclex\n\t"
                     "fldt %[right]\n\t"
                     "fldt %[left]\n\t"
                     "fmul %%st(1), %%st\n\t"
                     "fstpt %[result]\n\t"
                     "fstp %%st(0)\n\t"
                     "fnstsw %[status]\n\t"
                     "fnclex\n\t"
                     "fldcw %[saved]"
                     : [result] "=m"(Result), [status] "=m"(Status), [saved] "=m"(Saved)
                     : [left] "m"(Left), [right] "m"(Right), [control] "m"(Control)
                     : "st", "st(1)", "memory");
    }
    return {FromMemory(Result), static_cast<std::uint16_t>(Status & kvotarium::x87::AllFaults)};
}

inline Outcome Multiply(Extended A, Extended B) {
    return Operate(false, A, B);
}
inline Outcome Divide(Extended A, Extended B) {
    return Operate(true, A, B);
}

} // namespace x87_oracle
#endif
