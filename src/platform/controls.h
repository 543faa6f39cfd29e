// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controls the window is built from, each a Qt widget with the small contract the window
// relies on: Text, ItemIndex, Items, OnChange, OnClick and Click.
//
// Texts are QString here (UTF-16, like the rest of the program); the window converts at the
// edge to the core's std::u16string.
//
// None of these controls fires an event when the program changes it. Events come only from the
// user, and each one reaches its handler through Dispatch, so a failure in a handler is reported
// and the event loop carries on.

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <functional>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// An event handler: takes the object whose event it handles and returns nothing.
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner = nullptr) : FOwner(AOwner) {}
    TComponent* Owner() const { return FOwner; }

private:
    TComponent* FOwner;
};

// Gives a control a system colour as its background (QPalette::Base), in place of the usual
// white of an input field. The colour is a role of the palette, not a fixed value: it is
// resolved against the palette the control inherits now, and again whenever that palette or the
// style changes (the desktop switching between light and dark), so the background keeps
// matching the text colours of the current palette.
void SetSystemColor(QWidget* Control, QPalette::ColorRole SystemColor);

// The face colour of buttons (clBtnFace) as the control's background, kept current.
void SetBtnFaceColor(QWidget* Control);

class TComboBox;
class TComboBoxModel;

// The entries of a combo box's drop-down list, in the order they were added; never sorted.
class TComboBoxItems {
public:
    // Appends Entry. Selects nothing, leaves the box's text alone and fires nothing. Raises
    // EOutOfResources "Unable to insert a line" when the box cannot take another entry (its
    // maxCount is reached, or memory runs out).
    //
    // Cheap enough to call a million times: the drop-down view learns of new entries in one
    // batch, when the box is next used or the event loop next runs, never per entry.
    void Add(const QString& Entry);

    int Count() const;
    const QString& operator[](int Index) const;

private:
    friend class TComboBox;
    explicit TComboBoxItems(TComboBox& Owner) : FOwner(Owner) {}
    TComboBox& FOwner;
};

// An editable drop-down box (csDropDown) whose typing, selection and change events are ours,
// not Qt's. Qt's completer is off, nothing is inserted on Enter and the list is never sorted.
//
// Selection (ItemIndex) follows these rules, and only these:
// - a pick from the list (mouse, or the keyboard: Up, Down, Page Up/Down, the opened list, the
//   wheel) selects that entry and shows its text, wholly highlighted;
// - a typed character whose candidate text begins an entry (letter case aside; the first such
//   entry in list order) selects that entry: the text becomes the candidate as typed followed by
//   the rest of the entry, and the rest is highlighted;
// - Backspace deletes the highlighted part or the character before the caret and leaves no entry
//   selected, unless the text was already empty;
// - every other edit by the user (a character that begins no entry, Delete, paste, cut, undo)
//   leaves no entry selected. Text that matches no entry is the user's own text; keeping an old
//   selection under it would run the recalculation on half-typed quantities.
//
// OnChange fires after a pick, after every edit of the text, after Backspace, and after a
// completion that selected another entry than before or changed the text shown (the same entry
// in other letters); never for changes made by the program.
class TComboBox : public QComboBox, public TObject {
public:
    explicit TComboBox(QWidget* Parent);
    ~TComboBox() override;

    // The whole text shown in the box's text field.
    QString Text() const;
    // Shows Text and leaves no entry selected. Fires nothing.
    void SetText(const QString& NewText);

    // The index of the selected entry, or -1 when none is selected.
    int ItemIndex() const { return FItemIndex; }
    // Selects entry Index and shows its text; -1 selects none and empties the text. Fires nothing.
    void SetItemIndex(int Index);

    TComboBoxItems& Items() { return FItems; }
    const TComboBoxItems& Items() const { return FItems; }

    TNotifyEvent OnChange;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent* Event) override;
#endif

private:
    friend class TComboBoxItems;

    void Change();
    void EntryPicked(int Index);
    void TextEdited();
    void Backspace();
    bool AutoComplete(const QString& Typed);
    int FirstEntryBeginningWith(const QString& Candidate) const;
    void ShowSelectionInView();
    void PublishEntries();

    TComboBoxModel* FModel;
    TComboBoxItems FItems;
    int FItemIndex = -1;
    bool FEditingByKey = false;
};

// A one-line edit field.
class TEdit : public QLineEdit, public TObject {
public:
    explicit TEdit(QWidget* Parent);

    QString Text() const { return text(); }
    // Replaces the whole text and shows it from its start. Setting the text already shown does
    // nothing at all: no signal, the caret and selection stay.
    void SetText(const QString& NewText);
};

// A multi-line memo: word wrap, no scroll bars, Enter starts a line, Tab moves the focus on.
//
// Its text uses CR LF between lines, as the program writes it. Text gives back exactly what was
// set (CR LF included) until the user edits the memo; after that it gives the lines as shown,
// joined by CR LF.
class TMemo : public QPlainTextEdit, public TObject {
public:
    explicit TMemo(QWidget* Parent);

    QString Text() const;
    // Replaces the whole text; setting the text already shown does nothing at all.
    void SetText(const QString& NewText);

private:
    QString FText;
    bool FEditedByUser = false;
    bool FSettingText = false;
};

class TButton : public QPushButton, public TObject {
public:
    explicit TButton(QWidget* Parent);

    TNotifyEvent OnClick;
    // Runs OnClick at once, whether the button is enabled or visible or not, and lets a failure
    // climb out to the caller. (A click by the user goes through Dispatch instead.)
    void Click();
};
