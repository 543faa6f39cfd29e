// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/controls.h"

#include "core/exceptions.h"
#include "platform/dispatch.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <climits>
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

} // namespace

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

void SetBtnFaceColor(QWidget* Control) {
    SetSystemColor(Control, QPalette::Button);
}

// ---------------------------------------------------------------------------------------------
// The drop-down button at the width of the design (17 pixels, border included), in place of the
// style's wider one: the quantity boxes are 62 pixels wide, and with the wider button their text
// field cuts off the initial text "mengde".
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

// ---------------------------------------------------------------------------------------------
// The entries of one box, and the view's window onto them.
//
// Entries are appended to FEntries at once, but the rows that Qt sees (FPublished) grow only in
// Publish, with one rowsInserted for the whole batch. So filling a box with a million entries
// costs a million appends and one signal, not a million signals and relayouts.
class TComboBoxModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override {
        return Parent.isValid() ? 0 : FPublished;
    }

    QVariant data(const QModelIndex& Index, int Role) const override {
        if (!Index.isValid() || Index.row() >= FPublished ||
            (Role != Qt::DisplayRole && Role != Qt::EditRole)) {
            return {};
        }
        return FEntries[static_cast<std::size_t>(Index.row())];
    }

    const std::vector<QString>& Entries() const { return FEntries; }
    int Count() const { return static_cast<int>(FEntries.size()); }
    bool HasUnpublished() const { return FPublished < Count(); }

    // Returns true when this entry is the first one that waits to be published.
    bool Append(const QString& Entry) {
        FEntries.push_back(Entry);
        return Count() == FPublished + 1;
    }

    void Publish() {
        if (!HasUnpublished()) {
            return;
        }
        beginInsertRows(QModelIndex(), FPublished, Count() - 1);
        FPublished = Count();
        endInsertRows();
    }

private:
    std::vector<QString> FEntries;
    int FPublished = 0;
};

// ---------------------------------------------------------------------------------------------

void TComboBoxItems::Add(const QString& Entry) {
    TComboBoxModel& Model = *FOwner.FModel;
    if (Model.Count() >= FOwner.maxCount()) {
        throw EOutOfResources(u"Unable to insert a line");
    }
    bool FirstUnpublished = false;
    try {
        FirstUnpublished = Model.Append(Entry);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(u"Unable to insert a line");
    }
    if (FirstUnpublished) {
        // Whatever else happens first, the view learns of the batch on the next pass of the
        // event loop.
        QMetaObject::invokeMethod(
            &FOwner, [Box = &FOwner] { Box->PublishEntries(); }, Qt::QueuedConnection);
    }
}

int TComboBoxItems::Count() const {
    return FOwner.FModel->Count();
}

const QString& TComboBoxItems::operator[](int Index) const {
    return FOwner.FModel->Entries().at(static_cast<std::size_t>(Index));
}

// ---------------------------------------------------------------------------------------------

TComboBox::TComboBox(QWidget* Parent)
    : QComboBox(Parent), FModel(new TComboBoxModel(this)), FItems(*this) {
    setStyle(ComboBoxStyle());
    setModel(FModel);
    setEditable(true);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    setMaxVisibleItems(8);
    // The box's size is fixed by the window; any policy that fits the box to its entries would
    // measure every entry.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    // Qt's own reactions to Enter and to leaving the field may (depending on the Qt version)
    // look the text up in the list and select what they find, changing the typed letter case
    // and firing a pick nobody made. Enter is handled in keyPressEvent; leaving does nothing.
    disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);

    connect(this, &QComboBox::activated, this, [this](int Index) { EntryPicked(Index); });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { TextEdited(); });
}

TComboBox::~TComboBox() = default;

QString TComboBox::Text() const {
    return lineEdit()->text();
}

void TComboBox::SetText(const QString& NewText) {
    FItemIndex = -1;
    ShowSelectionInView();
    if (lineEdit()->text() != NewText) {
        lineEdit()->setText(NewText);
    }
}

void TComboBox::SetItemIndex(int Index) {
    if (Index < -1 || Index >= FModel->Count()) {
        Index = -1;
    }
    FItemIndex = Index;
    ShowSelectionInView();
    const QString NewText = Index >= 0 ? FItems[Index] : QString();
    if (lineEdit()->text() != NewText) {
        lineEdit()->setText(NewText);
    }
}

void TComboBox::Change() {
    Dispatch([this] {
        if (OnChange) {
            OnChange(this);
        }
    });
}

