// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/extended_arithmetic.h"

#include "core/extended_format.h"
#include "core/soft_extended.h"

namespace kvotarium::core {
namespace {

struct Operand {
    ExtendedFields Fields;
    ExtendedKind Kind;
};

Operand Classify(Extended Value) {
    const ExtendedFields Fields = Decompose(Value);
    return {Fields, KindOf(Fields)};
}

bool IsNaN(ExtendedKind Kind) {
    return Kind == ExtendedKind::QuietNaN || Kind == ExtendedKind::SignallingNaN;
}

Extended Signed(ExtendedKind Kind, bool Negative) {
    ExtendedFields Fields;
    Fields.Negative = Negative;
    if (Kind == ExtendedKind::Infinity) {
        Fields.BiasedExponent = ExtendedFormat::ExponentAllOnes;
        Fields.Significand = ExtendedFormat::IntegerBit;
    }
    return Compose(Fields);
}

Extended Invalid(ExtendedFaults& Faults) {
    Faults.Invalid = true;
    return RealIndefinite();
}

// At least one operand is a NaN. The unit answers with a NaN operand made quiet: a quiet one
// before a signalling one, else the larger significand, else the positive one. A signalling
// NaN raises the invalid-operation flag.
Extended PropagateNaN(const Operand& A, const Operand& B, ExtendedFaults& Faults) {
    if (A.Kind == ExtendedKind::SignallingNaN || B.Kind == ExtendedKind::SignallingNaN) {
        Faults.Invalid = true;
    }
    const auto Quiet = [](ExtendedFields Fields) {
        Fields.Significand |= ExtendedFormat::IntegerBit | ExtendedFormat::QuietBit;
        return Compose(Fields);
    };
    if (!IsNaN(B.Kind)) {
        return Quiet(A.Fields);
    }
    if (!IsNaN(A.Kind)) {
        return Quiet(B.Fields);
    }
    if (A.Kind != B.Kind) {
        return Quiet(A.Kind == ExtendedKind::QuietNaN ? A.Fields : B.Fields);
    }
    if (A.Fields.Significand != B.Fields.Significand) {
        return Quiet(A.Fields.Significand > B.Fields.Significand ? A.Fields : B.Fields);
    }
    return Quiet(A.Fields.Negative ? B.Fields : A.Fields);
}

// A rounded finite result, or the infinity that the masked overflow gives.
Extended Finish(bool InRange, const Unpacked& Result, bool Negative, ExtendedFaults& Faults) {
    if (!InRange) {
        Faults.Overflow = true;
        return Signed(ExtendedKind::Infinity, Negative);
    }
    return Pack(Result, Negative);
}

} // namespace

Extended RealIndefinite() {
    return Compose({true, ExtendedFormat::ExponentAllOnes,
                    ExtendedFormat::IntegerBit | ExtendedFormat::QuietBit});
}

Extended MultiplyExtended(Extended Left, Extended Right, ExtendedFaults& Faults) {
    const Operand A = Classify(Left);
    const Operand B = Classify(Right);
    // Step 1: rejected encodings, then NaNs.
    if (A.Kind == ExtendedKind::Unsupported || B.Kind == ExtendedKind::Unsupported) {
        return Invalid(Faults);
    }
    if (IsNaN(A.Kind) || IsNaN(B.Kind)) {
        return PropagateNaN(A, B, Faults);
    }
    // Step 2: infinities and zeros; 0 * INF is invalid.
    const bool Negative = A.Fields.Negative != B.Fields.Negative;
    if (A.Kind == ExtendedKind::Infinity || B.Kind == ExtendedKind::Infinity) {
        if (A.Kind == ExtendedKind::Zero || B.Kind == ExtendedKind::Zero) {
            return Invalid(Faults);
        }
        return Signed(ExtendedKind::Infinity, Negative);
    }
    if (A.Kind == ExtendedKind::Zero || B.Kind == ExtendedKind::Zero) {
        return Signed(ExtendedKind::Zero, Negative);
    }
    // Step 3: two finite non-zero magnitudes, rounded once.
    Unpacked Result;
    const bool InRange = Multiply(Unpack(A.Fields), Unpack(B.Fields), Result);
    return Finish(InRange, Result, Negative, Faults);
}

Extended DivideExtended(Extended Dividend, Extended Divisor, ExtendedFaults& Faults) {
    const Operand A = Classify(Dividend);
    const Operand B = Classify(Divisor);
    // Step 1: rejected encodings, then NaNs.
    if (A.Kind == ExtendedKind::Unsupported || B.Kind == ExtendedKind::Unsupported) {
        return Invalid(Faults);
    }
    if (IsNaN(A.Kind) || IsNaN(B.Kind)) {
        return PropagateNaN(A, B, Faults);
    }
    // Step 2: infinities and zeros. INF / INF and 0 / 0 are invalid; INF / 0 is INF with no
    // fault; a finite non-zero value / 0 is the zero-divide fault.
    const bool Negative = A.Fields.Negative != B.Fields.Negative;
    if (A.Kind == ExtendedKind::Infinity) {
        if (B.Kind == ExtendedKind::Infinity) {
            return Invalid(Faults);
        }
        return Signed(ExtendedKind::Infinity, Negative);
    }
    if (B.Kind == ExtendedKind::Infinity) {
        return Signed(ExtendedKind::Zero, Negative);
    }
    if (B.Kind == ExtendedKind::Zero) {
        if (A.Kind == ExtendedKind::Zero) {
            return Invalid(Faults);
        }
        Faults.ZeroDivide = true;
        return Signed(ExtendedKind::Infinity, Negative);
    }
    if (A.Kind == ExtendedKind::Zero) {
        return Signed(ExtendedKind::Zero, Negative);
    }
    // Step 3: two finite non-zero magnitudes, rounded once.
    const Unpacked Denominator = Unpack(B.Fields);
    Unpacked Result;
    const bool InRange =
        Divide(Unpack(A.Fields), Denominator, Reciprocal(Denominator.Significand), Result);
    return Finish(InRange, Result, Negative, Faults);
}

} // namespace kvotarium::core
