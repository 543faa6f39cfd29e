// SPDX-License-Identifier: GPL-3.0-or-later
// The application object's toolkit-free part: the start-up's title, the forms it keeps, and the
// failure report. Initialize, Run and the rest are the backend's.
#include "platform/shell/application.h"

#include "core/unicode.h"
#include "platform/shell/fpu.h"
#include "platform/shell/message_box.h"
#include "platform/shell/session_end.h"
#include "platform/shell/title.h"

#include <cstdio>
#include <new>

TApplication Application;

TApplication::TApplication() {
    ResetFloatingPointUnit();
    Title = TitleFromExecutablePath(RunningExecutablePath());
}

TApplication::~TApplication() {
    // Run tears the toolkit down in order; a program that never ran the loop (a test) leaves it.
    static TToolkit* const LeftToTheEndOfTheProcess = FToolkit.release();
    (void)LeftToTheEndOfTheProcess;
}

void TApplication::Initialize() {
    if (FToolkit) {
        return;
    }
    StartToolkit();
    SetExceptionReport([this](const std::exception_ptr& Failure) { HandleException(Failure); });
    // The session's request to end (logout, kill) ends the program as closing its window does:
    // every event loop ends, an error box's included, and Run does not start another.
    WatchSessionEnd([this] {
        FEndRequested = true;
        EndEventLoop();
    });
    ResetFloatingPointUnit();
}

void TApplication::Run() {
    if (FMainForm == nullptr || FEndRequested) {
        Finalize();
        return;
    }
    FMainForm->Show();
    for (;;) {
        try {
            RunEventLoop();
            break;
        } catch (...) {
            // A failure out of the loop itself rather than out of an event: report it and go
            // on with the loop as long as the main form is up.
            HandleException(std::current_exception());
            if (FMainForm == nullptr || !FMainForm->Showing() || FEndRequested) {
                break;
            }
        }
    }
    Finalize();
}

void TApplication::AdoptForm(TForm* Form) {
    FForms.push_back(Form);
    if (FMainForm == nullptr) {
        FMainForm = Form;
    }
}

void TApplication::Finalize() {
    for (auto Form = FForms.rbegin(); Form != FForms.rend(); ++Form) {
        delete *Form;
    }
    FForms.clear();
    FMainForm = nullptr;
    SetExceptionReport({});
    FToolkit.reset();
}

void TApplication::HandleException(const std::exception_ptr& Failure) {
    if (!Failure) {
        return;
    }
    if (ToolkitRunning()) {
        CancelMouseMode();
    }
    ResetFloatingPointUnit();
    try {
        std::rethrow_exception(Failure);
    } catch (const EAbort&) {
        return;
    } catch (const Exception& E) {
        ShowException(E);
    } catch (const std::bad_alloc&) {
        ShowException(EOutOfMemory(u"Out of memory"));
    } catch (const std::exception& E) {
        ShowException(Exception(kvotarium::unicode::DecodeUtf8Leniently(E.what())));
    } catch (...) {
        ShowException(Exception(u"Exception of unknown type"));
    }
}

void TApplication::ShowException(const Exception& E) {
    MessageBox(ReportText(E), Title, MessageBoxFlag::OkButton | MessageBoxFlag::IconError);
}

int TApplication::MessageBox(const std::u16string& Text, const std::u16string& Caption,
                             unsigned Flags) {
    if (!ToolkitRunning()) {
        std::fprintf(stderr, "%s: %s\n", kvotarium_detail::Utf16ToUtf8(Caption).c_str(),
                     kvotarium_detail::Utf16ToUtf8(Text).c_str());
        return MessageBoxButton::Ok;
    }
    return ShowMessageBox(Text, Caption, Flags);
}

std::u16string ReportText(const Exception& E) {
    std::u16string Text = E.Message();
    if (const Exception& Base = E.GetBaseException(); &Base != &E && !Base.Message().empty()) {
        Text = Base.Message();
    }
    if (!Text.empty() && Text.back() > u'.') {
        Text += u'.';
    }
    return Text;
}