// Qt has already shown the entry's text, unless the same entry was picked again after typing.
// The picked text is left highlighted, so that typing starts afresh over it.
void TComboBox::EntryPicked(int Index) {
    FItemIndex = Index;
    const QString& Entry = FItems[Index];
    if (lineEdit()->text() != Entry) {
        lineEdit()->setText(Entry);
    }
    lineEdit()->selectAll();
    Change();
}

void TComboBox::TextEdited() {
    if (FEditingByKey) {
        return;
    }
    FItemIndex = -1;
    ShowSelectionInView();
    Change();
}

void TComboBox::Backspace() {
    QLineEdit* Edit = lineEdit();
    const bool WasEmpty = Edit->text().isEmpty();
    FEditingByKey = true;
    Edit->backspace();
    FEditingByKey = false;
    if (!WasEmpty) {
        FItemIndex = -1;
        ShowSelectionInView();
    }
    Change();
}

// Steps of auto-completion for one typed character (or the text of one key):
// 1. the candidate is the text as it would be after typing: Typed replaces the highlighted
//    part, or goes in at the caret;
// 2. the first entry that begins with the candidate, letter case aside, is selected;
// 3. the text becomes the candidate as typed, then the rest of the entry, highlighted;
// 4. OnChange fires if the selected entry is another than before, or the text changed.
// Returns false, and changes nothing, when no entry begins with the candidate.
bool TComboBox::AutoComplete(const QString& Typed) {
    QLineEdit* Edit = lineEdit();
    const QString Current = Edit->text();
    int From = Edit->cursorPosition();
    int To = From;
    if (Edit->hasSelectedText()) {
        From = Edit->selectionStart();
        To = Edit->selectionEnd();
    }
    const QString Candidate = Current.left(From) + Typed + Current.mid(To);

    const int Found = FirstEntryBeginningWith(Candidate);
    if (Found < 0) {
        return false;
    }
    const QString Completed = Candidate + FItems[Found].mid(Candidate.size());
    Edit->setText(Completed);
    Edit->setSelection(static_cast<int>(Candidate.size()),
                       static_cast<int>(Completed.size() - Candidate.size()));

    const int Before = FItemIndex;
    FItemIndex = Found;
    ShowSelectionInView();
    // Another entry fires; so does the same entry in other letters ("K" then "V" over
    // "kvinner" shows "KVinner"), which is an edit of the text like any other, so that the
    // fields that echo this box never lag behind what it shows.
    if (Found != Before || Completed != Current) {
        Change();
    }
    return true;
}

namespace {

// Simple case folding of one UTF-16 unit, with a shortcut for ASCII: the scan below folds the
// first unit of every entry, up to a million of them per keystroke.
inline char16_t Fold(char16_t C) {
    if (C < 0x80) {
        return (C >= u'A' && C <= u'Z') ? static_cast<char16_t>(C + 0x20) : C;
    }
    return QChar(C).toCaseFolded().unicode();
}

} // namespace

int TComboBox::FirstEntryBeginningWith(const QString& Candidate) const {
    const qsizetype Length = Candidate.size();
    if (Length == 0) {
        return 0 < FModel->Count() ? 0 : -1;
    }
    QString Folded = Candidate;
    for (qsizetype I = 0; I < Length; ++I) {
        Folded[I] = QChar(Fold(Candidate[I].unicode()));
    }
    const char16_t* Want = reinterpret_cast<const char16_t*>(Folded.constData());

    const std::vector<QString>& Entries = FModel->Entries();
    const std::size_t Count = Entries.size();
    for (std::size_t Row = 0; Row < Count; ++Row) {
        const QString& Entry = Entries[Row];
        if (Entry.size() < Length) {
            continue;
        }
        const char16_t* Have = reinterpret_cast<const char16_t*>(Entry.constData());
        qsizetype I = 0;
        while (I < Length && Fold(Have[I]) == Want[I]) {
            ++I;
        }
        if (I == Length) {
            return static_cast<int>(Row);
        }
    }
    return -1;
}

