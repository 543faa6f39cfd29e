// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the POSIX pieces (src/platform/posix/) need of the event loop of the backend that uses
// them: a file descriptor watched on the user-interface thread.

#include <functional>

// Backend: calls OnReadable on the user-interface thread, from the event loop, whenever Fd has
// data to read, for as long as the toolkit runs. Call after the toolkit has started.
void WatchReadable(int Fd, std::function<void()> OnReadable);
