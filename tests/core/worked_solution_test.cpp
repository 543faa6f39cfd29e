// SPDX-License-Identifier: GPL-3.0-or-later
// The worked solution: whole texts for the common cases, the order of reading and failing, and
// the floating-point faults of the division and the multiplication.

#include "core/worked_solution.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each test feeds SolveProportion a set of six boxes made by Choice and checks one of its three
// endings: a filled solution, an empty optional, or a thrown Exception. Tables of rows drive the
// success and failure tests, with a trace naming the row that went wrong. The expected texts are
// written out in full instead of being computed, so a change of spacing, rounding or separator
// shows up as a failed comparison. ClassOf turns a caught exception into a name that a table row
// can hold.
const std::u16string Deed = u"klarer å åpne én pakke i løpet av";

// The six boxes, all selected, in the order of the roles: q1, unit, t1, tunit, t2, deed.
ProportionChoice Choice(std::u16string Q1, std::u16string Unit, std::u16string T1,
                        std::u16string TUnit, std::u16string T2, std::u16string DeedText = Deed) {
    // Boxes are filled by role, so the argument order here need not match the index order of
    // Boxes. A test that needs an unselected box clears the flag afterwards.
    ProportionChoice C;
    C[ProportionRole::Quantity] = {true, std::move(Q1)};
    C[ProportionRole::Unit] = {true, std::move(Unit)};
    C[ProportionRole::GivenTime] = {true, std::move(T1)};
    C[ProportionRole::TimeUnit] = {true, std::move(TUnit)};
    C[ProportionRole::AskedTime] = {true, std::move(T2)};
    C[ProportionRole::Deed] = {true, std::move(DeedText)};
    return C;
}

// The separator governs both reading and writing: under Comma, "1,50" is a number and "1.5" is a
// conversion failure.
const TFormatSettings Comma{u','};

// Settings belong to the row because the same boxes give 1,33333333333333 or 1.33333333333333
// depending on the separator.
struct SolutionRow {
    const char* Name;
    ProportionChoice Input;
    TFormatSettings Settings;
    std::vector<std::u16string> Lines;
    std::u16string Answer;
};

