// SPDX-License-Identifier: GPL-3.0-or-later
// The list set: its bytes and their faults, its files in a folder, a list's text for the
// dialog and the file of a typed text; in the browser build also the exports to the page,
// called as the page calls them.

#include "list_outcome.h"
#include "wordlists/list_set.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include "wordlists/list_set_web.h"
#endif

namespace {

using namespace kvotarium::wordlists;
using namespace kvotarium_test;

namespace fs = std::filesystem;

// Spelling bytes as a list of numbers keeps NUL bytes in the count, where a plain string literal
// would end at the first one, and keeps a letter after an escape such as \xFF from being read as
// another hex digit.
std::string B(std::initializer_list<int> Bytes) {
    std::string Out;
    for (int Byte : Bytes) {
        Out += static_cast<char>(Byte);
    }
    return Out;
}

// 256 bytes in rising order. The first is NUL, which later tests rely on: a list file with this
// content reads as an empty list, because a NUL ends the text.
std::string AllByteValues() {
    std::string Bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int Byte = 0; Byte < 256; ++Byte) {
        Bytes += static_cast<char>(Byte);
    }
    return Bytes;
}

// The set as the tests write it down: each file's bytes in hex, "-" for a file not held.
std::string ShowSet(const TListSet& Set) {
    std::string Text;
    for (const std::optional<std::string>& File : Set.Files) {
        Text += Text.empty() ? "" : " ";
        // A file not held and a held file of no bytes must look different, "-" against "[]", since
        // the set treats them differently: one gets no record, the other a record of length 0.
        if (!File) {
            Text += "-";
            continue;
        }
        Text += "[";
        for (const char C : *File) {
            static constexpr char Hex[] = "0123456789ABCDEF";
            // The cast comes before the shift because char may be signed, and a byte above 0x7F
            // would then give a negative index. 0xE5 gives Hex[14] and Hex[5], "E5". The mask in
            // the second index clears the sign bits by itself.
            Text += {Hex[static_cast<unsigned char>(C) >> 4], Hex[C & 0x0F]};
        }
        Text += "]";
    }
    return Text;
}

// The fault's number is the index into Names, so the names must stand in the order of the
// enumerators. Comparing names instead of raw values makes a failed test print which fault came.
std::string ShowFault(TListSetFault Fault) {
    static constexpr const char* Names[] = {"None",      "Empty",       "UnknownVersion",
                                            "CutShort",  "UnknownList", "OutOfOrder",
                                            "BadLength", "TooLarge"};
    const auto Index = static_cast<std::size_t>(Fault);
    // A number past the last name is shown as a number instead of reading outside the table. A
    // negative value lands here too, as it becomes a large index.
    return Index < std::size(Names) ? Names[Index] : "fault " + std::to_string(Index);
}

// A set that no row decodes to, every file held, to see that a fault leaves the caller's set
// alone.
TListSet Sentinel() {
    return {{"sentinel 0", "sentinel 1", "sentinel 2", "sentinel 3"}};
}

// --- Decoding: every fault, and where each rule's boundary lies --------------------------------

struct DecodeRow {
    // Becomes part of the test's name through the lambda that ends the row table, so it must be
    // unique there and hold only letters, digits and underscores.
    const char* Name;
    // The version byte 0x01, then for each list held its number, its length and its bytes. A
    // length is written in groups of seven bits, lowest first, with 0x80 set on each byte but the
    // last: 0x80 0x01 is 128.
    std::string Bytes;
    // Where several rules are broken, the fault found first. A length one over the limit with no
    // bytes after it is BadLength, not CutShort, so the limit is tested before the bytes that
    // remain.
    TListSetFault Fault;
};

class DecodeListSetTest : public testing::TestWithParam<DecodeRow> {};

// Decoding starts from a filled set, so a decoder that stored records before it had checked the
// last one would be seen in the faulty rows. CheckListSet has to name the same fault for the same
// bytes.
TEST_P(DecodeListSetTest, GivesTheFirstFaultAndTouchesTheSetOnlyWhenGood) {
    TListSet Set = Sentinel();
    EXPECT_EQ(ShowFault(DecodeListSet(GetParam().Bytes, Set)), ShowFault(GetParam().Fault));
    EXPECT_EQ(ShowFault(CheckListSet(GetParam().Bytes)), ShowFault(GetParam().Fault));
    if (GetParam().Fault != TListSetFault::None) {
        EXPECT_EQ(ShowSet(Set), ShowSet(Sentinel()));
    } else {
        // Encoding the decoded set again must give the very bytes of the row. This holds because
        // longer spellings of a length, such as 0x80 0x00 for zero, are refused with BadLength.
        EXPECT_EQ(EncodeListSet(Set), GetParam().Bytes) << "a good set has one encoding only";
    }
}

