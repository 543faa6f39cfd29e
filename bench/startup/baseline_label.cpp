// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline of the start-up benchmark: the smallest Qt 6 Widgets program that shows a
// window, one label. Built with the same compiler, flags and Qt as the program it is measured
// against.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    QLabel Label(QStringLiteral("Kvotarium"));
    Label.setWindowTitle(QStringLiteral("Baseline"));
    Label.show();
    return App.exec();
}
