// SPDX-License-Identifier: GPL-3.0-or-later
// The controls' peers on Qt Widgets: each component's native control is a Qt widget that
// shows what the component decides and reports the user's input back to it.
#include "platform/components/peers.h"
#include "platform/qt/qt_access.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QItemDelegate>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QRawFont>
#include <QSignalBlocker>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Keeps one control's background on a system colour of the current palette.
//
// Only Base is set on the control; every other role stays inherited, so after a palette change
// the control's palette already holds the new system colour in its own role, and re-resolving
// Base from it is all that is needed. Setting the palette sends another PaletteChange, which
// finds nothing to change and ends there.
class TSystemColorBinding : public QObject {
public:
    TSystemColorBinding(QWidget* Control, QPalette::ColorRole SystemColor)
        : QObject(Control), FControl(Control), FSystemColor(SystemColor) {
        Apply(/*Always=*/true);
        Control->installEventFilter(this);
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        switch (Event->type()) {
        case QEvent::PaletteChange:
            Apply();
            break;
        case QEvent::ApplicationPaletteChange:
        case QEvent::StyleChange:
            // The control resolves its inherited palette while it handles these events, after
            // this filter has run: resolve Base once it has.
            QMetaObject::invokeMethod(
                this, [this] { Apply(); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
        return QObject::eventFilter(Watched, Event);
    }

    // Sets Base to the system colour's current value; only when it differs, unless Always.
    void Apply(bool Always = false) {
        QPalette Palette = FControl->palette();
        bool Changed = Always;
        for (const auto Group : {QPalette::Active, QPalette::Inactive}) {
            const QColor Wanted = Palette.color(Group, FSystemColor);
            if (Palette.color(Group, QPalette::Base) != Wanted) {
                Palette.setColor(Group, QPalette::Base, Wanted);
                Changed = true;
            }
        }
        if (Changed) {
            FControl->setPalette(Palette);
        }
    }

private:
    QWidget* FControl;
    QPalette::ColorRole FSystemColor;
};

void Bind(QWidget* Widget, QPalette::ColorRole SystemColor) {
    // One binding per widget: a second call replaces the colour of the first.
    const QObjectList Children = Widget->children();
    for (QObject* Child : Children) {
        if (auto* Old = dynamic_cast<TSystemColorBinding*>(Child)) {
            Widget->removeEventFilter(Old);
            delete Old;
        }
    }
    new TSystemColorBinding(Widget, SystemColor);
}

// Gives a control a system colour as its background (QPalette::Base), in place of the usual
// white of an input field. The colour is a role of the palette, not a fixed value: it is
// resolved against the palette the control inherits now, and again whenever that palette or the
// style changes (the desktop switching between light and dark), so the background keeps
// matching the text colours of the current palette.
void SetSystemColor(QWidget* Control, QPalette::ColorRole SystemColor) {
    Bind(Control, SystemColor);
    // The widget that paints the field inside the control is bound as well. It inherits the
    // control's palette, until a platform theme sets the new palette on every widget one by
    // one (qt6ct does): then it holds a Base of its own, and only its own binding brings the
    // system colour back.
    if (auto* Box = qobject_cast<QComboBox*>(Control); Box != nullptr && Box->lineEdit()) {
        Bind(Box->lineEdit(), SystemColor);
    } else if (auto* Area = qobject_cast<QAbstractScrollArea*>(Control)) {
        Bind(Area->viewport(), SystemColor);
    }
}

QPalette::ColorRole RoleOf(TColor Color) {
    return Color == clBtnFace ? QPalette::Button : QPalette::Base;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The drop-down button 17 pixels wide, border included, as Windows draws it at 96 dpi, in place of
// the style's wider one, so that a box's text field is as wide as on Windows: with the wider
// button a narrow box cuts off a text that Windows shows whole.
class TComboBoxStyle : public QProxyStyle {
public:
    static constexpr int ButtonWidth = 17;

    QRect subControlRect(ComplexControl Control, const QStyleOptionComplex* Option, SubControl Part,
                         const QWidget* Widget) const override {
        QRect Rect = QProxyStyle::subControlRect(Control, Option, Part, Widget);
        if (Control != CC_ComboBox || Option->direction != Qt::LeftToRight) {
            return Rect;
        }
        const int ButtonLeft = Option->rect.right() - ButtonWidth + 1;
        if (Part == SC_ComboBoxEditField) {
            Rect.setRight(ButtonLeft - 1);
        } else if (Part == SC_ComboBoxArrow) {
            Rect.setLeft(ButtonLeft);
        }
        return Rect;
    }
};

namespace {

QStyle* ComboBoxStyle() {
    static QPointer<TComboBoxStyle> Style;
    if (Style.isNull()) {
        Style = new TComboBoxStyle();
        Style->setParent(qApp);
    }
    return Style.data();
}

} // namespace

namespace {

// A line of text as Windows lays it out, in whole logical pixels: GDI's tmAscent and tmDescent,
// the OS/2 table's usWinAscent and usWinDescent at the font's size, each rounded. Tahoma at
// 11 pixels: 2049 and 423 of 2048 units, 11.005 and 2.27 pixels, so 11 and 2, a line of 13.
struct TWinLine {
    int Ascent = 0;
    int Descent = 0;
    int Height() const { return Ascent + Descent; }
};

// The font's TWinLine, or Qt's own line (its ascent and descent rounded up) for a font without
// an OS/2 table.
TWinLine WinLine(const QFont& Font) {
    // usWinAscent at byte 74, usWinDescent at byte 76, each a big-endian uint16 (present in
    // every version of the table).
    constexpr int WinAscentAt = 74;
    constexpr int WinDescentAt = 76;
    const QRawFont Raw = QRawFont::fromFont(Font);
    const QByteArray Os2 = Raw.isValid() ? Raw.fontTable("OS/2") : QByteArray();
    if (Os2.size() < WinDescentAt + 2 || Raw.unitsPerEm() <= 0) {
        const QFontMetricsF Metrics(Font);
        return {static_cast<int>(std::ceil(Metrics.ascent())),
                static_cast<int>(std::ceil(Metrics.descent()))};
    }
    const auto UInt16 = [&Os2](int At) {
        return (static_cast<unsigned char>(Os2[At]) << 8) | static_cast<unsigned char>(Os2[At + 1]);
    };
    const qreal Scale = Raw.pixelSize() / Raw.unitsPerEm();
    return {qRound(UInt16(WinAscentAt) * Scale), qRound(UInt16(WinDescentAt) * Scale)};
}

// The open list's rows as a Windows list box draws them: each row a TWinLine high, its text's
// baseline the line's ascent below the row's top, clipped to the row. Qt's own rows are as high
// as its line, from Tahoma's typographic metrics (8.4 pixels of ascent at 11 pixels), and cut
// the ring off Å and the accent off È; a Windows row holds the ring of Å (10.6 pixels above the
// baseline). Its tallest and deepest letters still lose a little, as they do on Windows: the
// accent of È reaches 11.2 pixels up and ý 2.3 pixels down, a quarter pixel beyond the row each.
class TListRowDelegate : public QItemDelegate {
public:
    using QItemDelegate::QItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        return {QItemDelegate::sizeHint(Option, Index).width(), WinLine(Option.font).Height()};
    }

protected:
    // Colours, highlight, margins and eliding as Qt's own; only the baseline is Windows'.
    void drawDisplay(QPainter* Painter, const QStyleOptionViewItem& Option, const QRect& Rect,
                     const QString& Text) const override {
        QPalette::ColorGroup Group =
            Option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (Group == QPalette::Normal && !(Option.state & QStyle::State_Active)) {
            Group = QPalette::Inactive;
        }
        if (Option.state & QStyle::State_Selected) {
            Painter->fillRect(Rect, Option.palette.brush(Group, QPalette::Highlight));
            Painter->setPen(Option.palette.color(Group, QPalette::HighlightedText));
        } else {
            Painter->setPen(Option.palette.color(Group, QPalette::Text));
        }
        if (Text.isEmpty()) {
            return;
        }
        const QStyle* Style =
            Option.widget != nullptr ? Option.widget->style() : QApplication::style();
        const int Margin =
            Style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Option.widget) + 1;
        const QRect TextRect = Rect.adjusted(Margin, 0, -Margin, 0);
        const QString Shown =
            Option.fontMetrics.elidedText(Text, Option.textElideMode, TextRect.width());
        const QRect Line = QStyle::alignedRect(
            Option.direction, Option.displayAlignment & Qt::AlignHorizontal_Mask,
            QSize(Option.fontMetrics.horizontalAdvance(Shown), TextRect.height()), TextRect);
        Painter->save();
        Painter->setClipRect(Option.rect);
        Painter->setFont(Option.font);
        Painter->drawText(QPoint(Line.left(), Option.rect.top() + WinLine(Option.font).Ascent),
                          Shown);
        Painter->restore();
    }
};

// What every control's widget does for its peer's common part.
template <class TWidget, class TPeer> class TQtControl : public TWidget, public TPeer {
public:
    explicit TQtControl(QWidget* Parent) : TWidget(Parent) {}

    void SetBounds(const TRect& Place) override {
        this->setGeometry(Place.Left, Place.Top, Place.Width, Place.Height);
    }
    void SetEnabled(bool Enabled) override { this->setEnabled(Enabled); }
    void SetVisible(bool Visible) override { this->setVisible(Visible); }
    // Before the window is shown, Qt gives the focus to this widget when the window first
    // becomes active.
    void SetFocus() override { this->setFocus(); }
    bool Focused() const override { return this->hasFocus(); }
    void SetColor(TColor Color) override { SetSystemColor(this, RoleOf(Color)); }
    void SetAccessibleText(const std::u16string& Name, const std::u16string& Description) override {
        this->setAccessibleName(ToQString(Name));
        this->setAccessibleDescription(ToQString(Description));
    }
    // For whoever looks the widget tree through (a test, a debugger, GammaRay).
    void SetName(const std::string& Name) override {
        this->setObjectName(QString::fromStdString(Name));
    }
};

QWidget* WidgetOf(TFormPeer& Form) {
    return dynamic_cast<QWidget*>(&Form);
}

// ---------------------------------------------------------------------------------------------
// The view's window onto the entries of one box.
//
// The component appends entries to its list at once, but the rows that Qt sees (FPublished)
// grow only in Publish, with one rowsInserted for the whole batch. So filling a box with a
// million entries costs a million appends and one signal, not a million signals and relayouts.
class TComboBoxModel : public QAbstractListModel {
public:
    TComboBoxModel(const TComboEntries& Entries, QObject* Parent)
        : QAbstractListModel(Parent), FEntries(Entries) {}

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override {
        return Parent.isValid() ? 0 : FPublished;
    }

    QVariant data(const QModelIndex& Index, int Role) const override {
        if (!Index.isValid() || Index.row() >= FPublished ||
            (Role != Qt::DisplayRole && Role != Qt::EditRole)) {
            return {};
        }
        return ToQString(FEntries[static_cast<std::size_t>(Index.row())]);
    }

    int Count() const { return static_cast<int>(FEntries.size()); }
    bool HasUnpublished() const { return FPublished < Count(); }
    // Whether the last entry appended is the first one that waits to be published.
    bool OneUnpublished() const { return Count() == FPublished + 1; }

    void Publish() {
        if (!HasUnpublished()) {
            return;
        }
        beginInsertRows(QModelIndex(), FPublished, Count() - 1);
        FPublished = Count();
        endInsertRows();
    }

private:
    const TComboEntries& FEntries;
    int FPublished = 0;
};

// ---------------------------------------------------------------------------------------------
// An editable QComboBox whose typing, selection and change events are the component's: Qt's
// completer is off, nothing is inserted on Enter and the list is never sorted.
class TQtComboBox final : public TQtControl<QComboBox, TComboBoxPeer> {
public:
    TQtComboBox(TComboBox& Box, QWidget* Parent)
        : TQtControl(Parent), FBox(Box), FModel(new TComboBoxModel(Box.Items().Entries(), this)) {
        setStyle(ComboBoxStyle());
        setModel(FModel);
        setEditable(true);
        setCompleter(nullptr);
        setInsertPolicy(QComboBox::NoInsert);
        setDuplicatesEnabled(true);
        setMaxVisibleItems(TComboBox::DropDownCount);
        setItemDelegate(new TListRowDelegate(this));
        // The box's size is fixed by the window; any policy that fits the box to its entries
        // would measure every entry.
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

        // Qt's own reactions to Enter and to leaving the field may (depending on the Qt
        // version) look the text up in the list and select what they find, changing the typed
        // letter case and firing a pick nobody made. Enter is handled in keyPressEvent; leaving
        // does nothing.
        disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
        disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);

        connect(this, &QComboBox::activated, this, [this](int Index) { FBox.UserPicked(Index); });
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
            if (!FEditingByKey) {
                FBox.UserEdited();
            }
        });
    }

