// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The x87 floating-point unit in one place: whether this machine has one, and the fields of its
// control and status words. The program's arithmetic never runs on the unit (core/ is integer
// code that rounds as the unit does); the shell keeps the unit in one known state
// (platform/shell/fpu.h), and the tests and fuzz judges use it as their oracle.
//
// Does not: touch the unit. Reading and loading its words is the code's that needs them.

#include <cstdint>

// 1 where the machine has an x87 unit (x86-64, and 32-bit x86), 0 elsewhere (arm64, s390x ...).
// A value for #if rather than defined-or-absent, because the code that reaches the unit through
// assembly or through glibc's x86 layout of fenv_t does not compile elsewhere.
#if defined(__x86_64__) || defined(__i386__)
#define KVOTARIUM_HAVE_X87 1
#else
#define KVOTARIUM_HAVE_X87 0
#endif

namespace kvotarium::x87 {

inline constexpr bool HasUnit = KVOTARIUM_HAVE_X87 != 0;

// The six faults: bits 0-5, alike as the control word's masks (set: the fault only leaves its
// flag) and as the status word's sticky flags.
inline constexpr std::uint16_t Invalid = 0x01;
inline constexpr std::uint16_t DenormalOperand = 0x02;
inline constexpr std::uint16_t ZeroDivide = 0x04;
inline constexpr std::uint16_t Overflow = 0x08;
inline constexpr std::uint16_t Underflow = 0x10;
inline constexpr std::uint16_t Precision = 0x20;
inline constexpr std::uint16_t AllFaults = 0x3F;

// The rest of the control word. Bit 6 is reserved (FNINIT sets it); bits 8-9 are the precision
// control; bits 10-11 the rounding control; bit 12, infinity control, is ignored by the
// processor since the 80387.
inline constexpr std::uint16_t ReservedBit6 = 0x0040;
inline constexpr std::uint16_t PrecisionControl = 0x0300;
inline constexpr std::uint16_t Precision64 = 0x0300; // a 64-bit significand, the extended format
inline constexpr std::uint16_t Precision53 = 0x0200; // a double's significand
inline constexpr std::uint16_t RoundingControl = 0x0C00;
inline constexpr std::uint16_t RoundToNearest = 0x0000;
inline constexpr std::uint16_t InfinityControl = 0x1000;

// The bits the processor honours: bit 6 and bits 13-15 are not guaranteed to read back as
// written.
inline constexpr std::uint16_t MeaningfulBits =
    AllFaults | PrecisionControl | RoundingControl | InfinityControl;

// The word FNINIT loads: every fault masked, a 64-bit significand, rounding to nearest. The
// tests' oracle computes under it.
inline constexpr std::uint16_t InitialControlWord = ReservedBit6 | AllFaults | Precision64;

// The program's word: the same state, with the infinity control bit set as the run-time
// library we follow sets it.
inline constexpr std::uint16_t ProgramControlWord =
    InfinityControl | Precision64 | RoundToNearest | AllFaults;

// The initial word with a double's 53-bit significand, as a foreign library (or another
// system's start-up) may leave it: a mode the program must undo.
inline constexpr std::uint16_t DoublePrecisionControlWord =
    static_cast<std::uint16_t>((InitialControlWord & ~PrecisionControl) | Precision53);

static_assert(MeaningfulBits == 0x1F3F && InitialControlWord == 0x037F &&
                  ProgramControlWord == 0x133F && DoublePrecisionControlWord == 0x027F,
              "the x87 control words as the processor manuals write them");

} // namespace kvotarium::x87
