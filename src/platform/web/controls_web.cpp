// SPDX-License-Identifier: GPL-3.0-or-later
// The controls' peers on the page: each component's native control is a set of elements made by
// library_controls.js (PAGE.md says which), known here by a handle. Here: the peers
// (TComboBoxPeer, TEditPeer, TMemoPeer, TButtonPeer), and the page's listeners, which come back
// through the kv_... functions at the end, each inside Dispatch, and only ever call the
// component's User... functions. What is decided where: src/platform/BACKENDS.md, "The web
// backend".
#include "core/unicode.h"
#include "platform/components/combo_rules.h"
#include "platform/components/list_rules.h"
#include "platform/shell/dispatch.h"
#include "platform/web/web_controls.h"
#include "platform/web/web_form.h"
#include "platform/web/web_seam.h"

#include <emscripten.h>
#include <string>
#include <string_view>

extern "C" {
// library_controls.js. Kind: a TControlKind.
int kv_control_create(int Form, int Kind, void* Peer, int DropDownCount);
void kv_control_destroy(int Control);
void kv_control_name(int Control, const char* Name);
void kv_control_bounds(int Control, int Left, int Top, int Width, int Height);
void kv_control_enabled(int Control, int Enabled);
void kv_control_visible(int Control, int Visible);
void kv_control_focus(int Control);
int kv_control_focused(int Control);
void kv_control_color(int Control, int ButtonFace);
void kv_control_accessible(int Control, const char16_t* Name, int NameLength,
                           const char16_t* Description, int DescriptionLength);
// The value (a button's caption), as web_text.h's TextFromPage asks for it.
int kv_control_text(int Control, char16_t* Buffer, int Capacity);
void kv_control_set_text(int Control, const char16_t* Text, int Length);
// library_combo_typing.js. Out: selection start, end, and 1 when the caret is at the start.
void kv_combo_selection(int Control, int* Out);
void kv_combo_show_field(int Control, const char16_t* Text, int Length, int Anchor, int Caret);
void kv_combo_delete(int Control, int Start, int End);
// library_combo_list.js. The open list's row, scrolled into view when Scroll; nothing while
// the list is closed.
void kv_combo_row(int Control, int Row, int Scroll);
// Opens the list with Row (-1: none) its row; closes it.
void kv_combo_open(int Control, int Row);
void kv_combo_close(int Control);
void kv_combo_entries_added(int Control);
// The page reports its list for Cause (a TListDismissal) through kv_combo_list_event.
void kv_combo_dismissal(int Control, int Cause);
void kv_lists_close_all();
}

namespace {

std::u16string TextOf(int Handle) {
    return TextFromPage([Handle](char16_t* Buffer, int Capacity) {
               return kv_control_text(Handle, Buffer, Capacity);
           })
        .value_or(std::u16string());
}

// What every control's peer does for the common part.
template <class TPeer> class TWebControl : public TPeer {
public:
    TWebControl(TFormPeer& Parent, TControlKind Kind, int DropDownCount = 0)
        : FForm(WebFormOf(Parent)),
          FHandle(kv_control_create(FForm.Handle(), static_cast<int>(Kind),
                                    static_cast<void*>(this), DropDownCount)) {}
    ~TWebControl() override {
        FForm.Forget(FHandle);
        kv_control_destroy(FHandle);
    }
    TWebControl(const TWebControl&) = delete;
    TWebControl& operator=(const TWebControl&) = delete;

    void SetBounds(const TRect& Place) override {
        kv_control_bounds(FHandle, Place.Left, Place.Top, Place.Width, Place.Height);
    }
    void SetEnabled(bool Enabled) override { kv_control_enabled(FHandle, Enabled ? 1 : 0); }
    void SetVisible(bool Visible) override { kv_control_visible(FHandle, Visible ? 1 : 0); }
    void SetFocus() override {
        if (FForm.Showing()) {
            kv_control_focus(FHandle);
        } else {
            FForm.FocusWhenShown(FHandle);
        }
    }
    bool Focused() const override { return kv_control_focused(FHandle) != 0; }
    void SetColor(TColor Color) override { kv_control_color(FHandle, Color == clBtnFace ? 1 : 0); }
    void SetAccessibleText(const std::u16string& Name, const std::u16string& Description) override {
        kv_control_accessible(FHandle, Name.data(), LengthOf(Name), Description.data(),
                              LengthOf(Description));
    }
    // The component's name is the elements' ids, which the tests and the ARIA links go by.
    void SetName(const std::string& Name) override { kv_control_name(FHandle, Name.c_str()); }

protected:
    int Handle() const { return FHandle; }

private:
    TWebForm& FForm;
    int FHandle;
};

// ---------------------------------------------------------------------------------------------
// A box: the input, its arrow and its list. The list shows the component's entries themselves
// (the page asks for the rows it draws), so it never holds a copy of them and every entry
// appended is in it at once.
class TWebComboBox final : public TWebControl<TComboBoxPeer> {
public:
    TWebComboBox(TComboBox& Box, TFormPeer& Parent)
        : TWebControl(Parent, TControlKind::ComboBox, TComboBox::DropDownCount), FBox(Box) {}
    // Asked while the box is whole, before the common part removes the elements.
    ~TWebComboBox() override {
        kv_combo_dismissal(Handle(), static_cast<int>(ListRules::TListDismissal::Destroyed));
    }