// Keeps Qt's current row equal to our selection, so that the opened list and the arrow keys
// start from the selected entry. Qt shows a row's text when it becomes current; the text and
// highlight that the user sees are ours, so they are put back.
void TComboBox::ShowSelectionInView() {
    PublishEntries();
    if (currentIndex() == FItemIndex) {
        return;
    }
    QLineEdit* Edit = lineEdit();
    const QString Shown = Edit->text();
    const int Cursor = Edit->cursorPosition();
    const int SelectionStart = Edit->selectionStart();
    const int SelectionLength = Edit->selectionLength();
    {
        const QSignalBlocker Quiet(this);
        setCurrentIndex(FItemIndex);
    }
    if (Edit->text() != Shown) {
        Edit->setText(Shown);
        if (SelectionStart >= 0 && SelectionLength > 0) {
            // setSelection leaves the caret at the end it was at: after the highlighted part,
            // as auto-completion leaves it, or before it, as Shift+Left leaves it.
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

void TComboBox::PublishEntries() {
    if (!FModel->HasUnpublished()) {
        return;
    }
    // Qt makes the first row current when rows arrive in an empty list; the selection is ours.
    QLineEdit* Edit = lineEdit();
    const QString Shown = Edit->text();
    const int Cursor = Edit->cursorPosition();
    {
        const QSignalBlocker Quiet(this);
        FModel->Publish();
        if (currentIndex() != FItemIndex) {
            setCurrentIndex(FItemIndex);
        }
    }
    if (Edit->text() != Shown) {
        Edit->setText(Shown);
        Edit->setCursorPosition(Cursor);
    }
}

void TComboBox::showPopup() {
    PublishEntries();
    if (auto* List = qobject_cast<QListView*>(view())) {
        // Rows of one height let the list lay out a million entries without measuring each.
        List->setUniformItemSizes(true);
    }
    QComboBox::showPopup();
}

void TComboBox::keyPressEvent(QKeyEvent* Event) {
    PublishEntries();
    const Qt::KeyboardModifiers Modifiers =
        Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);

    switch (Event->key()) {
    case Qt::Key_Backspace:
        if (Modifiers == Qt::NoModifier) {
            Backspace();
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

    const QString Typed = Event->text();
    bool IsCharacter = !Typed.isEmpty() && Modifiers == Qt::NoModifier;
    for (const QChar C : Typed) {
        IsCharacter = IsCharacter && C.isPrint();
    }
    if (IsCharacter && AutoComplete(Typed)) {
        Event->accept();
        return;
    }
    // Not completed: the key goes to the text field as usual, which reports an edit through
    // textEdited, or to Qt's list keys, which report a pick through activated.
    QComboBox::keyPressEvent(Event);
}

// A character composed with a dead key or an input method (é, for one) arrives as a commit, not
// as a key; a plain commit is a typed character like any other.
void TComboBox::inputMethodEvent(QInputMethodEvent* Event) {
    PublishEntries();
    const QString Typed = Event->commitString();
    bool IsCharacter =
        !Typed.isEmpty() && Event->preeditString().isEmpty() && Event->replacementLength() == 0;
    for (const QChar C : Typed) {
        IsCharacter = IsCharacter && C.isPrint();
    }
    if (IsCharacter && AutoComplete(Typed)) {
        Event->accept();
        return;
    }
    QComboBox::inputMethodEvent(Event);
}

void TComboBox::mousePressEvent(QMouseEvent* Event) {
    PublishEntries();
    QComboBox::mousePressEvent(Event);
}

#if QT_CONFIG(wheelevent)
void TComboBox::wheelEvent(QWheelEvent* Event) {
    PublishEntries();
    QComboBox::wheelEvent(Event);
}
#endif

// ---------------------------------------------------------------------------------------------

TEdit::TEdit(QWidget* Parent) : QLineEdit(Parent) {}

void TEdit::SetText(const QString& NewText) {
    if (text() == NewText) {
        return;
    }
    setText(NewText);
    setCursorPosition(0);
}

// ---------------------------------------------------------------------------------------------

TMemo::TMemo(QWidget* Parent) : QPlainTextEdit(Parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!FSettingText) {
            FEditedByUser = true;
        }
    });
}

QString TMemo::Text() const {
    if (!FEditedByUser) {
        return FText;
    }
    QString Shown = toPlainText();
    Shown.replace(u'\n', QStringLiteral("\r\n"));
    return Shown;
}

void TMemo::SetText(const QString& NewText) {
    if (Text() == NewText) {
        return;
    }
    QString Shown = NewText;
    Shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FSettingText = true;
    setPlainText(Shown);
    FSettingText = false;
    FText = NewText;
    FEditedByUser = false;
}

// ---------------------------------------------------------------------------------------------

TButton::TButton(QWidget* Parent) : QPushButton(Parent) {
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        Dispatch([this] {
            if (OnClick) {
                OnClick(this);
            }
        });
    });
}

void TButton::Click() {
    if (OnClick) {
        OnClick(this);
    }
}
