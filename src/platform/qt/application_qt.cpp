// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/application.h"

#include "platform/format_settings.h"
#include "platform/fpu.h"
#include "platform/message_box.h"
#include "platform/session_end.h"
#include "platform/title.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>

TApplication Application;

namespace {

// The desktop entry's id (packaging/), so that the desktop matches our windows to it.
constexpr auto DesktopFileName = "org.example.Kvotarium";

// Qt's application with the two things the shell needs of it: a catch-all around the delivery
// of every event, and the locale-change notice.
class TQtApplication final : public QApplication {
public:
    TQtApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}

    // Our handlers run inside Dispatch already; this catches what escapes Qt's own code (a
    // timer, a queued call, std::bad_alloc from a container) so that it is reported too and
    // the event loop carries on.
    bool notify(QObject* Receiver, QEvent* Event) override {
        try {
            return QApplication::notify(Receiver, Event);
        } catch (...) {
            ReportException(std::current_exception());
            return false;
        }
    }

protected:
    bool event(QEvent* Event) override {
        if (Event->type() == QEvent::LocaleChange && Application.UpdateFormatSettings) {
            RefreshFormatSettings();
        }
        return QApplication::event(Event);
    }
};

// The command line as the system started us (Qt reads its own options from it). The program
// takes no options of its own.
std::vector<std::string> CommandLine() {
    std::vector<std::string> Arguments;
    std::ifstream File("/proc/self/cmdline", std::ios::binary);
    const std::string Bytes{std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
    std::size_t Start = 0;
    while (Start < Bytes.size()) {
        std::size_t End = Bytes.find('\0', Start);
        if (End == std::string::npos) {
            End = Bytes.size();
        }
        Arguments.push_back(Bytes.substr(Start, End - Start));
        Start = End + 1;
    }
    if (Arguments.empty()) {
        Arguments.emplace_back("kvotarium");
    }
    return Arguments;
}

QIcon MainIcon() {
    QIcon Icon;
    const QDir Folder(QStringLiteral(":/MAINICON"));
    for (const QString& Name : Folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        Icon.addFile(Folder.filePath(Name));
    }
    return Icon;
}

// Ends whatever mouse mode a window of the program is in: an open drop-down list, a grab.
void CancelMouseMode() {
    for (int Guard = 0; Guard < 16; ++Guard) {
        QWidget* Popup = QApplication::activePopupWidget();
        if (Popup == nullptr) {
            break;
        }
        Popup->close();
        if (QApplication::activePopupWidget() == Popup) {
            Popup->hide();
        }
    }
    if (QWidget* Grabber = QWidget::mouseGrabber()) {
        Grabber->releaseMouse();
    }
    if (QWidget* Grabber = QWidget::keyboardGrabber()) {
        Grabber->releaseKeyboard();
    }
}

} // namespace

TApplication::TApplication() {
    ResetFloatingPointUnit();
    Title = TitleFromExecutablePath(RunningExecutablePath());
}

TApplication::~TApplication() {
    // Run tears the toolkit down in order. If it never ran (a test program), Qt is left to the
    // end of the process: destroying it now, after main, would touch Qt's own globals, which
    // may be gone already.
    static QApplication* const LeftToTheEndOfTheProcess = FQt.release();
    (void)LeftToTheEndOfTheProcess;
}

void TApplication::Initialize() {
    if (FQt) {
        return;
    }
    FArguments = CommandLine();
    FArgv.clear();
    for (std::string& Argument : FArguments) {
        FArgv.push_back(Argument.data());
    }
    FArgv.push_back(nullptr);
    FArgc = static_cast<int>(FArguments.size());

    FQt = std::make_unique<TQtApplication>(FArgc, FArgv.data());
    // Qt has switched the process to the user's locale. Numbers are formatted by our own
    // conversions with FormatSettings, and system error texts are English whatever the
    // user's language, so these two categories go back to "C".
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_MESSAGES, "C");

    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopFileName));
    QApplication::setWindowIcon(MainIcon());
    SetExceptionReport([this](const std::exception_ptr& Failure) { HandleException(Failure); });
    // The session's request to end (logout, kill) ends the program as closing its window does:
    // every event loop ends, an error box's included, and Run does not start another.
    WatchSessionEnd([this] {
        FEndRequested = true;
        QCoreApplication::exit(0);
    });
    ResetFloatingPointUnit();
}

void TApplication::AdoptForm(QWidget* Form) {
    FForms.emplace_back(Form);
    if (FMainForm == nullptr) {
        FMainForm = Form;
    }
}

void TApplication::Run() {
    if (FMainForm == nullptr || FEndRequested) {
        Finalize();
        return;
    }
    FMainForm->show();
    for (;;) {
        try {
            QApplication::exec();
            break;
        } catch (...) {
            // A failure out of the loop itself rather than out of an event: report it and go
            // on with the loop as long as the main form is up.
            HandleException(std::current_exception());
            if (FMainForm == nullptr || !FMainForm->isVisible() || FEndRequested) {
                break;
            }
        }
    }
    Finalize();
}

void TApplication::Finalize() {
    for (auto Form = FForms.rbegin(); Form != FForms.rend(); ++Form) {
        delete Form->data();
    }
    FForms.clear();
    SetExceptionReport({});
    FQt.reset();
}

void TApplication::HandleException(const std::exception_ptr& Failure) {
    if (!Failure) {
        return;
    }
    if (FQt) {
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
        ShowException(Exception(QString::fromUtf8(E.what()).toStdU16String()));
    } catch (...) {
        ShowException(Exception(u"Exception of unknown type"));
    }
}

void TApplication::ShowException(const Exception& E) {
    MessageBox(QString::fromStdU16String(ReportText(E)), Title, MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const QString& Text, const QString& Caption, unsigned Flags) {
    if (QCoreApplication::instance() == nullptr) {
        std::fprintf(stderr, "%s: %s\n", Caption.toLocal8Bit().constData(),
                     Text.toLocal8Bit().constData());
        return IDOK;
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
