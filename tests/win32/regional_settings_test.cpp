// SPDX-License-Identifier: GPL-3.0-or-later
// The decimal symbol from the regional settings. CTest runs this program once under each of
// the locales in KVOTARIUM_EXPECTED_SEPARATOR's rows (tests/win32/CMakeLists.txt): Wine takes
// the Windows locale from LANG/LC_ALL.

#include "platform/win32/regional_settings.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

TEST(UserDecimalSeparator, IsTheLocalesOwnSymbol) {
    const char* Expected = std::getenv("KVOTARIUM_EXPECTED_SEPARATOR");
    // CTest names the symbol (tests/win32/CMakeLists.txt); run without it, the test has nothing
    // to compare with, which is a failure, not a pass.
    ASSERT_TRUE(Expected != nullptr && std::string(Expected).size() == 1)
        << "KVOTARIUM_EXPECTED_SEPARATOR names no one-character symbol for the locale this test "
           "runs under";
    EXPECT_EQ(UserDecimalSeparator(), static_cast<char16_t>(Expected[0]));
}

// The user's own decimal symbol, set for the test and put back afterwards: the settings of the
// user who runs the tests, so every change is undone even when a check fails.
class UserDecimalSymbol : public testing::Test {
protected:
    void SetUp() override {
        wchar_t Saved[16] = {};
        ASSERT_GT(::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Saved, 16), 0);
        FSaved = Saved;
    }
    void TearDown() override {
        EXPECT_TRUE(::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, FSaved.c_str()));
    }
    static bool Set(const wchar_t* Symbol) {
        return ::SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Symbol) != FALSE;
    }
    std::wstring FSaved;
};

TEST_F(UserDecimalSymbol, FollowsTheUsersChangeAndFallsBackToAFullStop) {
    struct Row {
        const wchar_t* Symbol;
        char16_t Expected;
    };
    for (const Row& Case : {
             Row{L"#", u'#'},           // any one character, the user's own choice
             Row{L",", u','},           // read again at every call, never cached
             Row{L"<>", u'.'},          // longer than one character
             Row{L"\u00b7", u'\u00b7'}, // beyond ASCII: a middle dot
         }) {
        ASSERT_TRUE(Set(Case.Symbol)) << ::GetLastError();
        EXPECT_EQ(UserDecimalSeparator(), Case.Expected)
            << "symbol of " << std::wstring(Case.Symbol).size() << " characters";
    }
}

} // namespace