    TComboBox& Box() const { return FBox; }

    // The list as the page has it (Open, and the open list's row and the rows it shows), with
    // the current row and the entries, which are the component's.
    ListRules::TListView View(bool Open, int ListRow, int Shown) const {
        return {Open, Open ? ListRow : FBox.ItemIndex(), FBox.Items().Count(), Shown};
    }

    ListRules::TWheelTurn& WheelTurn() { return FWheel; }

    // Shows what the list's rules decided, then reports the pick; the page's answer back.
    int Apply(const ListRules::TListOutcome& Outcome) {
        switch (Outcome.Change) {
        case ListRules::TListOutcome::Opens:
            kv_combo_open(Handle(), Outcome.Row);
            break;
        case ListRules::TListOutcome::Closes:
            kv_combo_close(Handle());
            break;
        case ListRules::TListOutcome::Stays:
            if (Outcome.Row >= 0) {
                kv_combo_row(Handle(), Outcome.Row, Outcome.Scroll ? 1 : 0);
            }
            break;
        }
        if (Outcome.Pick >= 0) {
            FBox.UserPicked(Outcome.Pick);
        }
        if (Outcome.Backspace) {
            FBox.UserBackspace();
        }
        return (Outcome.Taken ? static_cast<int>(TListAnswer::Taken) : 0) |
               (Outcome.Contained ? static_cast<int>(TListAnswer::Contained) : 0);
    }

    TComboField Field() const override {
        TComboField Shown;
        Shown.Text = TextOf(Handle());
        int Selection[3] = {0, 0, 0};
        kv_combo_selection(Handle(), Selection);
        const bool CaretAtStart = Selection[2] != 0;
        Shown.Anchor = CaretAtStart ? Selection[1] : Selection[0];
        Shown.Caret = CaretAtStart ? Selection[0] : Selection[1];
        return Shown;
    }

    void ShowField(const TComboField& Shown) override {
        kv_combo_show_field(Handle(), Shown.Text.data(), LengthOf(Shown.Text), Shown.Anchor,
                            Shown.Caret);
    }

    void Backspace() override {
        const TComboField Now = Field();
        int Start = Now.SelStart();
        const int End = Now.SelEnd();
        if (Start == End) {
            if (Start == 0) {
                return;
            }
            const auto Before = static_cast<std::size_t>(Start - 2);
            Start -= Start >= 2 && kvotarium::unicode::IsPairAt(Now.Text, Before) ? 2 : 1;
        }
        kv_combo_delete(Handle(), Start, End);
    }

    void ShowItemIndex(int Index) override { kv_combo_row(Handle(), Index, 1); }

    void EntriesAdded() override { kv_combo_entries_added(Handle()); }

    // The page draws only the rows in view, whatever the count.
    bool CanHold(int Count) const override { return Count >= 0; }

private:
    TComboBox& FBox;
    ListRules::TWheelTurn FWheel;
};

class TWebEdit final : public TWebControl<TEditPeer> {
public:
    explicit TWebEdit(TFormPeer& Parent) : TWebControl(Parent, TControlKind::Edit) {}

