// SPDX-License-Identifier: GPL-3.0-or-later
// The window's start-up on its own, as the main sequence does it: the toolkit, the window with
// its creation handler (the list files in the working folder), then the event loop.
//
// For measuring while the program's own main sequence is not there; measure.sh prefers the
// real program when it is given one.
#include "window/Unit1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication App(argc, argv);
    Form1 = new TForm1();
    Form1->AfterConstruction();
    Form1->Show();
    const int Result = App.exec();
    delete Form1;
    return Result;
}
