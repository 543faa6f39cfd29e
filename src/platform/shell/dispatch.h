// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one catch-all between the toolkit and our handlers.
//
// Every call from the toolkit into a handler of ours (OnChange, OnClick, OnCreate) goes through
// Dispatch. A failure that leaves the handler is handed to the installed report and Dispatch
// returns normally, so the event loop carries on and whatever the handler did before the
// failure stays done. The application object installs its report at start-up; tests install
// a recorder.

#include <exception>
#include <functional>

using TExceptionReport = std::function<void(std::exception_ptr)>;

// Installs the report and returns the one it replaces. An empty report restores the default,
// which writes the failure's text to standard error.
TExceptionReport SetExceptionReport(TExceptionReport Report);

// Runs Handler; any exception that leaves it goes to the report. Never throws.
void Dispatch(const std::function<void()>& Handler) noexcept;

// Hands a failure to the report directly (for catch-alls that are not around a handler).
void ReportException(const std::exception_ptr& Failure) noexcept;
