// SPDX-License-Identifier: GPL-3.0-or-later
// The program's file in the browser is its script: its address (".../kvotarium.js") gives the
// title as an executable's path does elsewhere ("kvotarium"), so a renamed copy of the site
// renames its boxes as a renamed executable would.
#include "core/unicode.h"
#include "platform/shell/title.h"

#include <cstdlib>
#include <string>

extern "C" {
// library_shell.js: the address of the script that holds the program, without query or
// fragment, in memory the caller frees; "" when the page cannot tell.
char* kv_shell_script_address();
}

std::u16string RunningExecutablePath() {
    char* Address = kv_shell_script_address();
    const std::string Text = Address != nullptr ? Address : "";
    std::free(Address);
    return kvotarium::unicode::DecodeUtf8Leniently(Text);
}