    bool Focused() const override { return hasFocus() || lineEdit()->hasFocus(); }

    // A box's text field is an accessible object of its own, which would otherwise be
    // nameless. Qt announces a combo box's current text as its name on Linux and passes only
    // the description through: the window's descriptions lead with the role.
    void SetAccessibleText(const std::u16string& Name, const std::u16string& Description) override {
        TQtControl::SetAccessibleText(Name, Description);
        lineEdit()->setAccessibleName(ToQString(Name));
        lineEdit()->setAccessibleDescription(ToQString(Description));
    }

    TComboField Field() const override {
        const QLineEdit* Edit = lineEdit();
        TComboField Shown;
        Shown.Text = Edit->text().toStdU16String();
        Shown.Caret = Edit->cursorPosition();
        Shown.Anchor = Shown.Caret;
        if (Edit->hasSelectedText()) {
            const int Start = Edit->selectionStart();
            Shown.Anchor = Shown.Caret == Start ? Edit->selectionEnd() : Start;
        }
        return Shown;
    }

    void ShowField(const TComboField& Shown) override {
        QLineEdit* Edit = lineEdit();
        const QString Text = ToQString(Shown.Text);
        if (Edit->text() != Text) {
            Edit->setText(Text);
        }
        if (Shown.HasSelection()) {
            // A negative length leaves the caret at the start of the highlighted part.
            Edit->setSelection(Shown.Anchor, Shown.Caret - Shown.Anchor);
        } else {
            Edit->setCursorPosition(Shown.Caret);
        }
    }

