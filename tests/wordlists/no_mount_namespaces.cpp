// SPDX-License-Identifier: GPL-3.0-or-later
// For the browser build's file tests: Emscripten's C library declares mount and unshare but
// has neither. Only the full-disk test calls them, in a forked child, and the browser build
// leaves it out (there is no fork); here they fail as a kernel without them would.

#include <cerrno>
#include <sched.h>
#include <sys/mount.h>

extern "C" int mount(const char* /*Source*/, const char* /*Target*/, const char* /*Type*/,
                     unsigned long /*Flags*/, const void* /*Data*/) {
    errno = ENOSYS;
    return -1;
}

extern "C" int unshare(int /*Flags*/) {
    errno = ENOSYS;
    return -1;
}
