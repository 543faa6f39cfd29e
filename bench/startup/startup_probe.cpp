// SPDX-License-Identifier: GPL-3.0-or-later
// startup_probe PROGRAM [ARGS...]: starts PROGRAM on the X display in $DISPLAY, waits until it
// maps its first top-level window, then ends it and prints, on one line:
//     <seconds from start to mapped> <peak resident memory of PROGRAM in KiB> <CPU seconds>
// The CPU time (user and system, up to the kill) is the figure to compare on a busy machine,
// where the wall-clock time depends on what else runs.
//
// It watches the root window for MapNotify, so it needs a display without a window manager
// (a manager would reparent the window and map it inside its own frame). Exit status 1 when
// the program ends or 20 seconds pass before a window is mapped.
#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_probe PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* Dpy = XOpenDisplay(nullptr);
    if (Dpy == nullptr) {
        std::fprintf(stderr, "startup_probe: cannot open the display\n");
        return 2;
    }
    XSelectInput(Dpy, DefaultRootWindow(Dpy), SubstructureNotifyMask);
    XSync(Dpy, False);

    const auto Start = std::chrono::steady_clock::now();
    const pid_t Child = fork();
    if (Child == 0) {
        close(ConnectionNumber(Dpy));
        execvp(argv[1], argv + 1);
        _exit(127);
    }

    bool Mapped = false;
    while (!Mapped) {
        while (!Mapped && XPending(Dpy) > 0) {
            XEvent Event;
            XNextEvent(Dpy, &Event);
            Mapped = Event.type == MapNotify && !Event.xmap.override_redirect;
        }
        if (Mapped) {
            break;
        }
        int ExitStatus = 0;
        if (waitpid(Child, &ExitStatus, WNOHANG) == Child) {
            std::fprintf(stderr, "startup_probe: the program ended without a window\n");
            return 1;
        }
        if (std::chrono::steady_clock::now() - Start > std::chrono::seconds(20)) {
            kill(Child, SIGKILL);
            waitpid(Child, &ExitStatus, 0);
            std::fprintf(stderr, "startup_probe: no window within 20 seconds\n");
            return 1;
        }
        pollfd Wait{ConnectionNumber(Dpy), POLLIN, 0};
        poll(&Wait, 1, 10);
    }
    const std::chrono::duration<double> Elapsed = std::chrono::steady_clock::now() - Start;

    kill(Child, SIGKILL);
    int ExitStatus = 0;
    rusage Usage{};
    wait4(Child, &ExitStatus, 0, &Usage);
    const double Cpu = static_cast<double>(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
                       static_cast<double>(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
    std::printf("%.6f %ld %.6f\n", Elapsed.count(), Usage.ru_maxrss, Cpu);
    XCloseDisplay(Dpy);
    return 0;
}