    void Backspace() override {
        FEditingByKey = true;
        lineEdit()->backspace();
        FEditingByKey = false;
    }

    // As the field's own insertion, which its undo history keeps (setText would clear it).
    void Insert(std::u16string_view Typed) override {
        FEditingByKey = true;
        lineEdit()->insert(QString::fromUtf16(Typed.data(), static_cast<qsizetype>(Typed.size())));
        FEditingByKey = false;
    }

    // Keeps Qt's current row equal to the selection, so that the opened list and the arrow
    // keys start from the selected entry. Qt shows a row's text when it becomes current; the
    // text and highlight that the user sees are the component's, so they are put back.
    void ShowItemIndex(int Index) override {
        PublishEntries();
        if (currentIndex() == Index) {
            return;
        }
        QLineEdit* Edit = lineEdit();
        const QString Shown = Edit->text();
        const int Cursor = Edit->cursorPosition();
        const int SelectionStart = Edit->selectionStart();
        const int SelectionLength = Edit->selectionLength();
        {
            const QSignalBlocker Quiet(this);
            setCurrentIndex(Index);
        }
        if (Edit->text() != Shown) {
            Edit->setText(Shown);
            if (SelectionStart >= 0 && SelectionLength > 0) {
                // setSelection leaves the caret at the end it was at: after the highlighted
                // part, as auto-completion leaves it, or before it, as Shift+Left leaves it.
                if (Cursor == SelectionStart) {
                    Edit->setSelection(SelectionStart + SelectionLength, -SelectionLength);
                } else {
                    Edit->setSelection(SelectionStart, SelectionLength);
                }
            } else {
                Edit->setCursorPosition(Cursor);
            }
        }
    }