TEST(SolveProportion, BuildsTheSixLinesAndTheAnswer) {
    // The quotient t2 : t1 is written with fifteen digits but multiplied unrounded. For 2, 3 and 4
    // it shows as 1,33333333333333, and doubling that text would end in 66, while the expected
    // product ends in 67. Typed texts are copied with their spaces and signs, and only computed
    // numbers are formatted: -3E0 : +2 gives -1,5, and 1,50 times that gives -2,25. Empty units
    // keep their surrounding spaces, hence "2   2 ". The product 1E-4950 in the last row is
    // written as 0.
    const std::vector<SolutionRow> Rows = {
        {"the example problem",
         Choice(u"1", u"kvinner", u"1", u"år", u"2"),
         Comma,
         {u"Utregning:", u"1 kvinner : 1 år = x kvinner : 2 år",
          u"(1 kvinner · 2 år) : 1 år = x kvinner", u"x kvinner = (1 kvinner · 2 år) : 1 år",
          u"x kvinner = 1 kvinner · 2", u"x kvinner = 2 kvinner"},
         u"2 kvinner klarer å åpne én pakke i løpet av 2 år"},
        {"the default lists",
         Choice(u"1", u"kvinner", u"1", u"år", u"1"),
         Comma,
         {u"Utregning:", u"1 kvinner : 1 år = x kvinner : 1 år",
          u"(1 kvinner · 1 år) : 1 år = x kvinner", u"x kvinner = (1 kvinner · 1 år) : 1 år",
          u"x kvinner = 1 kvinner · 1", u"x kvinner = 1 kvinner"},
         u"1 kvinner klarer å åpne én pakke i løpet av 1 år"},
        {"fifteen digits with a comma",
         Choice(u"2", u"menn", u"3", u"dager", u"4", u"graver"),
         Comma,
         {u"Utregning:", u"2 menn : 3 dager = x menn : 4 dager",
          u"(2 menn · 4 dager) : 3 dager = x menn", u"x menn = (2 menn · 4 dager) : 3 dager",
          u"x menn = 2 menn · 1,33333333333333", u"x menn = 2,66666666666667 menn"},
         u"2,66666666666667 menn graver 4 dager"},
        {"fifteen digits with a point",
         Choice(u"2", u"menn", u"3", u"dager", u"4", u"graver"),
         TFormatSettings{u'.'},
         {u"Utregning:", u"2 menn : 3 dager = x menn : 4 dager",
          u"(2 menn · 4 dager) : 3 dager = x menn", u"x menn = (2 menn · 4 dager) : 3 dager",
          u"x menn = 2 menn · 1.33333333333333", u"x menn = 2.66666666666667 menn"},
         u"2.66666666666667 menn graver 4 dager"},
        {"texts kept as typed, numbers written anew",
         Choice(u" 1,50", u"kg", u"+2", u"t", u"-3E0 ", u"veier"),
         Comma,
         {u"Utregning:", u" 1,50 kg : +2 t = x kg : -3E0  t", u"( 1,50 kg · -3E0  t) : +2 t = x kg",
          u"x kg = ( 1,50 kg · -3E0  t) : +2 t", u"x kg =  1,50 kg · -1,5", u"x kg = -2,25 kg"},
         u"-2,25 kg veier -3E0  t"},
        {"empty unit and time unit",
         Choice(u"1", u"", u"1", u"", u"2", u""),
         Comma,
         {u"Utregning:", u"1  : 1  = x  : 2 ", u"(1  · 2 ) : 1  = x ", u"x  = (1  · 2 ) : 1 ",
          u"x  = 1  · 2", u"x  = 2 "},
         u"2   2 "},
        {"underflow to zero is no failure",
         Choice(u"1", u"l", u"1E4000", u"s", u"1E-4000"),
         Comma,
         {u"Utregning:", u"1 l : 1E4000 s = x l : 1E-4000 s", u"(1 l · 1E-4000 s) : 1E4000 s = x l",
          u"x l = (1 l · 1E-4000 s) : 1E4000 s", u"x l = 1 l · 0", u"x l = 0 l"},
         u"0 l " + Deed + u" 1E-4000 s"},
        {"subnormal product",
         Choice(u"1E-4940", u"l", u"1", u"s", u"1E-10"),
         Comma,
         {u"Utregning:", u"1E-4940 l : 1 s = x l : 1E-10 s", u"(1E-4940 l · 1E-10 s) : 1 s = x l",
          u"x l = (1E-4940 l · 1E-10 s) : 1 s", u"x l = 1E-4940 l · 1E-10", u"x l = 0 l"},
         u"0 l " + Deed + u" 1E-10 s"},
    };
    for (const SolutionRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const std::optional<WorkedSolution> Solution = SolveProportion(Row.Input, Row.Settings);
        // This must stop the test before the optional is dereferenced below. It also ends the
        // loop, so later rows do not run, whereas a failed EXPECT lets them continue.
        ASSERT_TRUE(Solution.has_value());
        EXPECT_EQ(Solution->Lines, Row.Lines);
        EXPECT_EQ(Solution->Answer, Row.Answer);
    }
}

TEST(SolveProportion, AnyBoxWithoutSelectionGivesNothingAndReadsNothing) {
    for (std::size_t Box = 0; Box < ProportionRoleCount; ++Box) {
        SCOPED_TRACE(Box);
        // These texts would throw if used: 0 : 0 is an invalid operation and "abc" is no number.
        // Whichever single box is cleared, at least one of the two remains, so an empty result
        // without an exception shows that selections are checked before any text is read.
        ProportionChoice C = Choice(u"abc", u"kvinner", u"0", u"år", u"0");
        C.Boxes[Box].Selected = false;
        EXPECT_FALSE(SolveProportion(C, Comma).has_value());
    }
}

// The class of a failure, most derived first.
std::string ClassOf(const Exception& Error) {
    if (dynamic_cast<const EConvertError*>(&Error) != nullptr) {
        return "EConvertError";
    }
    if (dynamic_cast<const EZeroDivide*>(&Error) != nullptr) {
        return "EZeroDivide";
    }
    if (dynamic_cast<const EInvalidOp*>(&Error) != nullptr) {
        return "EInvalidOp";
    }
    if (dynamic_cast<const EOverflow*>(&Error) != nullptr) {
        return "EOverflow";
    }
    // No row expects this name, so an Exception of some other class fails the comparison instead
    // of passing unnoticed.
    return "another class";
}