using Fault = TListSetFault;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bytes, DecodeListSetTest, testing::Values(
    //        name                                 set bytes                                     fault
    // Good sets:
    DecodeRow{"VersionAloneHoldsNoList",           B({0x01}),                                    Fault::None},
    DecodeRow{"EmptyFileInOneRecord",              B({0x01, 0x02, 0x00}),                        Fault::None},
    DecodeRow{"TwoListsWithAGap",                  B({0x01, 0x00, 0x03, 0x31, 0x0D, 0x0A, 0x03, 0x00}), Fault::None},
    DecodeRow{"AllFourInOrder",                    B({0x01, 0x00, 0x01, 0x61, 0x01, 0x00, 0x02, 0x01, 0x00, 0x03, 0x02, 0xFF, 0xFE}), Fault::None},
    DecodeRow{"LengthOfTwoBytes",                  B({0x01, 0x00, 0x80, 0x01}) + std::string(128, 'x'), Fault::None},
    // Empty and the version:
    DecodeRow{"NoBytesAtAll",                      "",                                           Fault::Empty},
    DecodeRow{"VersionZero",                       B({0x00, 0x00, 0x00}),                        Fault::UnknownVersion},
    DecodeRow{"VersionTwo",                        B({0x02}),                                    Fault::UnknownVersion},
    DecodeRow{"VersionFF",                         B({0xFF, 0x00, 0x00}),                        Fault::UnknownVersion},
    // Cut short:
    DecodeRow{"KindWithoutLength",                 B({0x01, 0x00}),                              Fault::CutShort},
    DecodeRow{"LengthCutInItsMiddle",              B({0x01, 0x00, 0x80}),                        Fault::CutShort},
    DecodeRow{"FewerBytesThanTheLength",           B({0x01, 0x00, 0x03, 0x61, 0x62}),            Fault::CutShort},
    DecodeRow{"SecondRecordCut",                   B({0x01, 0x00, 0x01, 0x61, 0x02}),            Fault::CutShort},
    DecodeRow{"LengthAtTheLimitThenNoBytes",       B({0x01, 0x00, 0x80, 0x80, 0x80, 0x08}),      Fault::CutShort},
    // Kinds:
    DecodeRow{"KindFour",                          B({0x01, 0x04, 0x00}),                        Fault::UnknownList},
    DecodeRow{"KindFF",                            B({0x01, 0xFF, 0x00}),                        Fault::UnknownList},
    DecodeRow{"UnknownKindAfterTidsenhet",         B({0x01, 0x03, 0x00, 0x04, 0x00}),            Fault::UnknownList},
    DecodeRow{"SameListTwice",                     B({0x01, 0x01, 0x00, 0x01, 0x00}),            Fault::OutOfOrder},
    DecodeRow{"ListsOutOfOrder",                   B({0x01, 0x02, 0x00, 0x00, 0x00}),            Fault::OutOfOrder},
    DecodeRow{"ByteAfterTidsenhet",                B({0x01, 0x03, 0x01, 0x61, 0x00}),            Fault::OutOfOrder},
    DecodeRow{"ByteAfterTheLastRecordNotAbove",    B({0x01, 0x01, 0x00, 0x01}),                  Fault::OutOfOrder},
    DecodeRow{"KindCheckedBeforeItsLength",        B({0x01, 0x01, 0x00, 0x00, 0x80}),            Fault::OutOfOrder},
    // Lengths:
    DecodeRow{"ZeroInTwoBytes",                    B({0x01, 0x00, 0x80, 0x00}),                  Fault::BadLength},
    DecodeRow{"OneInTwoBytes",                     B({0x01, 0x00, 0x81, 0x00, 0x61}),            Fault::BadLength},
    DecodeRow{"FiveLengthBytes",                   B({0x01, 0x00, 0x80, 0x80, 0x80, 0x80, 0x00}), Fault::BadLength},
    DecodeRow{"FourContinuingBytesAtTheEnd",       B({0x01, 0x00, 0x80, 0x80, 0x80, 0x80}),      Fault::BadLength},
    DecodeRow{"OneOverTheLimit",                   B({0x01, 0x00, 0x81, 0x80, 0x80, 0x08}),      Fault::BadLength},
    DecodeRow{"LargestFourByteLength",             B({0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F}),      Fault::BadLength}
), [](const testing::TestParamInfo<DecodeRow>& Row) { return std::string(Row.param.Name); });
// clang-format on

// --- Encoding and round trips ------------------------------------------------------------------

TEST(ListSetTest, EncodesTheDocumentedExample) {
    // Starts with no list held. The two that stay unset get no record at all, while tidsenhet,
    // held but empty, does.
    TListSet Set;
    Set.Files[static_cast<std::size_t>(WordListKind::mengde)] = "1\r\n";
    Set.Files[static_cast<std::size_t>(WordListKind::tidsenhet)] = "";
    // 01 is the version; 00 03 31 0D 0A is mengde with its three bytes; 03 00 is tidsenhet with
    // length 0.
    EXPECT_EQ(EncodeListSet(Set), B({0x01, 0x00, 0x03, 0x31, 0x0D, 0x0A, 0x03, 0x00}));
}

