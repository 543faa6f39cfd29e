// SPDX-License-Identifier: GPL-3.0-or-later
// The session's end on a POSIX system: SIGTERM, SIGHUP and SIGINT, through a self-pipe that the
// backend's event loop watches (WatchReadable).
#include "platform/posix/posix_loop.h"
#include "platform/shell/session_end.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The self-pipe: the handler writes the signal's number, the event loop reads it. Writing to a
// pipe is one of the few things a signal handler may do.
int PipeEnds[2] = {-1, -1};
std::function<void()> EndRequested;

extern "C" void OnSignal(int Signal) {
    const int SavedErrno = errno;
    const auto Byte = static_cast<unsigned char>(Signal);
    // A full pipe already holds a request that is yet to be read: nothing is lost.
    [[maybe_unused]] const ssize_t Written = write(PipeEnds[1], &Byte, 1);
    errno = SavedErrno;
}

void ReadRequests() {
    unsigned char Bytes[16];
    while (read(PipeEnds[0], Bytes, sizeof Bytes) > 0) {
    }
    if (EndRequested) {
        EndRequested();
    }
}

} // namespace

void WatchSessionEnd(std::function<void()> OnEnd) {
    EndRequested = std::move(OnEnd);
    if (PipeEnds[0] >= 0) {
        return;
    }
    if (pipe2(PipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without the pipe the signals keep their default: the program still ends on them.
        return;
    }
    WatchReadable(PipeEnds[0], [] { ReadRequests(); });

    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (const int Signal : {SIGTERM, SIGHUP, SIGINT}) {
        sigaction(Signal, &Action, nullptr);
    }
}
