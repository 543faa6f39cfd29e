// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Multiplication and division of extended values, bit for bit as the x87 unit gives them with
// a 64-bit significand, rounding to nearest (ties to even) and every fault masked: the same
// code and the same bits on every machine.
//
// Every encoding is an operand: zeros, subnormals and pseudo-denormals, infinities, quiet and
// signalling NaNs, and the encodings the unit rejects (pseudo-infinity, pseudo-NaN, unnormal),
// which give the real indefinite, as the unit's masked response does. A result beyond the
// finite range is an infinity, a result below the normal range is rounded once to a subnormal
// or zero.
// Does not: throw. The faults the unit would flag come back in ExtendedFaults, and the caller
// decides which of them are failures.

#include "core/extended.h"

namespace kvotarium::core {

// The x87 exception flags that decide outcomes. Denormal operand, underflow and inexact are
// not reported: a tiny or rounded result is no failure anywhere in the program.
struct ExtendedFaults {
    bool Invalid = false;    // invalid operand or operation: 0/0, INF/INF, 0*INF, SNaN, rejected
    bool ZeroDivide = false; // a finite non-zero value divided by zero
    bool Overflow = false;   // the rounded result lies beyond the largest finite value
};

Extended MultiplyExtended(Extended Left, Extended Right, ExtendedFaults& Faults);
Extended DivideExtended(Extended Dividend, Extended Divisor, ExtendedFaults& Faults);

// The real indefinite: the unit's answer to an invalid operation, a negative quiet NaN.
Extended RealIndefinite();

} // namespace kvotarium::core
