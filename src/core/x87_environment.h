#pragma once
// A scope in which the calculation's extended arithmetic runs the way it needs it, whatever
// the caller set: all floating-point faults masked, a 64-bit significand and
// rounding to nearest, no flag pending on entry. On leaving, the caller's control word and
// exception flags are back as they were, including flags that were pending on entry.
//
// Does not: touch the SSE unit's MXCSR (extended arithmetic never uses it), or turn faults
// into failures (callers test operands and results themselves).
//
// The compiler does not know that arithmetic depends on the control word, and may move a
// register-only computation across the scope's edges. Pin() ties a value to a point in the
// instruction stream: pin each operand after entering and each result before leaving.

#include "core/number_text.h"

#include <cstdint>

#if !defined(__x86_64__) && !defined(__i386__)
#error "Extended arithmetic needs the x87 unit"
#endif

namespace kvotarium::core {

class X87ExtendedScope {
public:
    X87ExtendedScope() noexcept {
        asm volatile("fnstcw %0" : "=m"(FCallerControl)::"memory");
        asm volatile("fnstsw %0" : "=m"(FCallerStatus)::"memory");
        const auto Wanted =
            static_cast<std::uint16_t>((FCallerControl & ~ControlFieldsMask) | AllFaultsMasked |
                                       PrecisionExtended | RoundToNearest);
        // Common case: the caller already runs like this with no flag pending, so leaving
        // only has to clear what this scope raised.
        FRestore = FCallerControl != Wanted || (FCallerStatus & ExceptionFlags) != 0;
        if (FRestore) {
            asm volatile("fnclex" ::: "memory");
            asm volatile("fldcw %0" ::"m"(Wanted) : "memory");
        }
    }

    ~X87ExtendedScope() {
        if (!FRestore) {
            std::uint16_t Status;
            asm volatile("fnstsw %0" : "=m"(Status)::"memory");
            if ((Status & ExceptionFlags) != 0) {
                asm volatile("fnclex" ::: "memory");
            }
            return;
        }
        // Only fldenv can set flags. The environment it loads is the present one (register
        // stack top and tags included, since a result may still sit on the stack) with the
        // caller's control word and flags written in.
        Environment Present;
        asm volatile("fnstenv %0" : "=m"(Present)::"memory");
        Present.Control = FCallerControl;
        Present.Status = static_cast<std::uint16_t>((Present.Status & ~StatusFlagsMask) |
                                                    (FCallerStatus & StatusFlagsMask));
        asm volatile("fldenv %0" ::"m"(Present) : "memory");
    }

    X87ExtendedScope(const X87ExtendedScope&) = delete;
    X87ExtendedScope& operator=(const X87ExtendedScope&) = delete;

    static void Pin(Extended& Value) noexcept { asm volatile("" : "+t"(Value)::"memory"); }

private:
    // Control word: bits 0-5 the fault masks, bits 8-9 precision (11 = 64-bit significand),
    // bits 10-11 rounding (00 = to nearest). Status word: bits 0-6 the exception flags and the
    // stack fault, bit 7 the error summary.
    static constexpr std::uint16_t AllFaultsMasked = 0x003F;
    static constexpr std::uint16_t PrecisionExtended = 0x0300;
    static constexpr std::uint16_t RoundToNearest = 0x0000;
    static constexpr std::uint16_t ControlFieldsMask = 0x0F3F;
    static constexpr std::uint16_t ExceptionFlags = 0x00FF;
    // The flags with the busy bit (15), which mirrors the error summary.
    static constexpr std::uint16_t StatusFlagsMask = 0x80FF;

    // The 28-byte protected-mode layout that fnstenv stores and fldenv loads.
    struct Environment {
        std::uint16_t Control;
        std::uint16_t Unused1;
        std::uint16_t Status;
        std::uint16_t Unused2;
        std::uint32_t Rest[5]; // tag word and the last instruction's and operand's addresses
    };
    static_assert(sizeof(Environment) == 28);

    std::uint16_t FCallerControl = 0;
    std::uint16_t FCallerStatus = 0;
    bool FRestore = false;
};

} // namespace kvotarium::core
