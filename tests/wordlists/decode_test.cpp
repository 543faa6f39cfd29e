// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a list file and the entries they give; the bytes of the files we create.

#include "wordlists/list_files.h"
#include "wordlists/word_lists.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace kvotarium::wordlists;

// The writer of the ANSI code page: our own Windows-1252 on Linux, the system's conversion of
// GetACP() on Windows. The rows below are Windows-1252's; on Windows they hold only where the
// system's ANSI code page is 1252 (Wine's under a Western European LANG).
#ifdef _WIN32
std::string Encode(std::u16string_view Text) {
    return EncodeAnsi(Text);
}
#define KVOTARIUM_SKIP_UNLESS_ANSI_1252()                                                          \
    if (::GetACP() != 1252) {                                                                      \
        GTEST_SKIP() << "the system's ANSI code page is " << ::GetACP()                            \
                     << ", not Windows-1252, which these rows are written for";                    \
    }
#else
std::string Encode(std::u16string_view Text) {
    return EncodeWindows1252(Text);
}
#define KVOTARIUM_SKIP_UNLESS_ANSI_1252()
#endif

using Entries = std::vector<std::u16string>;

std::string B(std::initializer_list<int> Bytes) {
    std::string Out;
    for (int Byte : Bytes) {
        Out += static_cast<char>(Byte);
    }
    return Out;
}

struct DecodeRow {
    const char* Name;
    std::string Bytes;
    Entries Expected;
};

class DecodeWordListTest : public testing::TestWithParam<DecodeRow> {};

TEST_P(DecodeWordListTest, GivesTheEntries) {
    KVOTARIUM_SKIP_UNLESS_ANSI_1252()
    EXPECT_EQ(DecodeWordList(GetParam().Bytes), GetParam().Expected);
}

