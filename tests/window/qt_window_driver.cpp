// SPDX-License-Identifier: GPL-3.0-or-later
// The window scenarios' driver on Qt: QTest's key and mouse events on the real widgets, on Qt's
// offscreen platform, as the system would deliver them.
#include "control_fixture.h"
#include "window_scenario.h"

#include <QAbstractItemView>
#include <QKeySequence>
#include <QWheelEvent>

namespace {

// The key by the name Qt's key sequences give it.
Qt::Key QtKey(TKey Key) {
    // A name that parses to nothing gives an empty sequence and so Key_unknown, which Press tests
    // for before it sends a key. Only the first key of the sequence counts, and key() drops any
    // modifiers in the name.
    const QKeySequence Sequence = QKeySequence::fromString(QString::fromLatin1(NamesOf(Key).Qt));
    return Sequence.isEmpty() ? Qt::Key_unknown : Sequence[0].key();
}

// Each action that runs to its end drains the event queue through Settle, so a scenario can read
// the widgets straight after it. A failed ASSERT leaves its method early, before that.
class TQtWindowDriver final : public TWindowDriver {
public:
    void Show(TForm1& Form) override {
        QWidget* Window = QtWidget(&Form);
        Window->show();
        QApplication::setActiveWindow(Window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window)) << "the window did not become active";
        Settle();
    }

    void Settle() override { QApplication::processEvents(); }