    std::u16string Text() const override { return TextOf(Handle()); }
    void SetText(const std::u16string& NewText) override {
        kv_control_set_text(Handle(), NewText.data(), LengthOf(NewText));
    }
};

class TWebMemo final : public TWebControl<TMemoPeer> {
public:
    TWebMemo(TMemo& Memo, TFormPeer& Parent)
        : TWebControl(Parent, TControlKind::Memo), FMemo(Memo) {}

    TMemo& Memo() const { return FMemo; }

    // The page gives the lines joined by CR LF and takes CR LF as line breaks.
    std::u16string Text() const override { return TextOf(Handle()); }
    void SetText(const std::u16string& NewText) override {
        kv_control_set_text(Handle(), NewText.data(), LengthOf(NewText));
    }

private:
    TMemo& FMemo;
};

class TWebButton final : public TWebControl<TButtonPeer> {
public:
    TWebButton(TButton& Button, TFormPeer& Parent)
        : TWebControl(Parent, TControlKind::Button), FButton(Button) {}

    TButton& Button() const { return FButton; }

    void SetCaption(const std::u16string& Caption) override {
        kv_control_set_text(Handle(), Caption.data(), LengthOf(Caption));
    }

private:
    TButton& FButton;
};

} // namespace

std::unique_ptr<TComboBoxPeer> CreateComboBoxPeer(TComboBox& Box, TFormPeer& Parent) {
    return std::make_unique<TWebComboBox>(Box, Parent);
}

std::unique_ptr<TEditPeer> CreateEditPeer(TEdit& /*Edit*/, TFormPeer& Parent) {
    return std::make_unique<TWebEdit>(Parent);
}

std::unique_ptr<TMemoPeer> CreateMemoPeer(TMemo& Memo, TFormPeer& Parent) {
    return std::make_unique<TWebMemo>(Memo, Parent);
}

std::unique_ptr<TButtonPeer> CreateButtonPeer(TButton& Button, TFormPeer& Parent) {
    return std::make_unique<TWebButton>(Button, Parent);
}

void CloseWebDropDownLists() {
    kv_lists_close_all();
}

// ---------------------------------------------------------------------------------------------
// The page's listeners (library_controls.js and the two library_combo_*.js). Peer is the peer
// that made the element.

namespace {

// Peer is the address the common part gave the page.
template <class TPeer, class TBase> TPeer& PeerOf(void* Peer) {
    return static_cast<TPeer&>(*static_cast<TWebControl<TBase>*>(Peer));
}

TWebComboBox& ComboOf(void* Peer) {
    return PeerOf<TWebComboBox, TComboBoxPeer>(Peer);
}

} // namespace

