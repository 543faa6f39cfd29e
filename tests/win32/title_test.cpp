// SPDX-License-Identifier: GPL-3.0-or-later
// The default title on Windows: the rule (tests/platform/text_rules_test.cpp) applied to the path
// the system reports for the running program.

#include "platform/shell/title.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(RunningExecutablePath, GivesThisTestProgramsNameAsTheTitle) {
    const std::u16string Path = RunningExecutablePath();
    ASSERT_GT(Path.size(), 4u);
    EXPECT_EQ(Path.substr(Path.size() - 4), u".exe");
    EXPECT_NE(Path.find(u'\\'), std::u16string::npos) << "the system's path has backslashes";
    EXPECT_EQ(TitleFromExecutablePath(Path), u"win32_title_test");
}

} // namespace
