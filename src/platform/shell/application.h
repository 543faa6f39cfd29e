// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: the program's start-up, its event loop and the one failure report.
//
// There is one per process, `Application`, made by the platform's start-up before main runs
// (with the floating-point environment loaded and the default title built). The main
// sequence then reads:
//
//     Application.Initialize();
//     Application.MainFormOnTaskBar = true;
//     Application.CreateForm(Form1);
//     Application.Run();
//     return 0;
//
// Every failure that leaves one of our handlers reaches HandleException, through Dispatch
// (platform/shell/dispatch.h) or through the catch-all around the toolkit's own event
// delivery, and is shown in a modal error box whose caption is Title. No failure ends the
// program.
//
// Does not: save anything, parse command-line options of its own (the toolkit's own, such as
// Qt's -display or -geometry, work as usual), or run more than one event loop at a time.
//
// The toolkit-free part (the start-up sequence of Initialize and Run, CreateForm,
// HandleException, ShowException, MessageBox, ReportText) is shared; each backend defines the
// toolkit's own steps (platform/BACKENDS.md).

#include "core/exceptions.h"
#include "platform/components/forms.h"
#include "platform/shell/dispatch.h"
#include "platform/shell/fpu.h"
#include "platform/shell/report_text.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class TApplication {
public:
    // The platform's start-up: loads the floating-point environment (ResetFloatingPointUnit)
    // and builds the default title from the running executable's name (platform/shell/title.h).
    // Starts no toolkit.
    TApplication();
    // Leaves a toolkit that Run has not torn down to the end of the process: after main, the
    // toolkit's own globals may be gone already.
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Starts the toolkit (StartToolkit), then makes this object's HandleException the report
    // Dispatch hands failures to (SetExceptionReport), watches the session's end
    // (WatchSessionEnd: ends the running loop, and Run does not start another) and loads the
    // floating-point environment again, which the toolkit's start may have changed. Does
    // nothing the second time.
    void Initialize();

    // Kept for the main sequence; every top-level window has its own task bar entry, so there
    // is nothing to switch.
    bool MainFormOnTaskBar = false;

    // When true (the default), a change of the user's regional settings reported by the system
    // fills FormatSettings again.
    bool UpdateFormatSettings = true;

    // The caption of every error box.
    std::u16string Title;

    // Creates a form of class T (a TForm) into Reference: Initialize, then constructs it (the
    // floating-point control word is restored afterwards), runs its creation handler through
    // AfterConstruction (a failure there is reported at once and the form is still made), and
    // makes the first form created the main form. The form is hidden until Run shows it. A
    // failure in the constructor is reported and leaves Reference null.
    template <class T> void CreateForm(T*& Reference);

    TForm* MainForm() const { return FMainForm; }

    // Shows the main form and runs the event loop (RunEventLoop) until it is closed or the
    // session asks the program to end (platform/shell/session_end.h); then destroys the forms,
    // the last created first, and the toolkit. A failure out of the loop itself (not out of an
    // event) is reported and the loop goes on while the main form is up. Returns at once, after
    // the same clean-up, when no form was created or that request came during start-up. In the
    // browser (web) the loop is the browser's and never returns (RunEventLoop): Run leaves main
    // with the forms still up, and neither destroys them nor returns.
    void Run();

    // The report. In this order: ends whatever mouse mode the program is in (closes an open
    // drop-down list, ends a mouse or keyboard grab); resets the floating-point unit; drops an
    // EAbort (or subclass) silently; shows any other failure through ShowException and returns
    // when the box is dismissed (in the browser at once, with the box up: message_box.h). A
    // C++ exception that is not one of ours is shown by its text: std::bad_alloc as "Out of
    // memory", any other std::exception by what(), anything else as "Exception of unknown
    // type".
    void HandleException(const std::exception_ptr& Failure = std::current_exception());

    // Shows ReportText(E) in a box with Title as caption, one OK button and the stop icon.
    void ShowException(const Exception& E);

    // Shows a message box (platform/shell/message_box.h); while the toolkit is not running,
    // writes the caption and the text to standard error instead and returns MessageBoxButton::Ok.
    int MessageBox(const std::u16string& Text, const std::u16string& Caption, unsigned Flags);

private:
    // The backend's own state (its toolkit objects), and how it is destroyed; both defined by
    // the backend.
    struct TToolkit;
    struct TToolkitDeleter {
        void operator()(TToolkit* Toolkit) const noexcept;
    };

    void AdoptForm(TForm* Form);
    // The end of Run: destroys the forms (the last created first), then restores the default
    // report and tears the toolkit down.
    void Finalize();
    // Backend: starts the toolkit into FToolkit: its application object with the catch-all
    // around its event delivery (a failure there goes to ReportException), the window icon
    // (MAINICON), the desktop's id for the program, and, while UpdateFormatSettings is true,
    // RefreshFormatSettings when the system reports a change of the regional settings.
    void StartToolkit();
    // Backend: runs the toolkit's event loop until EndEventLoop or the main form's closing ends
    // it; a failure that escapes the toolkit's own delivery leaves it. In the browser (web) it
    // never returns: it hands the loop to the browser's own for good, the forms staying up, and
    // a page ends only by its unloading, so Run's clean-up after the loop never comes.
    void RunEventLoop();
    // Backend: ends every running event loop, an error box's included.
    void EndEventLoop();
    // Backend: whether Initialize has started the toolkit (and Run has not torn it down).
    bool ToolkitRunning() const;
    // Backend: closes an open drop-down list and ends any mouse or keyboard grab.
    void CancelMouseMode();

    std::unique_ptr<TToolkit, TToolkitDeleter> FToolkit;
    std::vector<TForm*> FForms;
    TForm* FMainForm = nullptr;
    bool FEndRequested = false;
};

extern TApplication Application;

template <class T> void TApplication::CreateForm(T*& Reference) {
    Initialize();
    Reference = nullptr;
    // A plug-in loaded while a window is built may change the control word; the calculation
    // keeps the one it started with.
    const std::uint16_t ControlWord = Get8087CW();
    Dispatch([&Reference] { Reference = new T(); });
    Set8087CW(ControlWord);
    if (Reference == nullptr) {
        return;
    }
    Reference->AfterConstruction();
    AdoptForm(Reference);
}
