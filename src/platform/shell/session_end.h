// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's request to end the program. On Linux: SIGTERM (the session ending at logout,
// `kill`), SIGHUP (the terminal it runs in closing) and SIGINT (Ctrl+C there). On Windows:
// WM_QUERYENDSESSION / WM_ENDSESSION (logging off, shutting down) and the console's close and
// Ctrl+C events.
//
// Each becomes an orderly end in place of the system's default, which would kill the process
// in the middle of whatever it does and end it with a status other than 0. The request is
// handed to the event loop (never handled inside a signal handler) and OnEnd runs there, on
// the user-interface thread, once per request.
//
// Does not: end anything itself, or block signals in other threads.

#include <functional>

// Backend: installs the watch; OnEnd replaces an earlier one. Call after the toolkit has
// started (TApplication::Initialize does).
void WatchSessionEnd(std::function<void()> OnEnd);