// Class is compared with the std::string from ClassOf, so the characters are compared and not the
// pointers.
struct FailureRow {
    const char* Case;
    ProportionChoice Input;
    const char* Class;
    std::u16string Message;
};

TEST(SolveProportion, FailsOnTheFirstFaultWithItsClassAndMessage) {
    // This starts with the closing quote; each row puts the opening quote and the rejected text in
    // front. An empty t1 therefore gives two quotes in a row. Where two boxes are bad, the quoted
    // text shows which was read first: with t1 "xyz" and t2 "abc", the message must name abc.
    const std::u16string NotANumber = u"' is not a valid floating point value";
    const std::u16string ZeroDivide = u"Floating point division by zero";
    const std::u16string Invalid = u"Invalid floating point operation";
    const std::u16string Overflow = u"Floating point overflow";
    // clang-format off
    const std::vector<FailureRow> Rows = {
        // case                                      choice: q1, unit, t1, tunit, t2                    class            message
        // Reading order: t2, t1, the division, q1, the multiplication.
        {"t2 is read first",                         Choice(u"1", u"k", u"xyz", u"år", u"abc"),         "EConvertError", u"'abc" + NotANumber},
        {"t1 before q1",                             Choice(u"qqq", u"k", u"", u"år", u"2"),            "EConvertError", u"'" + NotANumber},
        {"q1 after the division",                    Choice(u"1.5", u"k", u"1", u"år", u"2"),           "EConvertError", u"'1.5" + NotANumber},
        {"the division fails before q1 is read",     Choice(u"abc", u"k", u"0", u"år", u"5"),           "EZeroDivide",   ZeroDivide},
        // The floating-point faults:
        {"5 / 0",                                    Choice(u"1", u"k", u"0", u"år", u"5"),             "EZeroDivide",   ZeroDivide},
        {"-5 / -0",                                  Choice(u"1", u"k", u"-0", u"år", u"-5"),           "EZeroDivide",   ZeroDivide},
        {"0 / 0 is invalid, not a division by zero", Choice(u"1", u"k", u"0", u"år", u"0"),             "EInvalidOp",    Invalid},
        {"-0 / 0",                                   Choice(u"1", u"k", u",", u"år", u"-,"),            "EInvalidOp",    Invalid},
        {"quotient beyond the range",                Choice(u"1", u"k", u"1E-4000", u"år", u"1E4000"),  "EOverflow",     Overflow},
        {"negative quotient beyond the range",       Choice(u"1", u"k", u"-1E-4000", u"år", u"1E4000"), "EOverflow",     Overflow},
        {"product beyond the range",                 Choice(u"1E4000", u"k", u"1", u"år", u"1E4000"),   "EOverflow",     Overflow},
    };
    // clang-format on
    for (const FailureRow& Row : Rows) {
        SCOPED_TRACE(Row.Case);
        try {
            SolveProportion(Row.Input, Comma);
            // Reached only when the call returns normally; without it, a row that no longer throws
            // would pass.
            ADD_FAILURE() << "no failure";
        } catch (const Exception& Error) {
            // Catching by reference keeps the thrown object's real class, which the casts in
            // ClassOf depend on.
            EXPECT_EQ(ClassOf(Error), Row.Class);
            EXPECT_EQ(Error.Message(), Row.Message);
        }
    }
}

// Guards the upper edge of the range: the quotient is this value divided by 1, and the product
// multiplies it by 1, so neither step may report an overflow.
TEST(SolveProportion, ProductRoundingToTheLargestFiniteIsNoOverflow) {
    // 1,18973149535723176502E4932 reads as the largest finite value; times 1 it stays finite.
    const auto Solution =
        SolveProportion(Choice(u"1", u"k", u"1", u"år", u"1,18973149535723176502E4932"), Comma);
    ASSERT_TRUE(Solution.has_value());
    // Index 5 is the last line, holding the product. Its twenty-one typed digits are cut to
    // fifteen by rounding, and the next digit, 1, rounds down.
    EXPECT_EQ(Solution->Lines[5], u"x k = 1,18973149535723E4932 k");
}

} // namespace
