// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The floating-point environment the program runs in.
//
// The calculation's own arithmetic is integer code (core/) that rounds as an x87 unit with a
// 64-bit significand does, so its results never depend on this environment. The shell still
// keeps the hardware in one known state, because a fault that trapped in Qt or a library would
// end the program instead of reaching the report: every fault masked (a fault never traps, it
// only leaves a sticky flag behind), rounding to nearest, and on an x87 unit a 64-bit
// significand. It loads this at start-up, again after Qt has created a window (a plug-in may
// change the control word), and after every reported failure, so that no flag or changed mode
// is carried into what runs next.
//
// Where the machine has no x87 unit (arm64, s390x ...) the x87 steps do nothing, and what
// remains is the portable part: the <cfenv> flags and rounding mode.
//
// Does not: trap on faults, or touch the SSE unit beyond its rounding mode and flags.

#include "core/x87_unit.h"

#include <cstdint>

// Whether this machine has an x87 unit whose control word the functions below read and load.
inline constexpr bool HasX87Unit = kvotarium::x87::HasUnit;

// The x87 control word the program keeps; its fields are in core/x87_unit.h.
inline constexpr std::uint16_t Default8087CW = kvotarium::x87::ProgramControlWord;

// The bits of the control word that the processor honours.
inline constexpr std::uint16_t ControlWordMeaningfulBits = kvotarium::x87::MeaningfulBits;

// The current x87 control word; 0 on a processor without an x87 unit.
std::uint16_t Get8087CW() noexcept;

// Clears the pending x87 faults and loads ControlWord; nothing without an x87 unit.
void Set8087CW(std::uint16_t ControlWord) noexcept;

// Clears every pending floating-point flag (x87 and SSE, or the machine's own), loads
// Default8087CW where there is an x87 unit, and sets round-to-nearest for the rest.
void ResetFloatingPointUnit() noexcept;
