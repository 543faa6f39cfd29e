// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The floating-point environment the program runs in.
//
// The calculation's own arithmetic is integer code (core/) that rounds as an x87 unit with a
// 64-bit significand does, so its results never depend on this environment. The shell still
// keeps the hardware in one known state, as the system defines it: every fault masked (a
// fault never traps, it only leaves a sticky flag behind), rounding to nearest, and on an x87
// unit a 64-bit significand. It loads this at start-up, again after Qt has created a window
// (a plug-in may change the control word), and after every reported failure, so that no flag
// or changed mode is carried into what runs next.
//
// Where the machine has no x87 unit (arm64, s390x ...) the x87 steps do nothing, and what
// remains is the portable part: the <cfenv> flags and rounding mode.
//
// Does not: trap on faults, or touch the SSE unit beyond its rounding mode and flags.

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define KVOTARIUM_HAVE_X87 1
#else
#define KVOTARIUM_HAVE_X87 0
#endif

// Whether this machine has an x87 unit whose control word the functions below read and load.
inline constexpr bool HasX87Unit = KVOTARIUM_HAVE_X87 != 0;

// x87 control word: bits 0-5 mask the six faults (all masked); bit 6 is reserved; bits 8-9
// are the precision control (3: 64-bit significand); bits 10-11 the rounding control (0: to
// nearest); bit 12, infinity control, is ignored by the processor and kept set as the
// run-time library we follow does.
inline constexpr std::uint16_t Default8087CW = 0x133F;

// The bits of the control word that the processor honours (bit 6 and bits 13-15 are not
// guaranteed to read back as written).
inline constexpr std::uint16_t ControlWordMeaningfulBits = 0x1F3F;

// The current x87 control word; 0 on a processor without an x87 unit.
std::uint16_t Get8087CW() noexcept;

// Clears the pending x87 faults and loads ControlWord; nothing without an x87 unit.
void Set8087CW(std::uint16_t ControlWord) noexcept;

// Clears every pending floating-point flag (x87 and SSE, or the machine's own), loads
// Default8087CW where there is an x87 unit, and sets round-to-nearest for the rest.
void ResetFloatingPointUnit() noexcept;
