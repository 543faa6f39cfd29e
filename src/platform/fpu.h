#pragma once
// The floating-point environment of the calculation.
//
// The calculation runs in 80-bit extended precision (a 64-bit significand), rounding to
// nearest, ties to even. The core raises its floating-point failures by explicit tests of
// operands and results, so every hardware fault stays masked: a fault never traps, it only
// leaves a sticky flag behind. The shell loads this environment at start-up, again after
// Qt has created a window (a plug-in may change the control word), and after every reported
// failure, so that no flag or changed mode is carried into the next calculation.
//
// Does not: trap on faults, or touch the SSE unit beyond its rounding mode and flags.

#include <cstdint>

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

// Clears the pending x87 faults and loads ControlWord.
void Set8087CW(std::uint16_t ControlWord) noexcept;

// Clears every pending floating-point flag (x87 and SSE), loads Default8087CW and sets
// round-to-nearest for SSE arithmetic too.
void ResetFloatingPointUnit() noexcept;
