// SPDX-License-Identifier: GPL-3.0-or-later
// The program's file in the browser is its script: its address (".../kvotarium.js") gives the
// title as an executable's path does elsewhere ("kvotarium"), so a renamed copy of the site
// renames its boxes as a renamed executable would.
#include "platform/shell/title.h"

#include <string>

extern "C" {
// library_shell.js: the address of the script that holds the program, without query or
// fragment: at most Capacity UTF-16 units of it into Buffer; its whole length back ("" when
// the page cannot tell).
int kv_shell_script_address(char16_t* Buffer, int Capacity);
}

std::u16string RunningExecutablePath() {
    const int Length = kv_shell_script_address(nullptr, 0);
    if (Length <= 0) {
        return {};
    }
    std::u16string Address(static_cast<std::size_t>(Length), u'\0');
    if (kv_shell_script_address(Address.data(), Length) != Length) {
        return {};
    }
    return Address;
}
