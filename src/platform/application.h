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
// (platform/dispatch.h) or through the catch-all around Qt's own event delivery, and is
// shown in a modal error box whose caption is Title. No failure ends the program.
//
// Does not: save anything, parse command-line options of its own (Qt's own, such as -display
// or -geometry, work as usual), or run more than one event loop at a time.

#include "core/exceptions.h"
#include "platform/dispatch.h"
#include "platform/fpu.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

class QApplication;

class TApplication {
public:
    // The platform's start-up: loads the floating-point environment and builds the default
    // title from the running executable's name (platform/title.h).
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Starts the toolkit: the Qt application with its catch-all, the window icon, the desktop
    // id, and this object's report as the one Dispatch hands failures to. Does nothing the
    // second time.
    void Initialize();

    // Kept for the main sequence; on this desktop every top-level window has its own task
    // bar entry, so there is nothing to switch.
    bool MainFormOnTaskBar = false;

    // When true (the default), a locale change reported by Qt fills FormatSettings again.
    bool UpdateFormatSettings = true;

    // The caption of every error box.
    QString Title;

    // Creates a form of class T into Reference: constructs it (the floating-point control word
    // is restored afterwards), runs its creation handler through AfterConstruction (a failure
    // there is reported at once and the form is still made), and makes the first form created
    // the main form. T must be a QWidget with `void AfterConstruction()`. The form is hidden
    // until Run shows it.
    template <class T> void CreateForm(T*& Reference);

    QWidget* MainForm() const { return FMainForm; }

    // Shows the main form and runs the event loop until it is closed or the session asks the
    // program to end (platform/session_end.h); then destroys the forms and the toolkit.
    // Returns at once when no form was created, or when that request came during start-up.
    void Run();

    // The report. In this order: closes an open drop-down list and ends any mouse or keyboard
    // grab; resets the floating-point unit; drops an EAbort (or subclass) silently; shows any
    // other failure through ShowException and returns when the box is dismissed. A C++
    // exception that is not one of ours is shown by its text: std::bad_alloc as
    // "Out of memory", any other std::exception by what(), anything else as
    // "Exception of unknown type".
    void HandleException(const std::exception_ptr& Failure = std::current_exception());

    // Shows ReportText(E) in a box with Title as caption, one OK button and the stop icon.
    void ShowException(const Exception& E);

    // Shows a message box (platform/message_box.h); without a running toolkit, writes the
    // caption and the text to standard error instead.
    int MessageBox(const QString& Text, const QString& Caption, unsigned Flags);

private:
    void AdoptForm(QWidget* Form);
    void Finalize();

    std::vector<std::string> FArguments;
    std::vector<char*> FArgv;
    int FArgc = 0;
    std::unique_ptr<QApplication> FQt;
    std::vector<QPointer<QWidget>> FForms;
    QPointer<QWidget> FMainForm;
    bool FEndRequested = false;
};

extern TApplication Application;

// The text of a failure's box: its Message, or that of GetBaseException when that is another
// exception with a non-empty message; then a full stop when the text is not empty and its last
// UTF-16 unit is above "." (so "x" and "?" gain one, while ".", ")", "!", a space and a line
// break do not).
std::u16string ReportText(const Exception& E);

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
