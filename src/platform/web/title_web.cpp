// SPDX-License-Identifier: GPL-3.0-or-later
// The program's file in the browser is its script: its address (".../kvotarium.js") gives the
// title as an executable's path does elsewhere ("kvotarium"), so a renamed copy of the site
// renames its boxes as a renamed executable would.
#include "platform/shell/title.h"
#include "platform/web/web_text.h"

#include <string>

extern "C" {
// library_shell.js: the address of the script that holds the program, without query or
// fragment ("" when the page cannot tell), as TextFromPage asks for it.
int kv_shell_script_address(char16_t* Buffer, int Capacity);
}

std::u16string RunningExecutablePath() {
    return TextFromPage(kv_shell_script_address).value_or(std::u16string());
}