    void EntriesAdded() override {
        if (FModel->OneUnpublished()) {
            // Whatever else happens first, the view learns of the batch on the next pass of the
            // event loop.
            QMetaObject::invokeMethod(
                this, [this] { PublishEntries(); }, Qt::QueuedConnection);
        }
    }

    bool CanHold(int Count) const override { return Count <= maxCount(); }

    void showPopup() override {
        PublishEntries();
        if (auto* List = qobject_cast<QListView*>(view())) {
            // Rows of one height let the list lay out a million entries without measuring each.
            List->setUniformItemSizes(true);
        }
        QComboBox::showPopup();
    }

protected:
    void keyPressEvent(QKeyEvent* Event) override {
        PublishEntries();
        const Qt::KeyboardModifiers Modifiers =
            Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);

        switch (Event->key()) {
        case Qt::Key_Backspace:
            if (Modifiers == Qt::NoModifier) {
                FBox.UserBackspace();
                Event->accept();
                return;
            }
            break;
        case Qt::Key_Enter:
        case Qt::Key_Return:
            // Enter neither inserts the text into the list nor picks an entry.
            Event->ignore();
            return;
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            QComboBox::keyPressEvent(Event);
            return;
        default:
            break;
        }

        // A key's text without Ctrl, Alt or Meta is typing when the rules count it as typed
        // text (UserTyped declines a control character such as Delete's).
        if (Modifiers == Qt::NoModifier && Type(Event->text().toStdU16String())) {
            Event->accept();
            return;
        }
        // Not completed: the key goes to the text field as usual, which reports an edit through
        // textEdited, or to Qt's list keys, which report a pick through activated.
        QComboBox::keyPressEvent(Event);
    }

    // A character composed with a dead key or an input method (é, for one) arrives as a
    // commit, not as a key; a plain commit is typing like any other, a word committed at once
    // typing of its characters one by one.
    void inputMethodEvent(QInputMethodEvent* Event) override {
        PublishEntries();
        const bool PlainCommit =
            Event->preeditString().isEmpty() && Event->replacementLength() == 0;
        if (PlainCommit && Type(Event->commitString().toStdU16String())) {
            Event->accept();
            return;
        }
        QComboBox::inputMethodEvent(Event);
    }

    void mousePressEvent(QMouseEvent* Event) override {
        PublishEntries();
        QComboBox::mousePressEvent(Event);
    }

