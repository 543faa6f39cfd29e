// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-16 and UTF-8 facts the whole program shares: a message's bytes read leniently, and the
// surrogate pairs.

#include "core/unicode.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace kvotarium::unicode;

TEST(DecodeUtf8Leniently, KeepsEveryValidSequenceAndMarksEachBadByte) {
    struct Row {
        std::string Bytes;
        std::u16string Text;
    };
    // bytes                               text
    const Row Rows[] = {
        {"", u""},
        {"/home/u/mengde.txt", u"/home/u/mengde.txt"},
        {"\xC3\xA5r", u"år"},                // two bytes
        {"\xE2\x82\xAC", u"€"},              // three bytes
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // four bytes: a surrogate pair
        {"a\xFF"
         "b",
         u"a\uFFFDb"},                                     // never a UTF-8 byte
        {"\x80x", u"\uFFFDx"},                             // a stray continuation byte
        {"\xC3", u"\uFFFD"},                               // cut short at the end
        {"\xE2\x82x", u"\uFFFD\uFFFDx"},                   // cut short inside: one mark per byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // an overlong "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
    };
    for (const Row& R : Rows) {
        EXPECT_EQ(DecodeUtf8Leniently(R.Bytes), R.Text) << testing::PrintToString(R.Bytes);
    }
}

TEST(Surrogates, PairsAreFoundOnlyInTheirOrder) {
    const std::u16string Text = u"a\U0001F600\xDC00\xD800";
    EXPECT_FALSE(IsPairAt(Text, 0));
    EXPECT_TRUE(IsPairAt(Text, 1));
    EXPECT_FALSE(IsPairAt(Text, 2)) << "a low surrogate begins no pair";
    EXPECT_FALSE(IsPairAt(Text, 3)) << "a low then a high surrogate are no pair";
    EXPECT_FALSE(IsPairAt(Text, 4)) << "a high surrogate at the end";
    EXPECT_EQ(CodePointOfPair(Text[1], Text[2]), U'\U0001F600');
    EXPECT_TRUE(IsSurrogate(0xD800) && IsSurrogate(0xDFFF));
    EXPECT_FALSE(IsSurrogate(0xD7FF) || IsSurrogate(0xE000));
}

} // namespace