const Entries None{};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bytes, DecodeWordListTest, testing::Values(
    //         name                            file bytes                                         entries
    // Line ends:
    DecodeRow{"CrLfThenEmptyLine",             B({0x61, 0x0D, 0x0A, 0x0D, 0x0A, 0x62}),           {u"a", u"", u"b"}},
    DecodeRow{"LoneCr",                        B({0x61, 0x0D, 0x62}),                             {u"a", u"b"}},
    DecodeRow{"LoneLf",                        B({0x61, 0x0A, 0x62}),                             {u"a", u"b"}},
    DecodeRow{"LfCrIsTwoEnds",                 B({0x61, 0x0A, 0x0D, 0x62}),                       {u"a", u"", u"b"}},
    DecodeRow{"CrCrLfIsTwoEnds",               B({0x61, 0x0D, 0x0D, 0x0A, 0x62}),                 {u"a", u"", u"b"}},
    DecodeRow{"EndingInCrLfAddsNoEntry",       B({0x61, 0x0D, 0x0A, 0x62, 0x0D, 0x0A}),           {u"a", u"b"}},
    DecodeRow{"EndingInLfCrAddsOneEntry",      B({0x61, 0x0A, 0x0D}),                             {u"a", u""}},
    DecodeRow{"OnlyCrLfIsOneEmptyEntry",       B({0x0D, 0x0A}),                                   {u""}},
    DecodeRow{"EmptyFile",                     "",                                                None},
    DecodeRow{"SpacesAndRepeatsKept",          " a \r\n a \r\n\t\r\n",                            {u" a ", u" a ", u"\t"}},
    DecodeRow{"LongLineWithLateLineEnd",       std::string(37, 'x') + "\r" + std::string(9, 'y'), {std::u16string(37, u'x'), std::u16string(9, u'y')}},
    // The first NUL ends the text:
    DecodeRow{"NulEndsTheLastEntry",           B({0x61, 0x0D, 0x0A, 0x62, 0x63, 0x00, 0x64, 0x0D, 0x0A, 0x65}), {u"a", u"bc"}},
    DecodeRow{"NulAtLineStartGivesNoEntry",    B({0x61, 0x0D, 0x0A, 0x00, 0x62}),                 {u"a"}},
    DecodeRow{"NulFirstGivesNothing",          B({0x00, 0x61, 0x0D, 0x0A}),                       None},
    DecodeRow{"NulInUtf16Le",                  B({0xFF, 0xFE, 0x61, 0x00, 0x0A, 0x00, 0x62, 0x00, 0x00, 0x00, 0x63, 0x00}), {u"a", u"b"}},
    DecodeRow{"NulInUtf8",                     B({0xEF, 0xBB, 0xBF, 0x61, 0x00, 0x0A, 0x62}),     {u"a"}},
    // Byte-order marks, tried in order; the mark itself is no character:
    DecodeRow{"Utf8WithMark",                  B({0xEF, 0xBB, 0xBF, 0xC3, 0xA5, 0x72, 0x0D, 0x0A, 0x31}), {u"\u00e5r", u"1"}},
    DecodeRow{"Utf8WithoutMarkIsWindows1252",  B({0xC3, 0xA5, 0x72, 0x0D, 0x0A, 0x31}),           {u"\u00c3\u00a5r", u"1"}},
    DecodeRow{"Utf8MarkOnly",                  B({0xEF, 0xBB, 0xBF}),                             None},
    DecodeRow{"Utf8AllLengthsAndEdges",        B({0xEF, 0xBB, 0xBF, 0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xED, 0x9F, 0xBF,
                                                  0xEE, 0x80, 0x80, 0xEF, 0xBF, 0xBF, 0xF0, 0x90, 0x80, 0x80, 0xF4, 0x8F, 0xBF, 0xBF}),
                                               {u"\u007f\u0080\u07ff\u0800\ud7ff\ue000\uffff\U00010000\U0010FFFF"}},
    DecodeRow{"Utf16LeWithMark",               B({0xFF, 0xFE, 0xE5, 0x00, 0x72, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x3D, 0xD8, 0x00, 0xDE}), {u"\u00e5r", u"\U0001F600"}},
    DecodeRow{"Utf16BeWithMark",               B({0xFE, 0xFF, 0x00, 0xE5, 0x00, 0x72, 0x00, 0x0D, 0x00, 0x0A, 0xD8, 0x3D, 0xDE, 0x00}), {u"\u00e5r", u"\U0001F600"}},
    DecodeRow{"Utf16LeLoneCrAndLfCr",          B({0xFF, 0xFE, 0x61, 0x00, 0x0D, 0x00, 0x62, 0x00, 0x0A, 0x00, 0x0D, 0x00, 0x63, 0x00}), {u"a", u"b", u"", u"c"}},
    DecodeRow{"Utf16LeEndingInCrLf",           B({0xFF, 0xFE, 0x61, 0x00, 0x0D, 0x00, 0x0A, 0x00}), {u"a"}},
    DecodeRow{"Utf16LeOddLastByteIgnored",     B({0xFF, 0xFE, 0x61, 0x00, 0x62}),                 {u"a"}},
    DecodeRow{"Utf16BeOddLastByteIgnored",     B({0xFE, 0xFF, 0x00, 0x61, 0x0A}),                 {u"a"}},
    DecodeRow{"Utf16LeMarkOnly",               B({0xFF, 0xFE}),                                   None},
    DecodeRow{"Utf16BeMarkAndOneByte",         B({0xFE, 0xFF, 0x61}),                             None},
    DecodeRow{"Utf16LoneSurrogateKept",        B({0xFF, 0xFE, 0x00, 0xD8, 0x61, 0x00}),           {u"\xD800" u"a"}},
    DecodeRow{"Utf8MarkWinsOverLaterMarks",    B({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 0x61}),     {u"\ufeffa"}},
    DecodeRow{"HalfAMarkIsWindows1252",        B({0xEF, 0xBB, 0x61}),                             {u"\u00ef\u00bba"}},
    // Invalid UTF-8 anywhere makes the whole text empty, without an error:
    DecodeRow{"Utf8StrayContinuation",         B({0xEF, 0xBB, 0xBF, 0x61, 0x0A, 0x80}),           None},
    DecodeRow{"Utf8OverlongTwoBytes",          B({0xEF, 0xBB, 0xBF, 0xC0, 0xAF}),                 None},
    DecodeRow{"Utf8OverlongC1",                B({0xEF, 0xBB, 0xBF, 0xC1, 0xBF}),                 None},
    DecodeRow{"Utf8OverlongThreeBytes",        B({0xEF, 0xBB, 0xBF, 0xE0, 0x9F, 0xBF}),           None},
    DecodeRow{"Utf8OverlongFourBytes",         B({0xEF, 0xBB, 0xBF, 0xF0, 0x8F, 0xBF, 0xBF}),     None},
    DecodeRow{"Utf8HighSurrogate",             B({0xEF, 0xBB, 0xBF, 0xED, 0xA0, 0x80}),           None},
    DecodeRow{"Utf8LowSurrogate",              B({0xEF, 0xBB, 0xBF, 0x61, 0xED, 0xBF, 0xBF}),     None},
    DecodeRow{"Utf8AboveU10FFFF",              B({0xEF, 0xBB, 0xBF, 0xF4, 0x90, 0x80, 0x80}),     None},
    DecodeRow{"Utf8LeadF5",                    B({0xEF, 0xBB, 0xBF, 0xF5, 0x80, 0x80, 0x80}),     None},
    DecodeRow{"Utf8ByteFF",                    B({0xEF, 0xBB, 0xBF, 0x61, 0xFF}),                 None},
    DecodeRow{"Utf8TruncatedAtEnd",            B({0xEF, 0xBB, 0xBF, 0x61, 0x0D, 0x0A, 0xF0, 0x9F, 0x98}), None},
    DecodeRow{"Utf8CutByALineEnd",             B({0xEF, 0xBB, 0xBF, 0xC3, 0x0A, 0xA5}),           None},
    DecodeRow{"Utf8CutByANul",                 B({0xEF, 0xBB, 0xBF, 0x61, 0xE2, 0x82, 0x00}),     None},
    DecodeRow{"Utf8InvalidAfterTheNul",        B({0xEF, 0xBB, 0xBF, 0x61, 0x00, 0xC3, 0x28}),     None},
    // Windows-1252: every byte is a character, the five undefined ones their C1 control:
    DecodeRow{"Windows1252HighBytes",          B({0x80, 0x81, 0x8A, 0x8D, 0x8F, 0x90, 0x99, 0x9D, 0x9F, 0xA0, 0xE5, 0xFF}),
                                               {u"\u20ac\u0081\u0160\u008d\u008f\u0090\u2122\u009d\u0178\u00a0\u00e5\u00ff"}},
    DecodeRow{"Windows1252ControlBytesKept",   B({0x01, 0x09, 0x0B, 0x0C, 0x1A, 0x7F}),           {u"\u0001\t\u000b\u000c\u001a\u007f"}}
), [](const testing::TestParamInfo<DecodeRow>& Row) { return std::string(Row.param.Name); });
// clang-format on