// The sizes lie on both sides of the points where a length needs one byte more: 127 is the most
// that seven bits hold, 16383 the most for fourteen, and 2097152 is 2 to the 21st, the first to
// need four bytes.
TEST(ListSetTest, LengthsInTheirShortestForm) {
    // bytes of the file     the record's length bytes
    const struct {
        std::size_t Size;
        std::string Length;
    } Rows[] = {
        {0, B({0x00})},
        {127, B({0x7F})},
        {128, B({0x80, 0x01})},
        {16383, B({0xFF, 0x7F})},
        {16384, B({0x80, 0x80, 0x01})},
        {2097152, B({0x80, 0x80, 0x80, 0x01})},
    };
    for (const auto& Row : Rows) {
        TListSet Set;
        // Index 2 is also the list's number in its record, hence the 0x02 after the version byte
        // below.
        Set.Files[2] = std::string(Row.Size, 'x');
        const std::string Bytes = EncodeListSet(Set);
        EXPECT_EQ(Bytes.substr(0, 2 + Row.Length.size()), B({0x01, 0x02}) + Row.Length)
            << Row.Size << " bytes";
        // The 2 counts the version byte and the list's number. A file of 128 bytes gives 2 + 2 +
        // 128 = 132, so nothing may follow the file's own bytes.
        EXPECT_EQ(Bytes.size(), 2 + Row.Length.size() + Row.Size);
        TListSet Decoded;
        ASSERT_EQ(ShowFault(DecodeListSet(Bytes, Decoded)), "None") << Row.Size << " bytes";
        // Compared as a truth value so that a failure prints the size alone and not up to 2 MiB of
        // file content.
        EXPECT_TRUE(Decoded == Set) << Row.Size << " bytes";
    }
}

// The set carries files as bytes, whatever their encoding: nothing may be decoded, trimmed or
// given a line end on the way through.
TEST(ListSetTest, AnyFilesComeBackByteForByte) {
    // The UTF-16 mark, then two letters and CR LF. Every second byte after the mark is NUL, so the
    // file is lost in part if its bytes are handled as a C string.
    const std::string Utf16 = B({0xFF, 0xFE, 0xE5, 0x00, 0x72, 0x00, 0x0D, 0x00, 0x0A, 0x00});
    const std::string Windows1252 = "\xE5r\r\nm\xE5ned\r\n\x80";
    // Within this test the name hides the Utf8 helper from list_outcome.h, so results are shown
    // with ShowSet.
    const std::string Utf8 = "\xEF\xBB\xBF\xC3\xA5r\n";
    // Stands for a list that is not held, as against "", which is a held file without bytes.
    const std::optional<std::string> Absent;
    //  mengde           enhet         gjerning          tidsenhet
    const TListSet Sets[] = {
        {},
        {{"", "", "", ""}},
        {{AllByteValues(), Windows1252, Utf16, Utf8}},
        {{Absent, Utf16, Absent, AllByteValues()}},
        {{Windows1252, Absent, "", Absent}},
        {{Absent, Absent, Absent, std::string(300, '\0')}},
    };
    for (const TListSet& Set : Sets) {
        TListSet Decoded;
        const std::string Bytes = EncodeListSet(Set);
        ASSERT_EQ(ShowFault(DecodeListSet(Bytes, Decoded)), "None") << ShowSet(Set);
        // Shown as hex, with absent and empty files kept apart. The row of 300 NUL bytes also
        // takes a length of two bytes, 0xAC 0x02, as 300 is 2 * 128 + 44.
        EXPECT_EQ(ShowSet(Decoded), ShowSet(Set));
    }
}

TEST(ListSetTest, FileLimitAndTheLargestSet) {
    EXPECT_EQ(ShowFault(ListFileFault(ListSetMaxFileBytes)), "None");
    EXPECT_EQ(ShowFault(ListFileFault(ListSetMaxFileBytes + 1)), "TooLarge");
    // The low 32 bits of this size are all zero, so a count cut to 32 bits would pass as an empty
    // file.
    EXPECT_EQ(ShowFault(ListFileFault(std::uint64_t{1} << 40)), "TooLarge")
        << "beyond 32 bits, where the browser's size_t ends";

    // Four files at the limit: the largest set there is.
    TListSet Largest;
    for (std::optional<std::string>& File : Largest.Files) {
        File = std::string(ListSetMaxFileBytes, '\xE5');
    }
    const std::string Bytes = EncodeListSet(Largest);
    // One version byte, then four records of 1 + 4 + 16777216 bytes: 67108885 in all.
    EXPECT_EQ(Bytes.size(), ListSetMaxBytes);
    // The limit itself as a length: three empty groups, then 8 shifted by 21 bits, which is
    // 16777216.
    EXPECT_EQ(Bytes.substr(0, 6), B({0x01, 0x00, 0x80, 0x80, 0x80, 0x08}));
    TListSet Decoded;
    ASSERT_EQ(ShowFault(DecodeListSet(Bytes, Decoded)), "None");
    EXPECT_TRUE(Decoded == Largest);

    // One byte more in one file, and there is no set: never a file cut to fit.
    Largest.Files[3]->push_back('x');
    // The empty string can stand for failure because a good set has at least its version byte.
    EXPECT_EQ(EncodeListSet(Largest), "");
    // A caller that passes the failed result on without looking at it is still stopped, with the
    // fault Empty.
    EXPECT_EQ(ShowFault(CheckListSet(EncodeListSet(Largest))), "Empty");
}