    void TabInto(TControl* Control) override {
        QWidget* Widget = QtWidget(Control);
        // An editable box keeps the focus itself, as its text field's focus proxy, so the box is
        // focused while the selection is made in its lineEdit().
        Widget->setFocus(Qt::TabFocusReason);
        if (auto* Box = qobject_cast<QComboBox*>(Widget)) {
            Box->lineEdit()->selectAll();
        } else if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) {
            // Selecting explicitly also covers a field that already has the focus, where setFocus
            // sends no focus-in event.
            Edit->selectAll();
        }
        Settle();
    }

    void Type(TControl* Control, std::u16string_view Text) override {
        QWidget* Widget = QtWidget(Control);
        // The selection stays as it was left, so Type after TabInto replaces the whole text.
        if (QApplication::focusWidget() != Widget) {
            Widget->setFocus(Qt::OtherFocusReason);
        }
        for (const char16_t C : Text) {
            // Qt's code of a character's key is its capital's code point (Key_A, Key_Aring).
            const QChar Character(C);
            // The text argument is what gets inserted, the key code only names the key: 'å'
            // (U+00E5) goes out as key 0xC5 with the text "å". No Shift is reported, even for a
            // capital.
            QTest::sendKeyEvent(QTest::Click, Widget,
                                static_cast<Qt::Key>(Character.toUpper().unicode()),
                                QString(Character), Qt::NoModifier);
        }
        Settle();
    }

    void Press(TKey Key, unsigned Modifiers) override {
        Qt::KeyboardModifiers Held = Qt::NoModifier;
        if ((Modifiers & Ctrl) != 0) {
            Held |= Qt::ControlModifier;
        }
        if ((Modifiers & Alt) != 0) {
            Held |= Qt::AltModifier;
        }
        // An open list takes the keys while it is up, in the widget it focuses.
        QWidget* Target = QApplication::focusWidget();
        if (QWidget* Popup = QApplication::activePopupWidget()) {
            // A popup in which no child has taken the focus gets the key itself.
            Target = Popup->focusWidget() != nullptr ? Popup->focusWidget() : Popup;
        }
        ASSERT_NE(Target, nullptr) << "no widget has the focus";
        ASSERT_NE(QtKey(Key), Qt::Key_unknown) << "no Qt key named " << NamesOf(Key).Qt;
        QTest::keyClick(Target, QtKey(Key), Held);
        Settle();
    }

    void Wheel(TComboBox* Box, int Notches) override {
        QComboBox* Widget = QtWidget(Box);
        const QPointF At(Widget->width() / 2.0, Widget->height() / 2.0);
        // A notch is 120 units of angle delta: 2 notches give 240, -1 gives -120. Positive turns
        // the wheel away from the user.
        QWheelEvent Event(At, Widget->mapToGlobal(At), QPoint(), QPoint(0, 120 * Notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack;
        // postEvent would need it on the heap.
        QApplication::sendEvent(Widget, &Event);
        Settle();
    }

    // The leading :: reaches the free function; without it the method would call itself endlessly.
    void PickWithMouse(TComboBox* Box, int Row) override {
        ::PickWithMouse(Box, Row);
        Settle();
    }

    void Click(TButton* Button) override {
        QTest::mouseClick(QtWidget(Button), Qt::LeftButton);
        Settle();
    }

    std::u16string TextOf(const TControl* Control) override {
        QWidget* Widget = QtWidget(Control);
        if (auto* Box = qobject_cast<QComboBox*>(Widget)) {
            return Box->lineEdit()->text().toStdU16String();
        }
        if (auto* Edit = qobject_cast<QLineEdit*>(Widget)) {
            return Edit->text().toStdU16String();
        }
        if (auto* Memo = qobject_cast<QPlainTextEdit*>(Widget)) {
            // The document keeps lines, not their ends; the memo's component ends each with CR
            // LF.
            QString Text = Memo->toPlainText();
            // Only breaks are rewritten: "a\nb" becomes "a\r\nb", with nothing added after a last
            // line that has no break.
            Text.replace(u'\n', QStringLiteral("\r\n"));
            return Text.toStdU16String();
        }
        // Whatever reaches this line has to be a push button, as the cast gives null for other
        // widgets.
        return qobject_cast<QPushButton*>(Widget)->text().toStdU16String();
    }

    TRect PlaceOf(const TControl* Control) override {
        const QRect Place = QtWidget(Control)->geometry();
        return {Place.left(), Place.top(), Place.width(), Place.height()};
    }

    std::u16string CaptionOf(const TForm1& Form) override {
        return QtWidget(&Form)->windowTitle().toStdU16String();
    }

    std::pair<int, int> ClientSizeOf(const TForm1& Form) override {
        // size() leaves out the window's frame and title bar, which makes it the client area.
        const QSize Size = QtWidget(&Form)->size();
        return {Size.width(), Size.height()};
    }

    std::vector<std::u16string> EntriesOf(const TComboBox* Box) override {
        QComboBox* Widget = QtWidget(Box);
        std::vector<std::u16string> Entries;
        for (int Row = 0; Row < Widget->count(); ++Row) {
            Entries.push_back(Widget->itemText(Row).toStdU16String());
        }
        return Entries;
    }

    int RowOf(const TComboBox* Box) override {
        QComboBox* Widget = QtWidget(Box);
        // Moving through an open list changes its highlight before the box's current index, so the
        // two states are read from different places. Either gives -1 when there is no row.
        if (!Widget->view()->isVisible()) {
            return Widget->currentIndex();
        }
        // The open list's highlighted row.
        const QModelIndexList Highlighted = Widget->view()->selectionModel()->selectedIndexes();
        return Highlighted.isEmpty() ? -1 : Highlighted.front().row();
    }

    bool ListOpen(const TComboBox* Box) override { return QtWidget(Box)->view()->isVisible(); }

    std::pair<int, int> HighlightOf(const TComboBox* Box) override {
        const QLineEdit* Field = QtWidget(Box)->lineEdit();
        // Without a selection selectionStart() is -1, so the cursor stands for both ends: {3, 3}
        // after three characters. With "mengde" wholly selected the result is {0, 6}, the end
        // being exclusive.
        if (!Field->hasSelectedText()) {
            return {Field->cursorPosition(), Field->cursorPosition()};
        }
        return {Field->selectionStart(), Field->selectionEnd()};
    }

    TControl* Focused(const TForm1& Form) override {
        const QWidget* Focus = QApplication::focusWidget();
        for (const Design::TControl& Designed : Design::Controls) {
            TControl* Control = FieldNamed(Form, Designed.Name);
            // The focus widget is matched against the designed controls' widgets; no focus, or
            // focus on a widget outside the design, ends in nullptr.
            if (Focus != nullptr && QtWidget(Control) == Focus) {
                return Control;
            }
        }
        return nullptr;
    }

    bool ListKeyAtAnEndHighlightsAll() const override { return false; }
    bool TabLeavesTheWindowAfterTheLast() const override { return false; }
};

} // namespace

TWindowDriver& WindowDriver() {
    // Built on the first call and shared by all later ones; the class adds no fields, so it
    // carries nothing from one scenario to the next.
    static TQtWindowDriver Driver;
    return Driver;
}
