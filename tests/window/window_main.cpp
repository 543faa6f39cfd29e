// SPDX-License-Identifier: GPL-3.0-or-later
// The window tests' main on every backend: the application object started as the program starts
// it (its toolkit, and its report, which shows each failure in an error box), then the tests.
#include "platform/shell/application.h"

#include <gtest/gtest.h>

int main(int Argc, char** Argv) {
    testing::InitGoogleTest(&Argc, Argv);
    Application.Initialize();
    return RUN_ALL_TESTS();
}