// The loop takes TooLarge as the last enumerator. A fault added after it is not covered until this
// bound and the names in ShowFault are extended.
TEST(ListSetTest, EveryFaultHasItsOwnNorwegianSentence) {
    std::set<std::u16string_view> Seen;
    for (int Value = 0; Value <= static_cast<int>(TListSetFault::TooLarge); ++Value) {
        const std::u16string_view Text = ListSetFaultText(static_cast<TListSetFault>(Value));
        EXPECT_FALSE(Text.empty()) << ShowFault(static_cast<TListSetFault>(Value));
        EXPECT_EQ(Text.back(), u'.') << ShowFault(static_cast<TListSetFault>(Value));
        // insert reports false when the same text is already there, which is how two faults
        // sharing a sentence are found. Seen keeps views, so the texts must outlive the call that
        // returned them.
        EXPECT_TRUE(Seen.insert(Text).second) << ShowFault(static_cast<TListSetFault>(Value));
    }
    // The limit is written out in the sentence, so a change of ListSetMaxFileBytes calls for a
    // change of the text as well.
    EXPECT_EQ(Utf8(ListSetFaultText(TListSetFault::TooLarge)),
              "Ordlisten er for stor: en ordliste kan v\u00e6re p\u00e5 h\u00f8yst 16 MiB.")
        << "the limit as the text names it";
    // The values just outside the range, 8 after TooLarge and -1 before None, give an empty text,
    // which the loop above has ruled out for the real faults.
    EXPECT_TRUE(ListSetFaultText(static_cast<TListSetFault>(8)).empty());
    EXPECT_TRUE(ListSetFaultText(static_cast<TListSetFault>(-1)).empty());
}

// --- A list's text and the file of a typed text --------------------------------------------------

struct TextRow {
    const char* Name;
    // The file as it lies on disk, in whichever encoding its mark tells.
    std::string File;
    // The entries joined by LF, whatever line ends the file had.
    std::u16string Text;
};

class ListTextTest : public testing::TestWithParam<TextRow> {};

// An LF stands between entries, and one more follows an empty last entry. The entries "a" and ""
// give "a\n\n"; as "a\n" they would be typed back as the single entry "a", because a last line end
// adds no line.
TEST_P(ListTextTest, EntriesOneALineAndALastEmptyOneKept) {
    EXPECT_EQ(Utf8(ListText(GetParam().File)), Utf8(GetParam().Text));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, ListTextTest, testing::Values(
    //       name                        file bytes                                   text
    TextRow{"EmptyFile",                 "",                                          u""},
    TextRow{"LastLineEndAddsNothing",    "a\r\nb\r\n",                                u"a\nb"},
    TextRow{"EveryLineEndBecomesLf",     "a\rb\nc\r\nd",                              u"a\nb\nc\nd"},
    TextRow{"EmptyEntryInTheMiddle",     "a\r\n\r\nb",                                u"a\n\nb"},
    TextRow{"EmptyLastEntryKeepsItsLf",  "a\r\n\r\n",                                 u"a\n\n"},
    TextRow{"OnlyAnEmptyEntry",          "\r\n",                                      u"\n"},
    TextRow{"Utf8AfterItsMark",          "\xEF\xBB\xBF\xC3\xA5r\r\nm\xC3\xA5ned",     u"\u00e5r\nm\u00e5ned"},
    TextRow{"Utf16Le",                   B({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE, 0x0A, 0x00, 0x62, 0x00}), u"\U0001F600\nb"},
    TextRow{"InvalidUtf8IsNoText",       "\xEF\xBB\xBF" "a\r\n\xC3",                  u""},
    TextRow{"TextEndsAtTheNul",          B({0x61, 0x0A, 0x62, 0x00, 0x0A, 0x63}),     u"a\nb"}
), [](const testing::TestParamInfo<TextRow>& Row) { return std::string(Row.param.Name); });
// clang-format on

struct TypedRow {
    const char* Name;
    std::u16string Text;
    // Without the UTF-8 mark, which the test puts in front of each row's bytes.
    std::string File;
    // What DecodeWordList makes of the written file. It differs from the typed text where a
    // character could not be kept and U+FFFD took its place.
    std::vector<std::u16string> Entries;
};

class ListFileBytesOfTextTest : public testing::TestWithParam<TypedRow> {};