#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent* Event) override {
        PublishEntries();
        QComboBox::wheelEvent(Event);
    }
#endif

private:
    // Text of a key or a plain commit, to the rules. One character that they decline is left
    // to the field (false), so the field inserts it as usual and reports it through
    // textEdited; several are typed one by one. Text that is no typing (a line break, a
    // control character) is the field's as well.
    bool Type(const std::u16string& Text) {
        return FBox.UserInserted(Text);
    }

    void PublishEntries() {
        if (!FModel->HasUnpublished()) {
            return;
        }
        // Qt makes the first row current when rows arrive in an empty list; the selection is
        // the component's.
        QLineEdit* Edit = lineEdit();
        const QString Shown = Edit->text();
        const int Cursor = Edit->cursorPosition();
        {
            const QSignalBlocker Quiet(this);
            FModel->Publish();
            if (currentIndex() != FBox.ItemIndex()) {
                setCurrentIndex(FBox.ItemIndex());
            }
        }
        if (Edit->text() != Shown) {
            Edit->setText(Shown);
            Edit->setCursorPosition(Cursor);
        }
    }

    TComboBox& FBox;
    TComboBoxModel* FModel;
    // Set while the field makes an edit for the component, whose textEdited is not the user's.
    bool FEditingByKey = false;
};

