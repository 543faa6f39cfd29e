// SPDX-License-Identifier: GPL-3.0-or-later
// The title rule on Windows: the executable's file name without its extension, lower case after
// the first character.

#include "core/exceptions.h"
#include "platform/win32/module_title.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(TitleFromModulePath, Rows) {
    struct Row {
        std::u16string Path;
        std::u16string Title;
    };
    for (const Row& Case : {
             Row{u"C:\\Program Files\\Kvotarium\\kvotarium.exe", u"kvotarium"},
             Row{u"C:\\x\\KVOTARIUM.EXE", u"Kvotarium"}, // first keeps its case
             Row{u"C:\\x\\CALC.EXE", u"Calc"},
             Row{u"C:\\x\\Kvo.Tarium.bin", u"Kvo"}, // cut at the first full stop
             Row{u"C:\\x.y\\my.tool.exe", u"my"},   // a folder's full stop is no cut
             Row{u"C:\\x\\.hidden.exe", u""},       // a full stop first: empty
             Row{u"C:\\x\\noextension", u"noextension"},
             Row{u"C:\\\u00c6\u00d8\u00c5\\\u00c6\u00d8\u00c5.EXE", u"\u00c6\u00f8\u00e5"}, // æøå
             Row{u"C:\\x\\\u0391\u0392\u0393.exe",
                 u"\u0391\u03b2\u03b3"},                // Greek: the system's mapping
             Row{u"relative.exe", u"relative"},         // no backslash at all
             Row{u"C:/x/forward.exe", u"C:/x/forward"}, // only a backslash divides
         }) {
        EXPECT_EQ(TitleFromModulePath(Case.Path), Case.Title)
            << kvotarium_detail::Utf16ToUtf8(Case.Path);
    }
}

TEST(ApplicationTitleFromModule, IsThisTestProgramsName) {
    const std::u16string Path = RunningModulePath();
    ASSERT_GT(Path.size(), 4u);
    EXPECT_EQ(Path.substr(Path.size() - 4), u".exe");
    EXPECT_EQ(ApplicationTitleFromModule(), u"win32_module_title_test");
}

} // namespace