// A NUL is replaced by U+FFFD because it would otherwise end the list when the file is read. A
// surrogate without its partner is replaced too: DC00 followed by D800 is the wrong order for a
// pair, so it becomes two replacement characters.
TEST_P(ListFileBytesOfTextTest, Utf8WithItsMarkAndCrLfAfterEveryLine) {
    const std::string File = ListFileBytesOfText(GetParam().Text);
    EXPECT_EQ(File, "\xEF\xBB\xBF" + GetParam().File);
    EXPECT_EQ(Show(DecodeWordList(File)), Show(GetParam().Entries));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, ListFileBytesOfTextTest, testing::Values(
    //        name                          typed text                  file bytes after the mark            entries read back
    TypedRow{"EmptyTextIsAnEmptyList",      u"",                        "",                                  {}},
    TypedRow{"OneLineGetsItsLineEnd",       u"a",                       "a\r\n",                             {u"a"}},
    TypedRow{"LastLineEndAddsNoLine",       u"a\n",                     "a\r\n",                             {u"a"}},
    TypedRow{"EveryLineEndBecomesCrLf",     u"a\rb\nc\r\nd",            "a\r\nb\r\nc\r\nd\r\n",              {u"a", u"b", u"c", u"d"}},
    TypedRow{"LfCrIsTwoLineEnds",           u"a\n\rb",                  "a\r\n\r\nb\r\n",                    {u"a", u"", u"b"}},
    TypedRow{"EmptyLastLineSurvives",       u"a\n\n",                   "a\r\n\r\n",                         {u"a", u""}},
    TypedRow{"OnlyALineEnd",                u"\n",                      "\r\n",                              {u""}},
    TypedRow{"NorwegianAndBeyondThePlane",  u"\u00e6\u00f8\u00e5 \u20ac\U0001F600", "\xC3\xA6\xC3\xB8\xC3\xA5 \xE2\x82\xAC\xF0\x9F\x98\x80\r\n", {u"\u00e6\u00f8\u00e5 \u20ac\U0001F600"}},
    TypedRow{"MarkAsFirstCharacterKept",    u"\uFEFFa",                 "\xEF\xBB\xBF" "a\r\n",              {u"\uFEFFa"}},
    TypedRow{"NulWouldEndTheText",          std::u16string(u"a\0b", 3), "a\xEF\xBF\xBD" "b\r\n",             {u"a\uFFFDb"}},
    TypedRow{"LoneSurrogates",              u"\xD800" u"a\xDC00\xD800", "\xEF\xBF\xBD" "a\xEF\xBF\xBD\xEF\xBF\xBD\r\n", {u"\uFFFDa\uFFFD\uFFFD"}}
), [](const testing::TestParamInfo<TypedRow>& Row) { return std::string(Row.param.Name); });
// clang-format on

// Lists of every shape of a few entries, empty ones first, in the middle and last included, in a
// UTF-16 file of their own: shown as text and typed back, they read as the same entries.
TEST(ListTextTest, TextAndTypedFileGiveBackTheSameEntries) {
    // Spaces and a tab are there to catch trimming, and U+1F600 takes two UTF-16 units. CR, LF and
    // NUL are left out since they would split an entry or end the text, and the entries could not
    // come back as they were.
    const std::u16string Pieces[] = {u"", u"a", u"\u00e5r", u" b ", u"\U0001F600", u"\t"};
    // A fixed seed gives the same lists in each run, so a round that fails can be repeated.
    std::uint32_t Seed = 2024;
    // A linear congruential generator whose product wraps at 32 bits. The upper half is used
    // because the low bits of such a generator repeat after few steps.
    auto Next = [&Seed] { return (Seed = Seed * 1103515245u + 12345u) >> 16; };
    for (int Round = 0; Round < 2000; ++Round) {
        std::vector<std::u16string> Entries(Next() % 6);
        for (std::u16string& Entry : Entries) {
            // From no pieces to two for an entry, so empty entries come often, in whatever place
            // they fall.
            for (std::uint32_t Count = Next() % 3; Count > 0; --Count) {
                Entry += Pieces[Next() % std::size(Pieces)];
            }
        }
        std::string Utf16 = "\xFF\xFE";
        for (const std::u16string& Entry : Entries) {
            // The last entry gets its CR LF as well; without it an empty last entry would leave no
            // trace in the file.
            for (const char16_t Unit : Entry + u"\r\n") {
                // The low byte goes first, as the mark FF FE promises: U+00E5 becomes E5 00.
                Utf16 += {static_cast<char>(Unit & 0xFF), static_cast<char>(Unit >> 8)};
            }
        }
        // Checked before the round trip, so that a mistake in building the file is not taken for
        // one in ListText or ListFileBytesOfText.
        ASSERT_EQ(Show(DecodeWordList(Utf16)), Show(Entries)) << "the test's own file";
        const std::u16string Text = ListText(Utf16);
        ASSERT_EQ(Show(DecodeWordList(ListFileBytesOfText(Text))), Show(Entries))
            << "round " << Round << ", text \"" << Utf8(Text) << "\"";
    }
}

// --- The set's files in a folder -----------------------------------------------------------------