extern "C" {

// Returns 1 when the page is to cancel the field's own edit.
EMSCRIPTEN_KEEPALIVE int kv_combo_before_input(void* Peer, int InputType, const char16_t* Data,
                                               int Length) {
    int Cancel = 0;
    Dispatch([&] {
        TComboBox& Box = ComboOf(Peer).Box();
        const std::u16string_view Text(Data, static_cast<std::size_t>(Length));
        if (InputType == static_cast<int>(TInputType::InsertText)) {
            // One character, or several at once (dictation, handwriting, a keyboard's ". "
            // for a double space); text that is no typing the field takes as it would a paste.
            Cancel = Box.UserInserted(Text) ? 1 : 0;
        } else if (InputType == static_cast<int>(TInputType::DeleteBackward)) {
            Cancel = 1;
            Box.UserBackspace();
        }
    });
    return Cancel;
}

// The field has edited itself (an input event that is not part of a composition).
EMSCRIPTEN_KEEPALIVE void kv_combo_edited(void* Peer) {
    Dispatch([&] { ComboOf(Peer).Box().UserEdited(); });
}

// A composition has ended (ComboRules::CompositionEnd). Before, with Anchor and Caret: the field
// as its first edit found it (or as it began, without one), highlighting what that edit
// replaced; Committed: its text. When it typed, the field is put back to Before and the text
// typed over the highlight, one character at a time.
EMSCRIPTEN_KEEPALIVE void kv_combo_composition_end(void* Peer, int MadeEdits,
                                                   const char16_t* Before, int BeforeLength,
                                                   int Anchor, int Caret, const char16_t* Committed,
                                                   int CommittedLength) {
    Dispatch([&] {
        TWebComboBox& Combo = ComboOf(Peer);
        const std::u16string_view Was(Before, static_cast<std::size_t>(BeforeLength));
        const std::u16string_view Text(Committed, static_cast<std::size_t>(CommittedLength));
        switch (ComboRules::CompositionEnd(MadeEdits != 0, Was, Combo.Field().Text, Text)) {
        case ComboRules::TCompositionEnd::Nothing:
            break;
        case ComboRules::TCompositionEnd::Edited:
            Combo.Box().UserEdited();
            break;
        case ComboRules::TCompositionEnd::Typed:
            Combo.ShowField({std::u16string(Was), Anchor, Caret});
            Combo.Box().UserTypedText(Text);
            break;
        }
    });
}

// A key the page's list keys name (Key a ListRules::TListKey, Modifiers its TListModifier
// bits) in the box's field or open list. Open and ListRow: the list as the page shows it;
// Shown: the rows it shows. Returns the TListAnswer bits for the page.
EMSCRIPTEN_KEEPALIVE int kv_combo_key(void* Peer, int Key, int Modifiers, int Open, int ListRow,
                                      int Shown) {
    int Answer = 0;
    Dispatch([&] {
        TWebComboBox& Combo = ComboOf(Peer);
        Answer = Combo.Apply(ListRules::Key(Combo.View(Open != 0, ListRow, Shown),
                                            static_cast<ListRules::TListKey>(Key), Modifiers));
    });
    return Answer;
}

// A turn of the wheel over the box, but not over its open list's rows: DeltaY as the page's
// wheel event gives it, in pixels when InPixels.
EMSCRIPTEN_KEEPALIVE int kv_combo_wheel(void* Peer, double DeltaY, int InPixels, int Open) {
    int Answer = 0;
    Dispatch([&] {
        TWebComboBox& Combo = ComboOf(Peer);
        Answer = Combo.Apply(ListRules::Wheel(Combo.View(Open != 0, -1, 1), Combo.WheelTurn(),
                                              DeltaY, InPixels != 0));
    });
    return Answer;
}

// Event (a TListEvent) on the box's list, as the page shows it (Open, ListRow, Shown); Arg: the
// row clicked or under the mouse, or the TListDismissal.
EMSCRIPTEN_KEEPALIVE void kv_combo_list_event(void* Peer, int Event, int Arg, int Open, int ListRow,
                                              int Shown) {
    Dispatch([&] {
        TWebComboBox& Combo = ComboOf(Peer);
        const ListRules::TListView List = Combo.View(Open != 0, ListRow, Shown);
        switch (static_cast<TListEvent>(Event)) {
        case TListEvent::Arrow:
            Combo.Apply(ListRules::Arrow(List));
            break;
        case TListEvent::Click:
            Combo.Apply(ListRules::Click(List, Arg));
            break;
        case TListEvent::Hover:
            Combo.Apply(ListRules::Hover(List, Arg));
            break;
        case TListEvent::Dismiss:
            Combo.Apply(ListRules::Dismiss(List, static_cast<ListRules::TListDismissal>(Arg)));
            break;
        }
    });
}

EMSCRIPTEN_KEEPALIVE int kv_combo_count(void* Peer) {
    return ComboOf(Peer).Box().Items().Count();
}

// Entry Index's text, read in place by the page; its length in Length.
EMSCRIPTEN_KEEPALIVE const char16_t* kv_combo_entry(void* Peer, int Index, int* Length) {
    const TComboEntries& Entries = ComboOf(Peer).Box().Items().Entries();
    if (Index < 0 || Index >= static_cast<int>(Entries.size())) {
        *Length = 0;
        return u"";
    }
    const std::u16string& Entry = Entries[static_cast<std::size_t>(Index)];
    *Length = LengthOf(Entry);
    return Entry.data();
}

EMSCRIPTEN_KEEPALIVE void kv_memo_edited(void* Peer) {
    Dispatch([&] { PeerOf<TWebMemo, TMemoPeer>(Peer).Memo().UserEdited(); });
}

EMSCRIPTEN_KEEPALIVE void kv_button_clicked(void* Peer) {
    Dispatch([&] { PeerOf<TWebButton, TButtonPeer>(Peer).Button().UserClicked(); });
}

} // extern "C"
