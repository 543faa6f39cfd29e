// SPDX-License-Identifier: GPL-3.0-or-later
// The decimal separator from the user's LC_NUMERIC locale, at start-up and on a locale
// change, and the process's own numeric locale, which stays "C".
//
// This program runs with LC_ALL=nb_NO.UTF-8 in its environment (tests/platform/CMakeLists.txt).
#include "platform/posix/posix_locale.h"
#include "platform/shell/application.h"
#include "platform/shell/format_settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <locale.h>
#include <optional>
#include <string>

namespace {

bool LocaleInstalled(const char* Name) {
    const locale_t Locale = newlocale(LC_NUMERIC_MASK, Name, nullptr);
    if (Locale == nullptr) {
        return false;
    }
    freelocale(Locale);
    return true;
}

// The two locales every test here switches between. Without them the tests cannot run: each is
// skipped with a message naming what is missing, and CTest reports the program as skipped
// (SKIP_REGULAR_EXPRESSION in tests/platform/CMakeLists.txt), never as passed.
std::string MissingLocales() {
    std::string Missing;
    for (const char* Name : {"nb_NO.UTF-8", "en_US.UTF-8"}) {
        if (!LocaleInstalled(Name)) {
            Missing += Missing.empty() ? Name : std::string(" and ") + Name;
        }
    }
    return Missing;
}

#define REQUIRE_LOCALES()                                                                          \
    if (const std::string Missing = MissingLocales(); !Missing.empty()) {                          \
        GTEST_SKIP() << "needs the locale " << Missing                                             \
                     << ", which is not installed (scripts/test.sh generates it)";                 \
    }

// Sets the locale variables for one scope and puts the old values back.
class LocaleEnvironment {
public:
    LocaleEnvironment(const char* All, const char* Numeric, const char* Lang) {
        Set("LC_ALL", All);
        Set("LC_NUMERIC", Numeric);
        Set("LANG", Lang);
    }
    ~LocaleEnvironment() {
        for (auto& [Name, Value] : FSaved) {
            if (Value) {
                setenv(Name, Value->c_str(), 1);
            } else {
                unsetenv(Name);
            }
        }
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

private:
    void Set(const char* Name, const char* Value) {
        const char* Old = std::getenv(Name);
        FSaved.emplace_back(Name, Old ? std::optional<std::string>(Old) : std::nullopt);
        if (Value) {
            setenv(Name, Value, 1);
        } else {
            unsetenv(Name);
        }
    }
    std::vector<std::pair<const char*, std::optional<std::string>>> FSaved;
};

void SendLocaleChange() {
    QEvent Change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &Change);
}

} // namespace

TEST(FormatSettings, IsFilledFromTheUsersLocaleBeforeMainRuns) {
    REQUIRE_LOCALES();
    // Read at start-up under LC_ALL=nb_NO.UTF-8; no test has refreshed it yet when this runs
    // first, and every other test puts it back.
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
}

TEST(FormatSettings, TheDecimalSymbolOfANamedLocale) {
    REQUIRE_LOCALES();
    struct Row {
        const char* Locale;
        char16_t Separator;
    };
    // locale               separator
    const Row Rows[] = {
        {"nb_NO.UTF-8", u','},      // a decimal comma
        {"en_US.UTF-8", u'.'},      // a decimal point
        {"C", u'.'},                // the locale every process starts in
        {"POSIX", u'.'},            // its other name
        {"xx_NOWHERE.UTF-8", u'.'}, // not installed
    };
    for (const Row& R : Rows) {
        EXPECT_EQ(FormatSettingsOfLocale(R.Locale).DecimalSeparator, R.Separator) << R.Locale;
    }
}

TEST(FormatSettings, TheUsersNumericLocaleFollowsLcAllThenLcNumericThenLang) {
    REQUIRE_LOCALES();
    struct Row {
        const char* All;
        const char* Numeric;
        const char* Lang;
        char16_t Separator;
    };
    // LC_ALL         LC_NUMERIC     LANG           separator
    const Row Rows[] = {
        {nullptr, "nb_NO.UTF-8", "en_US.UTF-8", u','},
        {"en_US.UTF-8", "nb_NO.UTF-8", "nb_NO.UTF-8", u'.'},
        {"", "", "nb_NO.UTF-8", u','},
        {nullptr, nullptr, nullptr, u'.'},
        {nullptr, "xx_NOWHERE.UTF-8", "nb_NO.UTF-8", u'.'},
    };
    for (const Row& R : Rows) {
        LocaleEnvironment Environment(R.All, R.Numeric, R.Lang);
        EXPECT_EQ(UserFormatSettings().DecimalSeparator, R.Separator)
            << (R.All ? R.All : "-") << " " << (R.Numeric ? R.Numeric : "-") << " "
            << (R.Lang ? R.Lang : "-");
    }
}

TEST(FormatSettings, IsReadAgainWhenQtReportsALocaleChange) {
    REQUIRE_LOCALES();
    const TFormatSettings Saved = FormatSettings;
    {
        LocaleEnvironment Environment("en_US.UTF-8", nullptr, nullptr);
        SendLocaleChange();
        EXPECT_EQ(FormatSettings.DecimalSeparator, u'.');
    }
    {
        LocaleEnvironment Environment(nullptr, "nb_NO.UTF-8", nullptr);
        SendLocaleChange();
        EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
    }
    {
        LocaleEnvironment Environment("en_US.UTF-8", nullptr, nullptr);
        Application.UpdateFormatSettings = false;
        SendLocaleChange();
        Application.UpdateFormatSettings = true;
        EXPECT_EQ(FormatSettings.DecimalSeparator, u',') << "UpdateFormatSettings is false";
    }
    FormatSettings = Saved;
}

TEST(FormatSettings, TheProcessKeepsTheCNumericLocale) {
    REQUIRE_LOCALES();
    LocaleEnvironment Environment("nb_NO.UTF-8", nullptr, nullptr);
    RefreshFormatSettings();
    SendLocaleChange();
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char Text[16];
    std::snprintf(Text, sizeof Text, "%.1f", 1.5);
    EXPECT_STREQ(Text, "1.5");
}
