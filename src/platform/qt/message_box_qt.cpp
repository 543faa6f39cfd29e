// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/qt_access.h"
#include "platform/shell/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

class TSystemMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* Event) override {
        if (Event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(ToQString(
                MessageBoxClipboardText(text().toStdU16String(), windowTitle().toStdU16String())));
            Event->accept();
            return;
        }
        QMessageBox::keyPressEvent(Event);
    }
};

QMessageBox::Icon IconOf(unsigned Flags) {
    switch (Flags & MessageBoxFlag::IconMask) {
    case MessageBoxFlag::IconHand:
        return QMessageBox::Critical;
    case MessageBoxFlag::IconQuestion:
        return QMessageBox::Question;
    case MessageBoxFlag::IconExclamation:
        return QMessageBox::Warning;
    case MessageBoxFlag::IconAsterisk:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Makes the box wide enough to show its whole caption in a title bar with three buttons on
// each side of a centred title (Qt's own title bar on Wayland, which cut "kvotarium" short in a
// box that fitted only its text). The caption is the program's title, and the user should see
// it whole, as a Windows message box widens to show its caption.
void ReserveRoomForCaption(QMessageBox& Box, const QString& Caption) {
    constexpr int TitleBarButton = 24;
    QFont TitleFont = Box.font();
    TitleFont.setBold(true);
    const int Room = QFontMetrics(TitleFont).horizontalAdvance(Caption) + 2 * 3 * TitleBarButton;
    if (auto* Grid = qobject_cast<QGridLayout*>(Box.layout())) {
        Grid->addItem(new QSpacerItem(Room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      Grid->rowCount(), 0, 1, Grid->columnCount());
    }
}

} // namespace

std::unique_ptr<QMessageBox> CreateSystemMessageBox(const QString& Text, const QString& Caption,
                                                    unsigned Flags, QWidget* Parent) {
    auto Box = std::make_unique<TSystemMessageBox>(Parent);
    Box->setIcon(IconOf(Flags));
    Box->setWindowTitle(Caption);
    Box->setTextFormat(Qt::PlainText);
    Box->setText(Text);
    Box->setStandardButtons(QMessageBox::Ok);
    Box->setDefaultButton(QMessageBox::Ok);
    Box->setEscapeButton(QMessageBox::Ok);
    Box->setWindowModality(Qt::ApplicationModal);
    // A box shown before the main window must not count as the last window closing.
    Box->setAttribute(Qt::WA_QuitOnClose, false);
    ReserveRoomForCaption(*Box, Caption);
    return Box;
}

int ShowSystemMessageBox(const std::u16string& Text, const std::u16string& Caption,
                         unsigned Flags) {
    // Owned by the active window, so that it opens over it and gives the focus back to it;
    // with no active window (during the creation of the main window) it stands on its own.
    auto Box = CreateSystemMessageBox(ToQString(Text), ToQString(Caption), Flags,
                                      QApplication::activeWindow());
    Box->exec();
    return MessageBoxButton::Ok;
}