#ifndef _WIN32
// Each test in a fresh temporary working directory.
class ListSetFolder : public testing::Test {
protected:
    // The list files are opened by bare name, so the working directory decides where they land.
    // The earlier directory is noted before the change, for TearDown to go back to.
    void SetUp() override {
        std::string Template = (fs::temp_directory_path() / "kvotarium-listset-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X characters in place, which is why Template
        // is a string that can be changed.
        ASSERT_NE(::mkdtemp(Template.data()), nullptr) << std::strerror(errno);
        // An absolute path with links resolved, so that TearDown can remove the folder from
        // another working directory.
        Dir = fs::canonical(Template);
        Previous = fs::current_path();
        fs::current_path(Dir);
    }

    void TearDown() override {
        // The folder is left before it is removed; otherwise the next test would start in a
        // working directory that no longer exists.
        fs::current_path(Previous);
        std::error_code Ignored;
        // With an error code the call does not throw on a file system error, so a folder that
        // cannot be removed does not fail the test.
        fs::remove_all(Dir, Ignored);
    }

    static void Write(const std::string& Name, const std::string& Bytes) {
        // The unnamed stream is closed at the end of this statement, so the next line finds the
        // whole file on disk.
        std::ofstream(Name, std::ios::binary) << Bytes;
    }

    // A missing file reads as "", the same as an empty one. Tests that care about the difference
    // use Listing or fs::exists.
    static std::string Read(const std::string& Name) {
        std::ifstream File(Name, std::ios::binary);
        return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
    }

    // The folder's entries, "name" for a file, "name/" for a directory, "name@" for a link.
    static std::string Listing() {
        // A directory is iterated in no fixed order; the sorted set makes the listing comparable.
        std::set<std::string> Names;
        for (const fs::directory_entry& Entry : fs::directory_iterator(".")) {
            const std::string Name = Entry.path().filename().string();
            // The link test comes first because is_directory follows links, and a link to a
            // directory would otherwise be shown as a directory.
            Names.insert(Name + (Entry.is_symlink() ? "@" : Entry.is_directory() ? "/" : ""));
        }
        std::string Text;
        for (const std::string& Name : Names) {
            Text += (Text.empty() ? "" : " ") + Name;
        }
        return Text;
    }

    fs::path Dir;
    fs::path Previous;
};

// All four files exist beforehand with other content. The set lacks gjerning, index 2, so that
// file must go, while enhet is held with no bytes and must stay as an empty file with nothing of
// "old" left.
TEST_F(ListSetFolder, HeldFilesAreWrittenExactlyAndTheOthersRemoved) {
    for (const WordListInfo& Info : WordListTable) {
        Write(std::string(Info.FileName), "old\r\n");
    }
    TListSet Set;
    Set.Files[0] = AllByteValues();
    Set.Files[1] = "";
    Set.Files[3] = B({0xFF, 0xFE, 0xE5, 0x00, 0x72, 0x00});
    WriteListSet(Set);

    EXPECT_EQ(Listing(), "enhet.txt mengde.txt tidsenhet.txt");
    EXPECT_EQ(Read("mengde.txt"), AllByteValues());
    EXPECT_EQ(Read("enhet.txt"), "");
    EXPECT_EQ(Read("tidsenhet.txt"), *Set.Files[3]);
    // The program's start then reads them (mengde.txt's first byte, NUL, ends its text) and
    // creates the missing one with its default entry.
    EXPECT_EQ(LoadOutcome(),
              "ok: [] [] [klarer \u00e5 \u00e5pne \u00e9n pakke i l\u00f8pet av] [\u00e5r]");
}

TEST_F(ListSetFolder, AnEmptySetRemovesEveryListAndStartsAsTheFirstTime) {
    for (const WordListInfo& Info : WordListTable) {
        Write(std::string(Info.FileName), "old\r\n");
    }
    // A file that is no list shows that only the lists' own names are removed from the folder.
    Write("other.txt", "kept");
    WriteListSet(TListSet{});
    EXPECT_EQ(Listing(), "other.txt");
    EXPECT_EQ(LoadOutcome(), "ok: " + DefaultLists);
}

// Three cases: mengde is held and its link has a target, enhet is not held, and gjerning is held
// with a link to nothing. Writing through the last would create elsewhere/missing.txt.
TEST_F(ListSetFolder, LinksAreReplacedNeverWrittenThroughOrFollowed) {
    fs::create_directory("elsewhere");
    Write("elsewhere/target.txt", "target");
    fs::create_symlink("elsewhere/target.txt", "mengde.txt");
    fs::create_symlink("elsewhere/target.txt", "enhet.txt");
    fs::create_symlink("elsewhere/missing.txt", "gjerning.txt");
    TListSet Set;
    Set.Files[0] = "1\r\n";
    Set.Files[2] = "gj\r\n";
    WriteListSet(Set);

    // A link would be listed with "@", so the bare names show that ordinary files have taken the
    // links' places.
    EXPECT_EQ(Listing(), "elsewhere/ gjerning.txt mengde.txt") << "enhet.txt's link removed";
    EXPECT_EQ(Read("mengde.txt"), "1\r\n");
    EXPECT_EQ(Read("gjerning.txt"), "gj\r\n");
    EXPECT_EQ(Read("elsewhere/target.txt"), "target");
    EXPECT_FALSE(fs::exists("elsewhere/missing.txt"));
}

TEST_F(ListSetFolder, DirectoryInAListsPlace) {
    fs::create_directory("enhet.txt");
    fs::create_directory("tidsenhet.txt");
    TListSet Set;
    Set.Files[0] = "1\r\n";
    EXPECT_EQ(Outcome([&Set] {
                  WriteListSet(Set);
                  return std::string();
              }),
              "ok: ")
        << "a directory in a missing list's place is left for the program's start";

    // Now a held list meets the directory. Lists are written in index order, so mengde comes
    // before the failure and gjerning after it.
    Set.Files[1] = "kvinner\r\n";
    Set.Files[2] = "g\r\n";
    EXPECT_EQ(Outcome([&Set] {
                  WriteListSet(Set);
                  return std::string();
              }),
              "EInOutError(" + std::to_string(EISDIR) + "): File access denied");
    EXPECT_EQ(Read("mengde.txt"), "1\r\n") << "written before the failure, and left";
    EXPECT_FALSE(fs::exists("gjerning.txt")) << "the first failure ends it";
}
#endif

// --- The exports to the page (browser build) -----------------------------------------------------

#ifdef __EMSCRIPTEN__
const auto* Bytes(const std::string& Text) {
    // The exports take unsigned bytes. The pointer is good only while Text lives and is not
    // changed.
    return reinterpret_cast<const unsigned char*>(Text.data());
}

// The page's two calls: the length with no room, then the whole result.
template <typename Unit, typename Call> std::basic_string<Unit> Fetch(Call Export) {
    // A null buffer with capacity 0 asks for the length alone.
    const int Length = Export(static_cast<Unit*>(nullptr), 0);
    EXPECT_GE(Length, 0);
    // EXPECT_GE does not stop the function, and a negative result turned into a size would ask for
    // an enormous string; the lower bound of 0 prevents that.
    std::basic_string<Unit> Result(static_cast<std::size_t>(std::max(Length, 0)), Unit{});
    EXPECT_EQ(Export(Result.data(), Length), Length);
    return Result;
}

TEST_F(ListSetFolder, PageEncodesChecksAndInstallsASet) {
    const std::string Mengde = "1\r\n2\r\n";
    const std::string Tidsenhet = "\xEF\xBB\xBF\xC3\xA5r";
    const std::string Set = Fetch<char>([&](char* Buffer, int Capacity) {
        // Each list is passed as pointer, byte count and a flag for present. Enhet has flag 0 and
        // gets no record; gjerning has flag 1 with no bytes, which is an empty file and gives the
        // record 02 00.
        return kv_list_set_encode(Bytes(Mengde), 6, 1, nullptr, 0, 0, nullptr, 0, 1,
                                  Bytes(Tidsenhet), 6, 1, reinterpret_cast<unsigned char*>(Buffer),
                                  Capacity);
    });
    EXPECT_EQ(Set, B({0x01, 0x00, 0x06}) + Mengde + B({0x02, 0x00, 0x03, 0x06}) + Tidsenhet);

    EXPECT_EQ(kv_list_set_check(Bytes(Set), static_cast<int>(Set.size())),
              static_cast<int>(TListSetFault::None));
    // One byte short, the last record promises six bytes and has five.
    EXPECT_EQ(kv_list_set_check(Bytes(Set), static_cast<int>(Set.size()) - 1),
              static_cast<int>(TListSetFault::CutShort));
    EXPECT_EQ(kv_list_set_check(nullptr, 0), static_cast<int>(TListSetFault::Empty));
    // A null pointer with a count, and below it a negative count, are taken as no bytes at all.
    EXPECT_EQ(kv_list_set_check(nullptr, 5), static_cast<int>(TListSetFault::Empty));
    EXPECT_EQ(kv_list_set_check(Bytes(Set), -1), static_cast<int>(TListSetFault::Empty));

    Write("enhet.txt", "old");
    // The record for mengde is whole even here, yet it is not written and the old enhet.txt is not
    // removed: the set is checked to its end before the folder is touched.
    EXPECT_EQ(kv_list_set_install(Bytes(Set), static_cast<int>(Set.size()) - 1),
              static_cast<int>(TListSetFault::CutShort));
    EXPECT_EQ(Listing(), "enhet.txt") << "a faulty set writes nothing";
    EXPECT_EQ(kv_list_set_install(Bytes(Set), static_cast<int>(Set.size())),
              static_cast<int>(TListSetFault::None));
    EXPECT_EQ(Listing(), "gjerning.txt mengde.txt tidsenhet.txt");
    EXPECT_EQ(Read("mengde.txt"), Mengde);
    EXPECT_EQ(Read("gjerning.txt"), "");
    EXPECT_EQ(Read("tidsenhet.txt"), Tidsenhet);

    fs::remove("mengde.txt");
    fs::create_directory("mengde.txt");
    // The bytes are good but the directory stands in a held list's place, so the answer is a code
    // for the writing, not a fault of the set.
    EXPECT_EQ(kv_list_set_install(Bytes(Set), static_cast<int>(Set.size())), ListSetNotWritten);
}

TEST(ListSetExports, FilesOverTheLimitAndArgumentsThatAreNoMemory) {
    const int TooLarge = static_cast<int>(TListSetFault::TooLarge);
    const int None = static_cast<int>(TListSetFault::None);
    EXPECT_EQ(kv_list_set_max_bytes(), static_cast<int>(ListSetMaxBytes));
    // The size is passed as a double, the page's own number type, so a large file's size arrives
    // without being cut to 32 bits.
    EXPECT_EQ(kv_list_file_fault(static_cast<double>(ListSetMaxFileBytes)), None);
    EXPECT_EQ(kv_list_file_fault(0), None);
    EXPECT_EQ(kv_list_file_fault(static_cast<double>(ListSetMaxFileBytes) + 1), TooLarge);
    EXPECT_EQ(kv_list_file_fault(5e9), TooLarge) << "beyond what an int or size_t here counts";
    EXPECT_EQ(kv_list_file_fault(-1), TooLarge);
    // Comparisons with NaN are false, so a plain "greater than the limit" would let it through; a
    // negative size would slip by in the same way.
    EXPECT_EQ(kv_list_file_fault(std::nan("")), TooLarge);

    const std::string Large(ListSetMaxFileBytes + 1, 'x');
    // Results above zero are lengths, so a fault comes back negated. It is reported already in the
    // call that asks for the length, with no buffer given.
    EXPECT_EQ(kv_list_set_encode(nullptr, 0, 0, Bytes(Large), static_cast<int>(Large.size()), 1,
                                 nullptr, 0, 0, nullptr, 0, 0, nullptr, 0),
              -TooLarge);
    EXPECT_EQ(
        kv_list_set_encode(nullptr, 0, 0, nullptr, 3, 1, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0),
        0)
        << "bytes not in memory: no set";
    // With the flag at 0 the count of -1 is ignored, and the result is the one version byte of a
    // set without lists.
    EXPECT_EQ(
        kv_list_set_encode(nullptr, -1, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr, 0),
        1)
        << "a file not present is not read";
}

TEST(ListSetExports, TextsInTwoCallsAndAsMuchAsFits) {
    for (int Value = 0; Value <= static_cast<int>(TListSetFault::TooLarge); ++Value) {
        const std::u16string Text = Fetch<char16_t>([Value](char16_t* Buffer, int Capacity) {
            return kv_list_fault_text(Value, Buffer, Capacity);
        });
        EXPECT_EQ(Text, ListSetFaultText(static_cast<TListSetFault>(Value)));
    }
    // Six units, of which the export is told of five. The last "#" must survive, which shows that
    // neither text nor a closing NUL goes past the capacity.
    char16_t Short[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
    // The full length is returned even when less was written, so the caller can tell that the text
    // was cut.
    EXPECT_EQ(kv_list_fault_text(0, Short, 5),
              static_cast<int>(ListSetFaultText(TListSetFault::None).size()));
    EXPECT_EQ(std::u16string(Short, 6), u"Ordli#");
    EXPECT_EQ(kv_list_fault_text(8, nullptr, 0), -1);
    EXPECT_EQ(kv_list_fault_text(-1, nullptr, 0), -1);
    EXPECT_EQ(kv_list_fault_text(0, nullptr, 4), -1) << "room that is no memory";

    // The file ends in an empty entry, the case where the text's closing LF counts; both exports
    // must give exactly what the functions behind them give.
    const std::string File = "a\r\n\xEF\xBF\xBD\r\n\r\n";
    const std::u16string Text = Fetch<char16_t>([&](char16_t* Buffer, int Capacity) {
        return kv_list_text(Bytes(File), static_cast<int>(File.size()), Buffer, Capacity);
    });
    EXPECT_EQ(Text, ListText(File));
    const std::string Typed = Fetch<char>([&](char* Buffer, int Capacity) {
        // The typed text is counted in UTF-16 units, not bytes, while the result is counted in
        // bytes.
        return kv_list_file_bytes_of_text(Text.data(), static_cast<int>(Text.size()),
                                          reinterpret_cast<unsigned char*>(Buffer), Capacity);
    });
    EXPECT_EQ(Typed, ListFileBytesOfText(Text));
    // A count without memory, and below it a negative count, give -1, which no length can be.
    EXPECT_EQ(kv_list_text(nullptr, 2, nullptr, 0), -1);
    EXPECT_EQ(kv_list_file_bytes_of_text(nullptr, -2, nullptr, 0), -1);
}
#endif

} // namespace
