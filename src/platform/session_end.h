// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's request to end the program, as Linux sends it: SIGTERM (the session ending at
// logout, `kill`), SIGHUP (the terminal it runs in closing) and SIGINT (Ctrl+C there).
//
// Each becomes an orderly end in place of the signal's default, which would kill the process
// in the middle of whatever it does and end it with a status other than 0. The request is
// handed to the event loop (never handled inside the signal handler) and OnEnd runs there, on
// the user-interface thread, once per signal.
//
// Does not: end anything itself, or block signals in other threads.

#include <functional>

// Installs the handlers and the event loop's watch of them; OnEnd replaces an earlier one.
// Call after the Qt application exists.
void WatchSessionEnd(std::function<void()> OnEnd);