TEST(DecodeWordListTest, EveryWindows1252ByteReadsAsOneCharacter) {
    KVOTARIUM_SKIP_UNLESS_ANSI_1252()
    // All 253 bytes that are neither NUL nor a line end, in one line.
    std::string Bytes;
    for (int Byte = 1; Byte < 256; ++Byte) {
        if (Byte != 0x0A && Byte != 0x0D) {
            Bytes += static_cast<char>(Byte);
        }
    }
    const Entries Decoded = DecodeWordList(Bytes);
    ASSERT_EQ(Decoded.size(), 1u);
    ASSERT_EQ(Decoded[0].size(), Bytes.size());
    EXPECT_EQ(Encode(Decoded[0]), Bytes) << "writing and reading must agree";
}

// The line rules in their plainest form: the text stops at the first NUL; CR LF, CR and LF
// end a line; a line end at the very end adds no entry.
Entries SplitByTheRules(std::u16string Text) {
    Text = Text.substr(0, Text.find(u'\0'));
    Entries Lines;
    std::u16string Line;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == u'\r' || Text[I] == u'\n') {
            Lines.push_back(std::exchange(Line, {}));
            if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') {
                ++I;
            }
        } else {
            Line += Text[I];
        }
    }
    if (!Line.empty()) {
        Lines.push_back(Line);
    }
    return Lines;
}

