// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the shell's test programs: starts the application object as the program does,
// on Qt's offscreen platform unless the environment asks for another.
#include "platform/shell/application.h"

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application.Initialize();
    return RUN_ALL_TESTS();
}