// ---------------------------------------------------------------------------------------------

class TQtEdit final : public TQtControl<QLineEdit, TEditPeer> {
public:
    using TQtControl::TQtControl;

    std::u16string Text() const override { return text().toStdU16String(); }
    void SetText(const std::u16string& NewText) override {
        setText(ToQString(NewText));
        setCursorPosition(0);
    }
};

// ---------------------------------------------------------------------------------------------

class TQtMemo final : public TQtControl<QPlainTextEdit, TMemoPeer> {
public:
    TQtMemo(TMemo& Memo, QWidget* Parent) : TQtControl(Parent) {
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTabChangesFocus(true);
        connect(this, &QPlainTextEdit::textChanged, this, [this, &Memo] {
            if (!FSettingText) {
                Memo.UserEdited();
            }
        });
    }

    std::u16string Text() const override {
        QString Shown = toPlainText();
        Shown.replace(u'\n', QStringLiteral("\r\n"));
        return Shown.toStdU16String();
    }

    void SetText(const std::u16string& NewText) override {
        QString Shown = ToQString(NewText);
        Shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        FSettingText = true;
        setPlainText(Shown);
        FSettingText = false;
    }

private:
    bool FSettingText = false;
};

// ---------------------------------------------------------------------------------------------

class TQtButton final : public TQtControl<QPushButton, TButtonPeer> {
public:
    TQtButton(TButton& Button, QWidget* Parent) : TQtControl(Parent) {
        setAutoDefault(false);
        setDefault(false);
        connect(this, &QPushButton::clicked, this, [&Button] { Button.UserClicked(); });
    }

    void SetCaption(const std::u16string& Caption) override { setText(ToQString(Caption)); }
};

} // namespace

std::unique_ptr<TComboBoxPeer> CreateComboBoxPeer(TComboBox& Box, TFormPeer& Parent) {
    return std::make_unique<TQtComboBox>(Box, WidgetOf(Parent));
}

std::unique_ptr<TEditPeer> CreateEditPeer(TEdit& /*Edit*/, TFormPeer& Parent) {
    return std::make_unique<TQtEdit>(WidgetOf(Parent));
}

std::unique_ptr<TMemoPeer> CreateMemoPeer(TMemo& Memo, TFormPeer& Parent) {
    return std::make_unique<TQtMemo>(Memo, WidgetOf(Parent));
}

std::unique_ptr<TButtonPeer> CreateButtonPeer(TButton& Button, TFormPeer& Parent) {
    return std::make_unique<TQtButton>(Button, WidgetOf(Parent));
}

QWidget* QtWidget(const TControl* Control) {
    return dynamic_cast<QWidget*>(&Control->Peer());
}

QComboBox* QtWidget(const TComboBox* Box) {
    return dynamic_cast<QComboBox*>(&Box->Peer());
}

QLineEdit* QtWidget(const TEdit* Edit) {
    return dynamic_cast<QLineEdit*>(&Edit->Peer());
}

QPlainTextEdit* QtWidget(const TMemo* Memo) {
    return dynamic_cast<QPlainTextEdit*>(&Memo->Peer());
}

QPushButton* QtWidget(const TButton* Button) {
    return dynamic_cast<QPushButton*>(&Button->Peer());
}