// Texts of every length up to a few words, with line ends, NULs and other small controls at
// every position, so that each encoding's word-at-a-time scanning meets them on and off its
// word boundaries.
TEST(DecodeWordListTest, EveryEncodingFollowsTheLineRulesAtAnyPosition) {
    KVOTARIUM_SKIP_UNLESS_ANSI_1252()
    const std::u16string Alphabet = u"ab \u00e5\u20ac\t\r\n\r\n\u0000\u000b";
    std::uint32_t Seed = 12345;
    auto Next = [&Seed] { return (Seed = Seed * 1103515245u + 12345u) >> 16; };
    for (int Round = 0; Round < 4000; ++Round) {
        std::u16string Text;
        const std::size_t Length = Next() % 48;
        for (std::size_t I = 0; I < Length; ++I) {
            // Mostly letters, so that long runs without any line end occur too.
            Text += Next() % 4 == 0 ? Alphabet[Next() % Alphabet.size()]
                                    : static_cast<char16_t>(u'a' + Next() % 3);
        }
        const Entries Expected = SplitByTheRules(Text);
        std::string Utf16Le = "\xFF\xFE";
        std::string Utf16Be = "\xFE\xFF";
        for (char16_t Unit : Text) {
            Utf16Le += {static_cast<char>(Unit & 0xFF), static_cast<char>(Unit >> 8)};
            Utf16Be += {static_cast<char>(Unit >> 8), static_cast<char>(Unit & 0xFF)};
        }
        const std::string Utf8 = "\xEF\xBB\xBF" + kvotarium_detail::Utf16ToUtf8(Text);
        SCOPED_TRACE("round " + std::to_string(Round) + ": " + kvotarium_detail::Utf16ToUtf8(Text));
        ASSERT_EQ(DecodeWordList(Encode(Text)), Expected);
        ASSERT_EQ(DecodeWordList(Utf8), Expected);
        ASSERT_EQ(DecodeWordList(Utf16Le), Expected);
        ASSERT_EQ(DecodeWordList(Utf16Be), Expected);
    }
}

// The bytes of each file that we create, and what reading them back gives.
TEST(CreatedFileBytes, AreTheDefaultEntryInWindows1252ThenCrLf) {
    KVOTARIUM_SKIP_UNLESS_ANSI_1252()
    const std::string Expected[WordListCount] = {
        B({0x31, 0x0D, 0x0A}),
        "kvinner\r\n",
        "klarer \xE5 \xE5pne \xE9n pakke i l\xF8pet av\r\n",
        B({0xE5, 0x72, 0x0D, 0x0A}),
    };
    const std::size_t Sizes[WordListCount] = {3, 9, 35, 4};
    for (const WordListInfo& Info : WordListTable) {
        const auto Index = static_cast<std::size_t>(Info.Kind);
        SCOPED_TRACE(std::string(Info.FileName));
        const std::string Bytes = Encode(Info.DefaultEntry) + "\r\n";
        EXPECT_EQ(Bytes, Expected[Index]);
        EXPECT_EQ(Bytes.size(), Sizes[Index]);
        EXPECT_EQ(DecodeWordList(Bytes), Entries{std::u16string(Info.DefaultEntry)});
    }
    EXPECT_EQ(WordListTable[2].DefaultEntry.size(), 33u);
}

#ifndef _WIN32
// Windows' own conversion has best-fit characters instead (files_win32_test.cpp).
TEST(EncodeWindows1252Test, CharactersTheCodePageLacksBecomeQuestionMarks) {
    EXPECT_EQ(EncodeWindows1252(u"\u20ac\u0081\u0178\u0101\U0001F600x"),
              B({0x80, 0x81, 0x9F, 0x3F, 0x3F, 0x78}));
}

#endif

} // namespace
