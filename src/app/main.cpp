// SPDX-License-Identifier: GPL-3.0-or-later
// Kvotarium's entry point: the main sequence. The application object already exists (the
// platform's start-up made it, with the floating-point environment and the default title).
#include "platform/shell/application.h"
#include "window/Unit1.h"

int main() {
    Application.Initialize();
    Application.MainFormOnTaskBar = true;
    Application.CreateForm(Form1);
    Application.Run();
    return 0;
}
