// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a backend provides for the components: one native control per component (its peer),
// made by the Create...Peer functions below, which each backend defines once
// (src/platform/qt/ on Linux, src/platform/win32/ on Windows, src/platform/web/ in the browser;
// platform/BACKENDS.md lists the whole contract).
//
// A peer shows what its component decides and reports the user's input back to it: it calls
// the component's User... functions (controls.h), and nothing else of the program's. It never
// fires a component's event itself, and it never calls back into its component while the
// component is telling it what to show (the calls below): a native notification that such a
// call causes (a text-changed message) is ignored.
//
// Places are in pixels of the 96-dpi design within the form's client area, texts UTF-16.
// Peers are made in the component's constructor and destroyed in its destructor; a form's
// controls are destroyed before the form's peer.

#include "platform/components/combo_rules.h"
#include "platform/components/controls.h"
#include "platform/components/forms.h"

#include <memory>
#include <string>
#include <string_view>

class TFormPeer {
public:
    virtual ~TFormPeer() = default;
    // The title bar's text.
    virtual void SetCaption(const std::u16string& Caption) = 0;
    // The client area's size at 96 dpi; the outer size follows from the border.
    virtual void SetClientSize(int Width, int Height) = 0;
    // The font of the form and of every control on it, made before or after this call.
    virtual void SetFont(const TFont& Font) = 0;
    // Shows the window at a place the system chooses, and activates it; the control given the
    // focus before (TControlPeer::SetFocus), or else the first in tab order, takes the focus.
    // In the browser a message box up at the time holds the show back until it is closed, as
    // the desktop shows the window after its box (the web's box returns at once).
    virtual void Show() = 0;
    // Whether the window is on screen now.
    virtual bool Showing() const = 0;
};

class TControlPeer {
public:
    virtual ~TControlPeer() = default;
    virtual void SetBounds(const TRect& Place) = 0;
    virtual void SetEnabled(bool Enabled) = 0;
    virtual void SetVisible(bool Visible) = 0;
    // Takes the focus now, or, before the form is first shown, when the form becomes active.
    virtual void SetFocus() = 0;
    virtual bool Focused() const = 0;
    // The background, as a system colour kept current when the desktop's theme changes.
    virtual void SetColor(TColor Color) = 0;
    // Name and description for assistive technology (screen readers, UI automation); a combo
    // box gives its text field the same.
    virtual void SetAccessibleText(const std::u16string& Name,
                                   const std::u16string& Description) = 0;
    // The component's name (TComponent::Name), given each time it is set. Nothing the user sees
    // depends on it: a backend that has a use for it takes it (an element id on the page, an
    // object name in Qt), and one that has none keeps this empty default.
    virtual void SetName(const std::string& /*Name*/) {}
};

// An editable drop-down box. Its native completion, insert-on-Enter, sorting and any lookup of
// the text in the list (on Enter, on leaving the field) are off: the rules are the component's.
//
// Input to report to the component (TComboBox): the text of a key typed without Ctrl, Alt or
// Meta, or an input method's plain commit -> UserInserted, which gives one character to
// UserTyped and several to UserTypedText (typing them one by one through the peer), and which
// leaves the key to the field when it returns false (no completion, or no typed text:
// ComboRules::IsTypedText); Backspace
// without modifiers -> UserBackspace; any other edit of the text by the user that the field makes
// itself (Delete, paste, cut, undo, redo, Ctrl+Backspace, the context menu) -> UserEdited, after
// the field has changed; a pick from the list (the mouse, Up/Down and Page Up/Down on the closed
// box, the opened list with F4 or Alt+Down, the wheel) -> UserPicked, after the field shows the
// entry. Home and End on the closed box are the field's (the caret moves), as in an editable
// Windows box; in the open list they move its row. Enter does nothing; Escape and Tab keep their
// usual meaning. A backend whose list is its own drawing takes these keys' rules from
// list_rules.h. A backend that does not let its field edit itself reports Delete, paste and
// cut through UserDelete, UserPaste and UserCut instead, and Ctrl+A through UserSelectAll.
class TComboBoxPeer : public TControlPeer {
public:
    // What the text field shows now: text, highlight and caret.
    virtual TComboField Field() const = 0;
    // Shows Field: the text (replacing the whole text only when it differs), then the highlight
    // from Field.Anchor to Field.Caret with the caret at Field.Caret.
    virtual void ShowField(const TComboField& Field) = 0;
    // The field's own Backspace, as an edit its undo history keeps: deletes the highlighted part
    // or the character before the caret (a surrogate pair as one).
    virtual void Backspace() = 0;
    // Puts Typed, a character of TComboBox::UserTypedText that the rules did not complete, in
    // place of the highlighted part or at the caret, as the field puts a typed character in:
    // caret after it, nothing highlighted. Reports nothing (the component goes on with
    // UserEdited). The default shows the new text through Field and ShowField; a backend whose
    // field can insert it as its own edit, which its undo history keeps, does that instead.
    virtual void Insert(std::u16string_view Typed);
    // Makes entry Index (-1: none) the list's current row, so the opened list and the arrow
    // keys start from it. Leaves the field's text, highlight and caret as they are.
    virtual void ShowItemIndex(int Index) = 0;
    // Entries were appended to the component's Items (Items().Entries()). The peer may batch
    // them: they must be in the native list before it next handles the user's input or shows
    // the list, and by the next pass of the event loop. Selects nothing, changes no text.
    // A peer that adds each entry at once raises EOutOfResources "Unable to insert a line" when
    // the native list refuses the last one, and has added nothing then; the component takes
    // that entry back, so its Items and the native list stay alike. A peer that batches never
    // refuses here: CanHold answers for it beforehand.
    virtual void EntriesAdded() = 0;
    // Whether the native list can hold Count entries.
    virtual bool CanHold(int Count) const = 0;
};

// A one-line edit field with a sunken border; the user may type into it.
class TEditPeer : public TControlPeer {
public:
    virtual std::u16string Text() const = 0;
    // Replaces the whole text and shows it from its start (caret at 0, nothing highlighted).
    virtual void SetText(const std::u16string& Text) = 0;
};

// A multi-line edit field: word wrap at its width, no scroll bars, Enter starts a new line, Tab
// moves the focus on. Reports every edit by the user through TMemo::UserEdited.
class TMemoPeer : public TControlPeer {
public:
    // The lines as shown, joined by CR LF.
    virtual std::u16string Text() const = 0;
    // Shows Text, whose lines are separated by CR LF, one line per line.
    virtual void SetText(const std::u16string& Text) = 0;
};

// A push button that is neither the form's default nor its cancel button. Reports every click
// by the user (mouse, Space) through TButton::UserClicked.
class TButtonPeer : public TControlPeer {
public:
    virtual void SetCaption(const std::u16string& Caption) = 0;
};

// Each backend defines these once. Parent is the peer of the form the control is made on; a
// control is made visible, enabled, with the form's font, at an empty place, and is reached
// with Tab after the controls made on the form before it.
std::unique_ptr<TFormPeer> CreateFormPeer(TForm& Form);
std::unique_ptr<TComboBoxPeer> CreateComboBoxPeer(TComboBox& Box, TFormPeer& Parent);
std::unique_ptr<TEditPeer> CreateEditPeer(TEdit& Edit, TFormPeer& Parent);
std::unique_ptr<TMemoPeer> CreateMemoPeer(TMemo& Memo, TFormPeer& Parent);
std::unique_ptr<TButtonPeer> CreateButtonPeer(TButton& Button, TFormPeer& Parent);
