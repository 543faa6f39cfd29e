// SPDX-License-Identifier: GPL-3.0-or-later
// Letter case, the default title, the decimal separator and what counts as typed text, without
// any toolkit.

#include "platform/components/combo_rules.h"
#include "platform/components/letter_case.h"
#include "platform/shell/decimal_symbol.h"
#include "platform/shell/title.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

TEST(LetterCase, FoldsAndLowerCasesBeyondAscii) {
    struct Row {
        char16_t Unit;
        char16_t Folded;
    };
    // clang-format off
    const Row Rows[] = {
        // unit      folded
        {u'A',       u'a'},
        {u'z',       u'z'},
        {u'1',       u'1'},
        {u'Å',       u'å'},
        {u'Ø',       u'ø'},
        {u'Æ',       u'æ'},
        {u'É',       u'é'},
        {u'Σ',       u'σ'},
        {u'ς',       u'σ'}, // final sigma folds, too
        {u'\u1E9E',  u'ß'}, // capital sharp s
        {u'µ',       u'μ'}, // micro sign
        {u'\u212A',  u'k'}, // Kelvin sign
        {u'\xD801',  u'\xD801'}, // a surrogate stays as it is
    };
    // clang-format on
    for (const Row& R : Rows) {
        EXPECT_EQ(FoldCase(R.Unit), R.Folded) << static_cast<int>(R.Unit);
        EXPECT_EQ(FoldCaseUnit(R.Unit), R.Folded) << static_cast<int>(R.Unit);
    }
    EXPECT_EQ(LowerCase(u"ÅRSTALL ÆØÅ"), u"årstall æøå");
    EXPECT_EQ(LowerCase(u"ς"), u"ς") << "lower case is no folding";
    EXPECT_EQ(LowerCase(u"İI"), u"İi") << "İ keeps its case: plain i would lose its dot";
    EXPECT_EQ(LowerCase(u"\U00010400x"), u"\U00010428x") << "a surrogate pair is one letter";
    EXPECT_EQ(LowerCase(u"\xD801Q"), u"\xD801q") << "a lone surrogate is kept";
}

TEST(Title, IsTheExecutablesNameCutAtTheFirstFullStopAndLowerCasedAfterItsFirstCharacter) {
    struct Row {
        std::u16string Path;
        std::u16string Title;
    };
    // Every system's rows, written with "/" and run with the system's separator.
    // path                                  title
    const Row Rows[] = {
        {u"/usr/bin/kvotarium", u"kvotarium"},
        {u"/opt/tools/Kvo.Tarium.bin", u"Kvo"},
        {u"/home/u/CALC", u"Calc"},
        {u"/home/u/my.tool.exe", u"my"},
        {u"/home/u.v/KvoTarium", u"Kvotarium"}, // a full stop in a folder name does not count
        {u"kvotarium", u"kvotarium"},           // no folder at all
        {u"/home/u/ÅRSTALL.x", u"Årstall"},     // Unicode's lower-case mapping, not ASCII's
        {u"/x/ΑΒΓ.exe", u"Αβγ"},
        {u"/home/u/.hidden", u""},
        {u"/home/u/", u""},
        {u"", u""},
        // A first character outside the Basic Multilingual Plane keeps both its UTF-16 units.
        {u"/x/\U0001D400BC.d", u"\U0001D400bc"},
    };
    // Rows of this system's own, run as written.
    const Row SystemRows[] = {
#ifdef _WIN32
        {u"C:\\Program Files\\Kvotarium\\KVOTARIUM.EXE", u"Kvotarium"},
        {u"C:/x/forward.exe", u"C:/x/forward"}, // only a backslash divides
#else
        {u"/home/u/a\\B.x", u"a\\b"}, // a backslash is part of a Linux file name
#endif
    };
    for (Row R : Rows) {
#ifdef _WIN32
        std::replace(R.Path.begin(), R.Path.end(), u'/', u'\\');
#endif
        EXPECT_EQ(TitleFromExecutablePath(R.Path), R.Title)
            << std::string(R.Path.begin(), R.Path.end());
    }
    for (const Row& R : SystemRows) {
        EXPECT_EQ(TitleFromExecutablePath(R.Path), R.Title)
            << std::string(R.Path.begin(), R.Path.end());
    }
}

TEST(DecimalSeparatorOf, IsTheSymbolWhenItIsOneUnitElseAFullStop) {
    struct Row {
        std::u16string Symbol;
        char16_t Separator;
    };
    // symbol                 separator
    const Row Rows[] = {
        {u",", u','},           // nb-NO
        {u".", u'.'},           // en-US
        {u"\u00b7", u'\u00b7'}, // any one character: a middle dot
        {u"", u'.'},            // none at all
        {u"<>", u'.'},          // two characters
        {u"\U0001D7CE", u'.'},  // one character, but two units
        {u"\xD800", u'.'},      // half a pair
    };
    for (const Row& R : Rows) {
        EXPECT_EQ(DecimalSeparatorOf(R.Symbol), R.Separator) << R.Symbol.size() << " units";
    }
}

TEST(ComboRules, TypedTextIsAnyTextWithoutControlCharactersOrHalfPairs) {
    struct Row {
        std::u16string Text;
        bool Typed;
    };
    // text                          typed
    const Row Rows[] = {
        {u"k", true},
        {u"Å", true},
        {u" ", true},                          // a space is typed
        {u"\U0001F600", true},                 // a pair is one character
        {u"\U0001F468\u200D\U0001F469", true}, // a joiner inside an emoji sequence
        {u"\uE000", true},                     // private use
        {u"", false},
        {u"\t", false},      // Tab
        {u"\x1B", false},    // Escape
        {u"\x01", false},    // Ctrl+A
        {u"\x7F", false},    // Delete, Ctrl+Backspace
        {u"\x85", false},    // a C1 control
        {u"\xD83D", false},  // the first half of a pair alone
        {u"a\xDE00", false}, // the second half alone
    };
    for (const Row& R : Rows) {
        EXPECT_EQ(ComboRules::IsTypedText(R.Text), R.Typed)
            << R.Text.size() << " units, first "
            << static_cast<int>(R.Text.empty() ? 0 : R.Text[0]);
    }
}
