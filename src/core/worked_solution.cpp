// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/worked_solution.h"

#include "core/extended_arithmetic.h"

namespace kvotarium::core {
namespace {

// The faults of the calculation are the flags the x87 unit would raise for each operation: zero
// divide, invalid operation (0 / 0) and overflow are failures; with every fault masked a tiny
// result becomes a subnormal or zero, and that is no failure. Operands are always finite: they
// come from StrToFloat, which never yields INF or NaN.
Extended Checked(Extended Result, const ExtendedFaults& Faults) {
    if (Faults.Invalid) {
        throw EInvalidOp();
    }
    if (Faults.ZeroDivide) {
        throw EZeroDivide();
    }
    if (Faults.Overflow) {
        throw EOverflow();
    }
    return Result;
}

// The calculation's two steps: the rounded result, or the failure that its flags call for.
Extended CheckedDivide(Extended Dividend, Extended Divisor) {
    ExtendedFaults Faults;
    const Extended Quotient = DivideExtended(Dividend, Divisor, Faults);
    return Checked(Quotient, Faults);
}

Extended CheckedMultiply(Extended Left, Extended Right) {
    ExtendedFaults Faults;
    const Extended Product = MultiplyExtended(Left, Right, Faults);
    return Checked(Product, Faults);
}

} // namespace
} // namespace kvotarium::core

std::optional<WorkedSolution> SolveProportion(const ProportionChoice& Choice,
                                              const TFormatSettings& Settings) {
    using namespace kvotarium::core;
    // 1. Nothing to solve until every box has a selection.
    for (const ProportionChoice::Box& Box : Choice.Boxes) {
        if (!Box.Selected) {
            return std::nullopt;
        }
    }
    const std::u16string& Q1 = Choice[ProportionRole::Quantity].Text;
    const std::u16string& UnitText = Choice[ProportionRole::Unit].Text;
    const std::u16string& T1 = Choice[ProportionRole::GivenTime].Text;
    const std::u16string& TUnit = Choice[ProportionRole::TimeUnit].Text;
    const std::u16string& T2 = Choice[ProportionRole::AskedTime].Text;
    const std::u16string& DeedText = Choice[ProportionRole::Deed].Text;

    // 2. The heading and the three lines made of the texts alone, which no number can fail.
    WorkedSolution Solution;
    Solution.Lines.reserve(6);
    Solution.Lines.push_back(u"Utregning:");
    Solution.Lines.push_back(Q1 + u" " + UnitText + u" : " + T1 + u" " + TUnit + u" = x " +
                             UnitText + u" : " + T2 + u" " + TUnit);
    Solution.Lines.push_back(u"(" + Q1 + u" " + UnitText + u" · " + T2 + u" " + TUnit + u") : " +
                             T1 + u" " + TUnit + u" = x " + UnitText);
    Solution.Lines.push_back(u"x " + UnitText + u" = (" + Q1 + u" " + UnitText + u" · " + T2 +
                             u" " + TUnit + u") : " + T1 + u" " + TUnit);

    // 3. The asked time is read before the given time, so when neither is a number the box
    //    names the asked time's text; then the ratio of the two, the line that shows it.
    const Extended Time2Value = StrToFloat(T2, Settings);
    const Extended Time1Value = StrToFloat(T1, Settings);
    const Extended Ratio = CheckedDivide(Time2Value, Time1Value);
    Solution.Lines.push_back(u"x " + UnitText + u" = " + Q1 + u" " + UnitText + u" · " +
                             FloatToStr(Ratio, Settings));

    // 4. The quantity is read only after the division, so a given time of zero is reported
    //    even when the quantity is no number; then the answer, its line and its sentence.
    const Extended Answer = CheckedMultiply(Ratio, StrToFloat(Q1, Settings));
    const std::u16string AnswerText = FloatToStr(Answer, Settings);
    Solution.Lines.push_back(u"x " + UnitText + u" = " + AnswerText + u" " + UnitText);
    Solution.Answer = AnswerText + u" " + UnitText + u" " + DeedText + u" " + T2 + u" " + TUnit;
    return Solution;
}
