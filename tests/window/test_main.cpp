// SPDX-License-Identifier: GPL-3.0-or-later
// One QApplication for every window test, on the platform that CTest names (offscreen).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication App(argc, argv);
    return RUN_ALL_TESTS();
}
