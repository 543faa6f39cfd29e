// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/dispatch.h"

#include "core/exceptions.h"

#include <cstdio>
#include <utility>

namespace {

// Rethrowing recovers the exception's type from the pointer, so Failure must not be null.
void DefaultReport(const std::exception_ptr& Failure) {
    try {
        std::rethrow_exception(Failure);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "kvotarium: %s\n", E.what());
    } catch (...) {
        std::fprintf(stderr, "kvotarium: unknown failure\n");
    }
}

// Built on first use, so a report can be installed or called even during another file's static
// initialisation.
TExceptionReport& CurrentReport() {
    static TExceptionReport Report = DefaultReport;
    return Report;
}

} // namespace

TExceptionReport SetExceptionReport(TExceptionReport Report) {
    // Calling an empty std::function throws, and ReportException would then print only its own
    // fallback line, losing the failure's text.
    if (!Report) {
        Report = DefaultReport;
    }
    return std::exchange(CurrentReport(), std::move(Report));
}

void ReportException(const std::exception_ptr& Failure) noexcept {
    try {
        CurrentReport()(Failure);
    } catch (...) {
        // A report that fails itself must not take the program down with it.
        std::fprintf(stderr, "kvotarium: the failure report failed\n");
    }
}

void Dispatch(const std::function<void()>& Handler) noexcept {
    try {
        Handler();
    } catch (...) {
        // Must be taken inside the catch block, while the exception is still current.
        ReportException(std::current_exception());
    }
}
