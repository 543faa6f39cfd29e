// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing number texts: the edge-case tables, each run with "," and with "." as the
// decimal separator, the failure message, and the caller's floating-point environment.

#include "core/number_text.h"
#include "extended_bits.h"

#include <cfenv>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Rows are written with "," as the separator; under "." the two characters trade places, so
// "1.5" (invalid under ",") becomes "1,5" (invalid under ".").
std::u16string WithSeparator(std::u16string Text, char16_t Separator) {
    if (Separator == u'.') {
        for (char16_t& C : Text) {
            C = C == u',' ? u'.' : C == u'.' ? u',' : C;
        }
    }
    return Text;
}

std::u16string ZerosAfter(std::u16string_view Head, std::size_t Zeros) {
    return std::u16string(Head) + std::u16string(Zeros, u'0');
}

class NumberTextTest : public testing::TestWithParam<char16_t> {
protected:
    TFormatSettings Settings{GetParam()};
    std::u16string Local(std::u16string Text) const {
        return WithSeparator(std::move(Text), GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Separators, NumberTextTest, testing::Values(u',', u'.'),
                         [](const testing::TestParamInfo<char16_t>& Info) {
                             return Info.param == u',' ? std::string("Comma")
                                                       : std::string("Point");
                         });

struct ReadRow {
    const char* Name;
    std::u16string Text;
    Extended Expected;
};

TEST_P(NumberTextTest, ReadsValidTexts) {
    const std::vector<ReadRow> Rows = {
        // name                            text                     value
        {"whole number", u"12", Exact(12.0)},
        {"spaces and sign around", u"  -1,5  ", Exact(-1.5)},
        {"plus sign", u"+3", Exact(3.0)},
        {"leading zeros", u"00012", Exact(12.0)},
        {"leading separator", u",5", Exact(0.5)},
        {"trailing separator", u"1,", Exact(1.0)},
        {"separator alone is positive zero", u",", Exact(0.0)},
        {"minus zero is negative zero", u"-0", Exact(-0.0)},
        {"minus separator is negative zero", u"-,", Exact(-0.0)},
        {"trailing fraction zeros", u"1,000", Exact(1.0)},
        // Exponents:
        {"lower-case e", u"1e3", Exact(1000.0)},
        {"upper-case E", u"1E3", Exact(1000.0)},
        {"exponent plus sign", u"1E+3", Exact(1000.0)},
        {"fraction and negative exponent", u"2,5E-3", Hex(0xA3D70A3D70A3D70A, -72)},
        {"E without digits", u"1E", Exact(1.0)},
        {"E and plus without digits", u"1E+", Exact(1.0)},
        {"E and minus without digits", u"1E-", Exact(1.0)},
        {"exponent 499 with leading zeros", u"1E0000499", Hex(0xC7C265EA160544AC, 1594)},
        {"separator with exponent", u",E5", Exact(0.0)},
        {"zero with exponent 4999", u"0E4999", Exact(0.0)},
        {"largest power below the range", u"1E4932", Hex(0xD72CB2A95C7EF6CD, 16320)},
        {"just below the largest finite", u"1,1E4932", Hex(0xECB12AED7F5875E1, 16320)},
        // Underflow is no failure:
        {"subnormal", u"1E-4940", Hex(0x663278E62, -16445)},
        {"scaled below the smallest subnormal", u"1E-4999", Exact(0.0)},
        {"minus sign kept on underflow to zero", u"-1E-4999", Exact(-0.0)},
        // Every step rounds, so results can miss the nearest value:
        {"2^66 - 13, one unit below the nearest", u"73786976294838206451",
         Hex(0xFFFFFFFFFFFFFFFC, 2)},
        {"4932 fraction zeros accumulate to 10^4932", ZerosAfter(u"1,", 4932), Exact(1.0)},
        {"many leading fraction zeros", ZerosAfter(u"0,", 6000) + u"1", Exact(0.0)},
    };
    for (const ReadRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const std::u16string Text = Local(Row.Text);
        EXPECT_EQ(BitsOf(StrToFloat(Text, Settings)), BitsOf(Row.Expected));
    }
}

TEST_P(NumberTextTest, AccumulationDoesNotRoundToNearest) {
    // The nearest extended value to 73786976294838206451 is 2^66 - 12; reading gives 2^66 - 16,
    // because 7378697629483820645 * 10 rounds to even before the last digit is added.
    EXPECT_NE(BitsOf(StrToFloat(u"73786976294838206451", Settings)),
              BitsOf(Hex(0xFFFFFFFFFFFFFFFD, 2)));
}

struct InvalidRow {
    const char* Name;
    std::u16string Text;
};

TEST_P(NumberTextTest, RejectsInvalidTextsNamingThemWhole) {
    const std::vector<InvalidRow> Rows = {
        // Overflow:
        {"just above the largest finite", u"1,2E4932"},
        {"largest writable exponent", u"1E4999"},
        {"4933 fraction zeros overflow the digits", ZerosAfter(u"1,", 4933)},
        // Exponent digits stop at 500:
        {"digit left after the exponent reached 500", u"1E5000"},
        {"negative exponent 5000", u"1E-5000"},
        // Grammar:
        {"the other separator", u"1.5"},
        {"thousands space", u"1 000"},
        {"empty", u""},
        {"spaces alone", u"  "},
        {"lone plus", u"+"},
        {"lone minus", u"-"},
        {"exponent without mantissa", u"E5"},
        {"tab before", u"\t1"},
        {"no-break space after", u"1\u00A0"},
        {"space after sign", u"- 5"},
        {"sign at the end", u"5-"},
        {"space before E", u"1 E5"},
        {"space inside exponent", u"1E 5"},
        {"two separators", u"1,2,3"},
        {"two signs", u"+-1"},
        {"hexadecimal", u"0x10"},
        {"INF", u"INF"},
        {"NAN", u"NAN"},
        {"Arabic-Indic digit", u"\u0661"},
        {"fullwidth digit", u"\uFF11"},
    };
    for (const InvalidRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const std::u16string Text = Local(Row.Text);
        try {
            StrToFloat(Text, Settings);
            ADD_FAILURE() << "read as a number";
        } catch (const EConvertError& Error) {
            EXPECT_EQ(Error.Message(), u"'" + Text + u"' is not a valid floating point value");
        }
    }
}

TEST(NumberTextMessage, WhatIsTheMessageInUtf8) {
    try {
        StrToFloat(u" x\u00E5 ", TFormatSettings{u','});
        ADD_FAILURE() << "read as a number";
    } catch (const EConvertError& Error) {
        EXPECT_STREQ(Error.what(), "' x\xC3\xA5 ' is not a valid floating point value");
    }
}

struct WriteRow {
    const char* Name;
    Extended Value;
    std::u16string Text;
    std::u16string ReadFrom = {}; // when given, a text that reads as Value
};

TEST_P(NumberTextTest, WritesFifteenSignificantDigits) {
    const std::vector<WriteRow> Rows = {
        // name                              value                         text        read from
        {"4 / 3", Hex(0xAAAAAAAAAAAAAAAB, -63), u"1,33333333333333"},
        {"8 / 3", Hex(0xAAAAAAAAAAAAAAAB, -62), u"2,66666666666667"},
        {"(4 / 3) * 2", Hex(0xAAAAAAAAAAAAAAAB, -62), u"2,66666666666667"},
        {"1 / 3", Hex(0xAAAAAAAAAAAAAAAB, -65), u"0,333333333333333"},
        {"2 / 3", Hex(0xAAAAAAAAAAAAAAAB, -64), u"0,666666666666667"},
        {"100 / 3", Hex(0x8555555555555555, -58), u"33,3333333333333"},
        {"1 / 9999", Hex(0xD1BC75DFCABF2612, -77), u"0,0001000100010001"},
        {"0,0001: lowest fixed", Hex(0xD1B71758E219652C, -77), u"0,0001", u"0,0001"},
        {"0,00001", Hex(0xA7C5AC471B478423, -80), u"1E-5"},
        {"-0,00001", Negated(Hex(0xA7C5AC471B478423, -80)), u"-1E-5"},
        {"0,0001 / 3", Hex(0x8BCF64E5EC10EE1D, -78), u"3,33333333333333E-5"},
        {"0,000123: E = -3", Hex(0x80F98FA376922D95, -76), u"0,000123"},
        {"0,5", Exact(0.5), u"0,5"},
        {"1234,5", Exact(1234.5), u"1234,5"},
        {"-2,5", Exact(-2.5), u"-2,5"},
        {"150000000000000: zeros padded", Exact(150000000000000.0), u"150000000000000"},
        {"999999999999999: highest fixed", Exact(999999999999999.0), u"999999999999999"},
        {"999999999999999,5: all nines carry", Exact(999999999999999.5), u"1E15",
         u"999999999999999,5"},
        {"10^15: lowest scientific", Exact(1e15), u"1E15"},
        {"10^16", Exact(1e16), u"1E16"},
        {"123456789012345678", Hex(0xDB4DA5D31879A700, -7), u"1,23456789012346E17"},
        {"123456789,123456789: nine digits after the separator", Hex(0xEB79A2A3F35BA6E7, -37),
         u"123456789,123457", u"123456789,123456789"},
        {"1,5E300", Hex(0x8F596B3002C1A5E1, 934), u"1,5E300"},
        {"longest text", Negated(Hex(0x9A4FA7BC5D0A0BC5, -13354)), u"-1,23456789012345E-4001"},
        // Only these rules give, from the text read:
        {"9,999999999999995: nines round up to 10", Hex(0x9FFFFFFFFFFFE97B, -60), u"10",
         u"9,999999999999995"},
        {"1234567890123,125: half on the 18 digits rounds away", Hex(0x8FB8FD8265900000, -23),
         u"1234567890123,13", u"1234567890123,125"},
        {"0,00009999999999999995: rounds up into fixed notation", Hex(0xD1B71758E21947A8, -77),
         u"0,0001", u"0,00009999999999999995"},
        {"below 10^16 the scaled value carries to 10^18", Hex(0x8E1BC9BF03FFFFFF, -10), u"1E16"},
        // Range ends:
        {"largest finite", LargestFinite, u"1,18973149535723E4932"},
        {"smallest normal", SmallestNormal, u"3,36210314311209E-4932"},
        {"zero", Exact(0.0), u"0"},
        {"negative zero", Exact(-0.0), u"0"},
        {"smallest subnormal", SmallestSubnormal, u"0"},
        {"largest subnormal", FromBits(false, 0, 0x7FFFFFFFFFFFFFFF), u"0"},
        {"negative subnormal", Negated(SmallestSubnormal), u"0"},
        {"infinity", Infinity, u"INF"},
        {"negative infinity", Negated(Infinity), u"-INF"},
        {"NaN", QuietNaN, u"NAN"},
        {"NaN with the sign bit", Negated(QuietNaN), u"NAN"},
        // Encodings the unit rejects as operands write as NaN does:
        {"pseudo-infinity", FromBits(false, 0x7FFF, 0), u"NAN"},
        {"unnormal", FromBits(false, 0x3FFF, 0x4000000000000000), u"NAN"},
    };
    for (const WriteRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(FloatToStr(Row.Value, Settings), Local(Row.Text));
        if (!Row.ReadFrom.empty()) {
            EXPECT_EQ(BitsOf(StrToFloat(Local(Row.ReadFrom), Settings)), BitsOf(Row.Value));
        }
    }
}

// The conversions are integer arithmetic and must neither depend on nor disturb the caller's
// floating-point environment. Only the x87 unit has one that could leak into extended values.
#if defined(__x86_64__) || defined(__i386__)
// Words of the x87 control and status registers as fenv_t holds them (glibc and mingw-w64
// name the fields alike).
struct FpState {
    unsigned short Control;
    unsigned short Flags;
    unsigned int Mxcsr;
    friend bool operator==(const FpState&, const FpState&) = default;
    friend void PrintTo(const FpState& S, std::ostream* Out) {
        *Out << std::hex << "control 0x" << S.Control << " flags 0x" << S.Flags << " mxcsr 0x"
             << S.Mxcsr << std::dec;
    }
};

FpState CurrentFpState() {
    std::fenv_t Env;
    std::fegetenv(&Env);
    return {Env.__control_word, static_cast<unsigned short>(Env.__status_word & 0x3F), Env.__mxcsr};
}

void SetX87Control(unsigned short Control) {
    asm volatile("fldcw %0" ::"m"(Control));
}

// Unmasks every fault in the x87 unit and in SSE. glibc has feenableexcept for it; mingw-w64's
// C library (Windows) has not, so there the mask bits are cleared by hand.
void UnmaskAllFaults() {
#ifdef _WIN32
    unsigned short Control;
    asm volatile("fnstcw %0" : "=m"(Control));
    SetX87Control(static_cast<unsigned short>(Control & ~0x3F));
    unsigned int Mxcsr;
    asm volatile("stmxcsr %0" : "=m"(Mxcsr));
    Mxcsr &= ~(0x3Fu << 7);
    asm volatile("ldmxcsr %0" ::"m"(Mxcsr));
#else
    feenableexcept(FE_ALL_EXCEPT);
#endif
}

// Runs Action under a hostile environment: rounding upwards and a 53-bit significand, and either
// inexact and underflow pending, or (Trap) every fault unmasked. A pending flag of an unmasked
// fault would trap at the caller's next instruction, so the two do not go together.
template <typename Action>
void UnderHostileEnvironment(bool Trap, Action&& Run, FpState& Before, FpState& After) {
    std::fenv_t Saved;
    std::fegetenv(&Saved);
    std::fesetround(FE_UPWARD);
    if (!Trap) {
        std::feraiseexcept(FE_INEXACT | FE_UNDERFLOW);
    }
    unsigned short Control;
    asm volatile("fnstcw %0" : "=m"(Control));
    SetX87Control(static_cast<unsigned short>((Control & ~0x0300) | 0x0200)); // 53-bit
    if (Trap) {
        UnmaskAllFaults();
    }
    Before = CurrentFpState();
    Run();
    After = CurrentFpState();
    std::fesetenv(&Saved);
}

TEST(NumberTextEnvironment, ReadingAndWritingLeaveTheCallersEnvironmentAsFound) {
    const TFormatSettings Comma{u','};
    for (const bool Trap : {false, true}) {
        SCOPED_TRACE(Trap ? "faults unmasked" : "faults masked");
        Extended Tenth;
        Extended Tiny;
        bool OverflowRejected = false;
        std::u16string Third;
        FpState Before;
        FpState After;
        UnderHostileEnvironment(
            Trap,
            [&] {
                Tenth = StrToFloat(u"0,1", Comma);
                Tiny = StrToFloat(u"1E-4940", Comma);
                try {
                    StrToFloat(u"1,2E4932", Comma);
                } catch (const EConvertError&) {
                    OverflowRejected = true;
                }
                Third = FloatToStr(Hex(0xAAAAAAAAAAAAAAAB, -65), Comma);
            },
            Before, After);
        EXPECT_EQ(After, Before);
        EXPECT_EQ(BitsOf(Tenth), BitsOf(Hex(0xCCCCCCCCCCCCCCCD, -67))); // nearest, not rounded up
        EXPECT_EQ(BitsOf(Tiny), BitsOf(Hex(0x663278E62, -16445)));
        EXPECT_TRUE(OverflowRejected);
        EXPECT_EQ(Third, u"0,333333333333333");
    }
}
#else
TEST(NumberTextEnvironment, ReadingAndWritingLeaveTheCallersEnvironmentAsFound) {
    GTEST_SKIP() << "no x87 unit on this machine: extended values cannot meet its environment";
}
#endif

} // namespace
