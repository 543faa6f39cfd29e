// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The controls the window is built from, each with the small contract the window relies on:
// Text, ItemIndex, Items, OnChange, OnClick and Click; and where it sits, how it looks and how
// assistive technology names it.
//
// The controls are plain C++ objects, the same on every system. Each holds a peer: the native
// control of the system's backend (platform/components/peers.h says what a backend provides).
// What a control decides itself (a box's entries, its selection and typing rules, which events
// fire) is shared code; the peer only shows it and reports the user's input back.
//
// Texts are UTF-16 (std::u16string), as in the rest of the program. Places are in pixels of the
// 96-dpi design within the form's client area; a backend scales them on a denser screen.
//
// None of these controls fires an event when the program changes it. Events come only from the
// user, and each one reaches its handler through Dispatch (platform/shell/dispatch.h), so a
// failure in a handler is reported and the event loop carries on.

#include "platform/components/combo_rules.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// An event handler: takes the object whose event it handles and returns nothing.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component may have an owner, which destroys it: a form owns the controls made on it.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    // Destroys the components this one owns, the last made first.
    ~TComponent() override;
    TComponent* Owner() const { return FOwner; }

    // The name its owner knows it by, the field it is kept in ("ComboBox1"); empty until set.
    // Nothing checks it for uniqueness: the window names each control after its own field.
    const std::string& Name() const { return FName; }
    virtual void SetName(std::string Name);

protected:
    // Destroys the owned components now (a form does this before its own window goes).
    void DestroyComponents();

private:
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
    std::string FName;
};

// A place: left and top edge, width and height, in pixels.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    bool operator==(const TRect&) const = default;
};

// A colour as the controls take it: a colour of the system's, which follows the desktop's theme
// (light, dark, high contrast) while the program runs.
enum class TColor {
    Window,  // the background of input fields (every input's default)
    BtnFace, // the face of buttons
};
inline constexpr TColor clWindow = TColor::Window;
inline constexpr TColor clBtnFace = TColor::BtnFace;

// A font: its family name and its character height in pixels at 96 dpi (the design's -11 is
// a Height of 11).
struct TFont {
    std::u16string Name;
    int Height = 0;
};

class TForm;
class TControlPeer;
class TComboBoxPeer;
class TEditPeer;
class TMemoPeer;
class TButtonPeer;

// What every control has: a form it sits on (which owns it), a place, enabled and visible
// states, the focus, a background colour and its accessible name and description.
//
// Controls are reached with Tab in the order they were made on their form, skipping the ones
// that are disabled or hidden.
class TControl : public TComponent {
public:
    ~TControl() override;

    TForm* Parent() const { return FParent; }

    // Moves and sizes the control. There is no layout: nothing moves or grows when the form is
    // resized or maximised.
    void SetBounds(int Left, int Top, int Width, int Height);
    void SetBoundsRect(const TRect& Place);
    const TRect& BoundsRect() const { return FPlace; }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Enabled);

    // Whether the control is shown when its form is (not whether the form is on screen).
    bool Visible() const { return FVisible; }
    void SetVisible(bool Visible);

    // Gives the control the input focus; before its form is first shown, makes it the control
    // that has the focus when the form first becomes active.
    void SetFocus();
    // Whether the control (or the text field inside it) has the input focus now.
    bool Focused() const;

    TColor Color() const { return FColor; }
    void SetColor(TColor Color);

    // Also passes the name to the peer (TControlPeer::SetName).
    void SetName(std::string Name) override;

    // How assistive technology names and describes the control (a combo box's text field says
    // the same as the box). The window has no labels, so these say what each input is.
    void SetAccessibleText(const std::u16string& Name, const std::u16string& Description);
    const std::u16string& AccessibleName() const { return FAccessibleName; }
    const std::u16string& AccessibleDescription() const { return FAccessibleDescription; }

    // The backend's native control.
    TControlPeer& Peer() const { return *FPeer; }

protected:
    // Parent must not be null: the control is made on it and owned by it. The subclass makes
    // the peer (Attach) in its own constructor.
    explicit TControl(TForm* Parent);
    void Attach(std::unique_ptr<TControlPeer> Peer);
    // Destroys the peer; a subclass does this first in its destructor, while the state the peer
    // shows (a box's entries) still exists.
    void Detach();

private:
    TForm* FParent;
    std::unique_ptr<TControlPeer> FPeer;
    TRect FPlace;
    bool FEnabled = true;
    bool FVisible = true;
    TColor FColor = clWindow;
    std::u16string FAccessibleName;
    std::u16string FAccessibleDescription;
};

class TComboBox;

// The entries of a combo box's drop-down list, in the order they were added; never sorted.
class TComboBoxItems {
public:
    // Appends Entry. Selects nothing, leaves the box's text alone and fires nothing. Raises
    // EOutOfResources "Unable to insert a line" when the box cannot take another entry (the
    // native list is full or refuses it, or memory runs out), and then holds what it held
    // before, as does the native list.
    //
    // Cheap enough to call a million times: the native list learns of new entries in one
    // batch, when the box is next used or the event loop next runs, never per entry.
    void Add(const std::u16string& Entry);

    int Count() const { return static_cast<int>(FEntries.size()); }
    const std::u16string& operator[](int Index) const;
    const TComboEntries& Entries() const { return FEntries; }

private:
    friend class TComboBox;
    explicit TComboBoxItems(TComboBox& Owner) : FOwner(Owner) {}
    TComboBox& FOwner;
    TComboEntries FEntries;
};

