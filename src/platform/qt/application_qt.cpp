// SPDX-License-Identifier: GPL-3.0-or-later
// The application object's Qt side: the toolkit's start, its event loop and its tear-down.
#include "platform/posix/posix_loop.h"
#include "platform/shell/application.h"
#include "platform/shell/format_settings.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QSocketNotifier>
#include <QWidget>
#include <clocale>
#include <fstream>
#include <iterator>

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

} // namespace

// Ends whatever mouse mode a window of the program is in: an open drop-down list, a grab.
void TApplication::CancelMouseMode() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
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

// Qt's application and the command line it keeps pointers into.
struct TApplication::TToolkit {
    std::vector<std::string> Arguments;
    std::vector<char*> Argv;
    int Argc = 0;
    std::unique_ptr<QApplication> Qt;
};

void TApplication::TToolkitDeleter::operator()(TToolkit* Toolkit) const noexcept {
    delete Toolkit;
}

bool TApplication::ToolkitRunning() const {
    return QCoreApplication::instance() != nullptr;
}

void TApplication::StartToolkit() {
    FToolkit.reset(new TToolkit);
    FToolkit->Arguments = CommandLine();
    for (std::string& Argument : FToolkit->Arguments) {
        FToolkit->Argv.push_back(Argument.data());
    }
    FToolkit->Argv.push_back(nullptr);
    FToolkit->Argc = static_cast<int>(FToolkit->Arguments.size());

    FToolkit->Qt = std::make_unique<TQtApplication>(FToolkit->Argc, FToolkit->Argv.data());
    // Qt has switched the process to the user's locale. Numbers are formatted by our own
    // conversions with FormatSettings, and system error texts are English whatever the
    // user's language, so these two categories go back to "C".
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_MESSAGES, "C");

    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopFileName));
    QApplication::setWindowIcon(MainIcon());
}

void TApplication::RunEventLoop() {
    QApplication::exec();
}

void TApplication::EndEventLoop() {
    QCoreApplication::exit(0);
}

void WatchReadable(int Fd, std::function<void()> OnReadable) {
    auto* Notifier = new QSocketNotifier(Fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(Notifier, &QSocketNotifier::activated, Notifier,
                     [OnReadable = std::move(OnReadable)] { OnReadable(); });
}
