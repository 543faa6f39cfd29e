// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/fpu.h"

#include <cfenv>

std::uint16_t Get8087CW() noexcept {
#if KVOTARIUM_HAVE_X87
    std::uint16_t ControlWord = 0;
    asm volatile("fnstcw %0" : "=m"(ControlWord));
    return ControlWord;
#else
    return 0;
#endif
}

void Set8087CW(std::uint16_t ControlWord) noexcept {
#if KVOTARIUM_HAVE_X87
    // fnclex first: loading a control word that unmasks a pending fault would raise it at
    // the next floating-point instruction.
    asm volatile("fnclex\n\tfldcw %0" : : "m"(ControlWord));
#else
    (void)ControlWord;
#endif
}

void ResetFloatingPointUnit() noexcept {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
    Set8087CW(Default8087CW);
}
