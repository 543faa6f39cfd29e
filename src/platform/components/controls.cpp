// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit-free part of the controls: ownership, the properties every control keeps, a
// combo box's entries, selection and events, and the texts of edits, memos and buttons. The
// native side is the backend's peer (peers.h).
#include "platform/components/controls.h"

#include "core/exceptions.h"
#include "core/unicode.h"
#include "platform/components/peers.h"
#include "platform/shell/dispatch.h"

#include <algorithm>
#include <new>
#include <utility>

// Holds the portable state of each control and mirrors it to a native peer, which every subclass
// attaches in its constructor and detaches in its destructor. Property setters store the value
// first and then pass it on. In the combo box, user input and program changes go through
// ComboRules, and Show applies the outcome: index, list row, field, then OnChange when the outcome
// asks for it. The field's text and highlight live only in the peer, so each action reads them
// afresh, while the selected index and the entries are kept here. Owners and their components are
// linked by raw pointers that the destructors maintain.
TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner != nullptr) {
        FOwner->FComponents.push_back(this);
    }
}

// Owned components go first, while this object's list still exists for them to leave. Only then
// does the object take itself off its own owner's list, so deleting a control by hand leaves no
// dangling pointer for the owner to delete again.
TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner != nullptr) {
        auto& Siblings = FOwner->FComponents;
        Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
    }
}

void TComponent::SetName(std::string Name) {
    FName = std::move(Name);
}

// The loop ends only because each deletion shrinks FComponents through ~TComponent. After an early
// call the list is empty, so the later call from the destructor does nothing.
void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        // The component's destructor takes it off the list.
        delete FComponents.back();
    }
}

// ---------------------------------------------------------------------------------------------

TControl::TControl(TForm* Parent) : TComponent(Parent), FParent(Parent) {}

// Defined here because unique_ptr needs the complete TControlPeer to delete it, and the header
// only declares that class.
TControl::~TControl() = default;

void TControl::Attach(std::unique_ptr<TControlPeer> Peer) {
    FPeer = std::move(Peer);
}

void TControl::Detach() {
    FPeer.reset();
}

void TControl::SetBounds(int Left, int Top, int Width, int Height) {
    SetBoundsRect({Left, Top, Width, Height});
}

void TControl::SetBoundsRect(const TRect& Place) {
    FPlace = Place;
    // The peer is dereferenced unchecked here and in the setters below, so a subclass must have
    // called Attach first.
    FPeer->SetBounds(Place);
}

void TControl::SetEnabled(bool Enabled) {
    FEnabled = Enabled;
    FPeer->SetEnabled(Enabled);
}

void TControl::SetVisible(bool Visible) {
    FVisible = Visible;
    FPeer->SetVisible(Visible);
}

void TControl::SetFocus() {
    FPeer->SetFocus();
}

bool TControl::Focused() const {
    return FPeer->Focused();
}

void TControl::SetColor(TColor Color) {
    FColor = Color;
    FPeer->SetColor(Color);
}

void TControl::SetName(std::string Name) {
    TComponent::SetName(std::move(Name));
    // The parameter hides the method and has been moved from, so the stored name is read back
    // through this.
    FPeer->SetName(this->Name());
}

void TControl::SetAccessibleText(const std::u16string& Name, const std::u16string& Description) {
    FAccessibleName = Name;
    FAccessibleDescription = Description;
    FPeer->SetAccessibleText(Name, Description);
}

// ---------------------------------------------------------------------------------------------

void TComboBoxItems::Add(const std::u16string& Entry) {
    // Asks about the count after the insertion: with 3 entries held, whether the box can hold 4.
    // Nothing has changed yet if the answer is no.
    if (!FOwner.Peer().CanHold(Count() + 1)) {
        throw EOutOfResources(u"Unable to insert a line");
    }
    // A push_back that runs out of memory leaves FEntries as it was, so nothing has to be taken
    // back here.
    try {
        FEntries.push_back(Entry);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(u"Unable to insert a line");
    }
    try {
        FOwner.Peer().EntriesAdded();
    } catch (...) {
        // The native list refused the entry: taken back, so that the list and Items agree.
        FEntries.pop_back();
        throw;
    }
}

const std::u16string& TComboBoxItems::operator[](int Index) const {
    // A negative index turns into a huge unsigned value, so -1 raises std::out_of_range from at()
    // just as an index past the end does.
    return FEntries.at(static_cast<std::size_t>(Index));
}

TComboBox::TComboBox(TForm* Parent) : TControl(Parent), FItems(*this) {
    // Runs after the members are initialised, so the peer is created for a box that already has
    // its empty entry list and an index of -1.
    Attach(CreateComboBoxPeer(*this, Parent->Peer()));
}

TComboBox::~TComboBox() {
    Detach();
}

TComboBoxPeer& TComboBox::Peer() const {
    return static_cast<TComboBoxPeer&>(TControl::Peer());
}

std::u16string TComboBox::Text() const {
    return Peer().Field().Text;
}

TComboState TComboBox::State() const {
    return {Peer().Field(), FItemIndex};
}

void TComboBox::SetText(const std::u16string& NewText) {
    // Both flags are false, which keeps Show from firing OnChange.
    Show({ComboRules::SetText(State(), NewText), false, false});
}

void TComboBox::SetItemIndex(int Index) {
    Show({ComboRules::SetItemIndex(State(), Index, FItems.Entries()), false, false});
}

// The list's current row first: the peer keeps the field as it is while it moves the row, so
// the field shown last is the outcome's.
void TComboBox::Show(const TComboOutcome& Outcome) {
    FItemIndex = Outcome.State.ItemIndex;
    Peer().ShowItemIndex(FItemIndex);
    if (Peer().Field() != Outcome.State.Field) {
        Peer().ShowField(Outcome.State.Field);
    }
    // Fired last, so a handler that reads Text or ItemIndex sees the new values, and one that sets
    // them is not overwritten by the rest of this method.
    if (Outcome.Change) {
        Change();
    }
}

