// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Exact comparison of an extended value with a power of ten, for deciding a decimal exponent
// where rounded arithmetic cannot (a value within a few units in the last place of 10^k).

#include <cstdint>

namespace kvotarium::core {

// True when Significand * 2^BinaryExponent >= 10^Power. Significand must be non-zero.
// Powers from -27 to 27 use 128-bit integers; others build the power as a big integer, which
// allocates, so callers keep this off their common path.
bool AtLeastPowerOfTen(std::uint64_t Significand, int BinaryExponent, int Power);

} // namespace kvotarium::core
