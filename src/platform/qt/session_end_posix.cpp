// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/session_end.h"

#include <QCoreApplication>
#include <QSocketNotifier>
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
    auto* Notifier =
        new QSocketNotifier(PipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(Notifier, &QSocketNotifier::activated, Notifier, [] { ReadRequests(); });

    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    for (const int Signal : {SIGTERM, SIGHUP, SIGINT}) {
        sigaction(Signal, &Action, nullptr);
    }
}