void TComboBox::Change() {
    Dispatch([this] {
        if (OnChange) {
            OnChange(this);
        }
    });
}

bool TComboBox::UserTyped(std::u16string_view Typed) {
    if (!ComboRules::IsTypedText(Typed)) {
        return false;
    }
    const TComboOutcome Outcome = ComboRules::TypeText(State(), Typed, FItems.Entries());
    // Returning before Show leaves the field and FItemIndex untouched, so the caller can still
    // insert the character itself.
    if (!Outcome.Completed) {
        return false;
    }
    Show(Outcome);
    return true;
}

void TComboBox::UserTypedText(std::u16string_view Text) {
    std::size_t At = 0;
    while (At < Text.size()) {
        // A surrogate pair is taken whole. For one letter followed by a pair, three units in all,
        // At goes 0, 1, 3.
        const std::size_t Length = kvotarium::unicode::IsPairAt(Text, At) ? 2 : 1;
        const std::u16string_view One = Text.substr(At, Length);
        At += Length;
        if (!UserTyped(One)) {
            Peer().Insert(One);
            // Insert changes only the peer's field; this call brings the selected index into line
            // and fires the event. It must come before the next character, whose completion starts
            // from the state left here.
            UserEdited();
        }
    }
}

bool TComboBox::UserInserted(std::u16string_view Text) {
    // A single character skips UserTypedText, which would insert a declined one itself; here the
    // refusal goes back to the backend's field.
    if (ComboRules::IsOneCharacter(Text)) {
        return UserTyped(Text);
    }
    if (!ComboRules::IsTypedText(Text)) {
        return false;
    }
    UserTypedText(Text);
    return true;
}

void TComboBoxPeer::Insert(std::u16string_view Typed) {
    const TComboField Now = Field();
    std::u16string Text = Now.Text;
    // Replaces the highlight, or simply inserts when it is empty. With "abcd" highlighted from 1
    // to 3, typing "x" gives "axd" and puts the caret at 1 + 1 = 2.
    Text.replace(static_cast<std::size_t>(Now.SelStart()),
                 static_cast<std::size_t>(Now.SelEnd() - Now.SelStart()), Typed);
    ShowField(TComboField::At(std::move(Text), Now.SelStart() + static_cast<int>(Typed.size())));
}

void TComboBox::UserBackspace() {
    // Worked out before the peer acts, because State reads the live field and would otherwise see
    // the text already shortened. Show then rewrites the field only if the peer's own Backspace
    // left something different.
    const TComboOutcome Outcome = ComboRules::Backspace(State());
    Peer().Backspace();
    Show(Outcome);
}

void TComboBox::UserDelete() {
    Show(ComboRules::Delete(State()));
}

void TComboBox::UserPaste(std::u16string_view Clip) {
    Show(ComboRules::Paste(State(), Clip));
}

void TComboBox::UserCut() {
    Show(ComboRules::Cut(State()));
}

void TComboBox::UserEdited() {
    const TComboField Now = Peer().Field();
    // The edit has already happened, so the current field serves as both the old and the new one;
    // only FItemIndex still dates from before it.
    Show(ComboRules::Edited({Now, FItemIndex}, Now));
}

void TComboBox::UserPicked(int Index) {
    Show(ComboRules::Pick(State(), Index, FItems.Entries()));
}

void TComboBox::UserSelectAll() {
    Show(ComboRules::SelectAll(State()));
}

// ---------------------------------------------------------------------------------------------

TEdit::TEdit(TForm* Parent) : TControl(Parent) {
    Attach(CreateEditPeer(*this, Parent->Peer()));
}

TEdit::~TEdit() {
    Detach();
}

TEditPeer& TEdit::Peer() const {
    return static_cast<TEditPeer&>(TControl::Peer());
}

std::u16string TEdit::Text() const {
    return Peer().Text();
}

void TEdit::SetText(const std::u16string& NewText) {
    // Compared with the peer's text because no copy is kept here, so what the user has typed
    // counts too.
    if (Peer().Text() == NewText) {
        return;
    }
    Peer().SetText(NewText);
}

// ---------------------------------------------------------------------------------------------

TMemo::TMemo(TForm* Parent) : TControl(Parent) {
    Attach(CreateMemoPeer(*this, Parent->Peer()));
}

TMemo::~TMemo() {
    Detach();
}

TMemoPeer& TMemo::Peer() const {
    return static_cast<TMemoPeer&>(TControl::Peer());
}

std::u16string TMemo::Text() const {
    return FEditedByUser ? Peer().Text() : FText;
}

void TMemo::SetText(const std::u16string& NewText) {
    if (Text() == NewText) {
        return;
    }
    Peer().SetText(NewText);
    FText = NewText;
    // Cleared after the peer has taken the text, so an edit reported during that call cannot leave
    // the flag set. From here Text returns FText until the next UserEdited.
    FEditedByUser = false;
}

// ---------------------------------------------------------------------------------------------

TButton::TButton(TForm* Parent) : TControl(Parent) {
    Attach(CreateButtonPeer(*this, Parent->Peer()));
}

TButton::~TButton() {
    Detach();
}

TButtonPeer& TButton::Peer() const {
    return static_cast<TButtonPeer&>(TControl::Peer());
}

void TButton::SetCaption(const std::u16string& Caption) {
    FCaption = Caption;
    Peer().SetCaption(Caption);
}

void TButton::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

void TButton::UserClicked() {
    Dispatch([this] {
        if (OnClick) {
            OnClick(this);
        }
    });
}