// An editable drop-down box (csDropDown) whose typing, selection and change events are ours
// (platform/components/combo_rules.h), not the native control's: the native completion is off,
// nothing is inserted into the list on Enter, and the list is never sorted. Up to DropDownCount
// entries show at a time in the opened list.
//
// OnChange fires after a pick, after every edit of the text, after Backspace, and after a
// completion that selected another entry than before or changed the text shown; never for
// changes made by the program.
class TComboBox : public TControl {
public:
    explicit TComboBox(TForm* Parent);
    ~TComboBox() override;

    // How many entries the opened list shows at a time; a longer list scrolls.
    static constexpr int DropDownCount = 8;

    // The whole text shown in the box's text field.
    std::u16string Text() const;
    // Shows Text and leaves no entry selected. Fires nothing.
    void SetText(const std::u16string& NewText);

    // The index of the selected entry, or -1 when none is selected.
    int ItemIndex() const { return FItemIndex; }
    // Selects entry Index and shows its text; -1 selects none and empties the text. Fires
    // nothing.
    void SetItemIndex(int Index);

    TComboBoxItems& Items() { return FItems; }
    const TComboBoxItems& Items() const { return FItems; }

    TNotifyEvent OnChange;

    TComboBoxPeer& Peer() const;

    // --- The backend's side: the user's actions on the native control ---
    // Each takes the field's text, highlight and caret from the peer as they are now, applies
    // the combo rules, shows the outcome through the peer (the field, and the list's current
    // row) and then, when the rules say so, fires OnChange through Dispatch.

    // A typed character, the text of one key, or an input method's commit. Returns true when a
    // completion used it up. Returns false, having changed nothing, when the text is no typed
    // text (ComboRules::IsTypedText: a control character is a key) or no entry begins with the
    // candidate: the backend then lets its text field handle the key as usual (so the field's
    // own undo history keeps the keystroke) and reports an edit through UserEdited.
    bool UserTyped(std::u16string_view Typed);
    // Several characters inserted at once (dictation, handwriting, an input method's commit of
    // a word, a composition's result), typed one by one: each character (a surrogate pair as
    // one) goes to UserTyped, and one that it declines the peer puts in as its field puts a
    // typed character (TComboBoxPeer::Insert), with UserEdited after it. So "mx" inserted
    // before "enn" is m, completing "menn", then x: "mennx", as typing the two keys gives,
    // where the text taken whole would begin no entry. A backend whose text may hold a line
    // break or another control character, which are no typing, checks it with
    // ComboRules::IsTypedText first.
    void UserTypedText(std::u16string_view Text);
    // Text that a key or an input method inserts at once: one character goes to UserTyped,
    // several typed characters to UserTypedText, and text that is no typing (a line break, a
    // control character) is declined. Returns true when the box took the text; false leaves
    // it to the field, which inserts it and reports it through UserEdited.
    bool UserInserted(std::u16string_view Text);
    // Backspace: the peer performs its field's own Backspace (TComboBoxPeer::Backspace).
    void UserBackspace();
    // Delete, paste and cut worked out by the rules and shown through the peer, for a backend
    // whose field does not edit itself. Clip: the text on the clipboard; before UserCut the
    // backend puts the highlighted part (Text and the peer's Field) on the clipboard.
    void UserDelete();
    void UserPaste(std::u16string_view Clip);
    void UserCut();
    // The text field has edited its text by itself and reports the user's edit: an undo, a
    // paste, a cut, Delete, an edit from its context menu, a plain typed character that
    // UserTyped declined. Leaves no entry selected and fires.
    void UserEdited();
    // The user picked entry Index from the list (mouse, keys, wheel, the opened list).
    void UserPicked(int Index);
    // Select-all (Ctrl+A, for a backend whose field does not do it itself): the whole text
    // highlighted, caret at its end. Fires nothing.
    void UserSelectAll();

private:
    friend class TComboBoxItems;

    TComboState State() const;
    void Show(const TComboOutcome& Outcome);
    void Change();

    TComboBoxItems FItems;
    int FItemIndex = -1;
};

// A one-line edit field.
class TEdit : public TControl {
public:
    explicit TEdit(TForm* Parent);
    ~TEdit() override;

    std::u16string Text() const;
    // Replaces the whole text and shows it from its start. Setting the text already shown does
    // nothing at all: no event, the caret and highlight stay.
    void SetText(const std::u16string& NewText);

    TEditPeer& Peer() const;
};

// A multi-line memo: word wrap, no scroll bars, Enter starts a line, Tab moves the focus on.
//
// Its text uses CR LF between lines, as the program writes it. Text gives back exactly what was
// set (CR LF included) until the user edits the memo; after that it gives the lines as shown,
// joined by CR LF.
class TMemo : public TControl {
public:
    explicit TMemo(TForm* Parent);
    ~TMemo() override;

    std::u16string Text() const;
    // Replaces the whole text; setting the text already shown does nothing at all.
    void SetText(const std::u16string& NewText);

    TMemoPeer& Peer() const;

    // The backend's side: the user has edited the memo's text.
    void UserEdited() { FEditedByUser = true; }

private:
    std::u16string FText;
    bool FEditedByUser = false;
};

class TButton : public TControl {
public:
    explicit TButton(TForm* Parent);
    ~TButton() override;

    const std::u16string& Caption() const { return FCaption; }
    void SetCaption(const std::u16string& Caption);

    TNotifyEvent OnClick;
    // Runs OnClick at once, whether the button is enabled or visible or not, and lets a failure
    // climb out to the caller. (A click by the user goes through Dispatch instead.)
    void Click();

    TButtonPeer& Peer() const;

    // The backend's side: the user clicked the button (mouse, Space). Runs OnClick through
    // Dispatch.
    void UserClicked();

private:
    std::u16string FCaption;
};
