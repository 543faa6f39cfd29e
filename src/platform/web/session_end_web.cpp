// SPDX-License-Identifier: GPL-3.0-or-later
// A page has no session to end: closing its tab ends it, with nothing saved and nothing to
// say, so there is no request to watch.
#include "platform/shell/session_end.h"

void WatchSessionEnd(std::function<void()> /*OnEnd*/) {}
