// SPDX-License-Identifier: GPL-3.0-or-later
// The controls' peers on the page: each component's native control is a set of elements made by
// library_controls.js (PAGE.md says which), known here by a handle. The page's listeners come
// back through the kv_... functions at the end, each inside Dispatch, and only ever call the
// component's User... functions.
#include "core/unicode.h"
#include "platform/shell/dispatch.h"
#include "platform/web/web_controls.h"
#include "platform/web/web_shell.h"

#include <cstdlib>
#include <emscripten.h>
#include <string>
#include <string_view>

extern "C" {
// library_controls.js. Kinds: 1 combo box, 2 edit, 3 memo, 4 button.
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
// The value in memory the caller frees; returns its length in UTF-16 units.
int kv_control_text(int Control, char16_t** Text);
void kv_control_set_text(int Control, const char16_t* Text, int Length);
// Out: selection start, end, and 1 when the caret is at the start.
void kv_combo_selection(int Control, int* Out);
void kv_combo_show_field(int Control, const char16_t* Text, int Length, int Anchor, int Caret);
void kv_combo_delete(int Control, int Start, int End);
void kv_combo_row(int Control, int Row);
void kv_combo_entries_added(int Control);
void kv_lists_close_all();
}

namespace {

int LengthOf(std::u16string_view Text) {
    return static_cast<int>(Text.size());
}

std::u16string TextOf(int Handle) {
    char16_t* Text = nullptr;
    const int Length = kv_control_text(Handle, &Text);
    std::u16string Copy(Text, static_cast<std::size_t>(Length));
    std::free(Text);
    return Copy;
}

// What every control's peer does for the common part.
template <class TPeer> class TWebControl : public TPeer {
public:
    TWebControl(TFormPeer& Parent, int Kind, int DropDownCount = 0)
        : FForm(WebFormOf(Parent)),
          FHandle(
              kv_control_create(FForm.Handle(), Kind, static_cast<void*>(this), DropDownCount)) {}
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
        : TWebControl(Parent, 1, TComboBox::DropDownCount), FBox(Box) {}

    TComboBox& Box() const { return FBox; }
    int Row() const { return FRow; }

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

    void ShowItemIndex(int Index) override {
        FRow = Index;
        kv_combo_row(Handle(), Index);
    }

    void EntriesAdded() override { kv_combo_entries_added(Handle()); }

    // The page draws only the rows in view, whatever the count.
    bool CanHold(int Count) const override { return Count >= 0; }

    // A composition's text, fed to the rules as typed, one character at a time, into the field
    // as it was before the composition: each character completes or goes in as the field would
    // have put it.
    void Composed(std::u16string_view Text) {
        std::size_t At = 0;
        while (At < Text.size()) {
            const std::size_t Length = kvotarium::unicode::IsPairAt(Text, At) ? 2 : 1;
            const std::u16string_view One = Text.substr(At, Length);
            At += Length;
            if (FBox.UserTyped(One)) {
                continue;
            }
            const TComboField Now = Field();
            std::u16string Inserted = Now.Text;
            Inserted.replace(static_cast<std::size_t>(Now.SelStart()),
                             static_cast<std::size_t>(Now.SelEnd() - Now.SelStart()), One);
            ShowField(TComboField::At(std::move(Inserted), Now.SelStart() + LengthOf(One)));
            FBox.UserEdited();
        }
    }

private:
    TComboBox& FBox;
    int FRow = -1;
};

class TWebEdit final : public TWebControl<TEditPeer> {
public:
    explicit TWebEdit(TFormPeer& Parent) : TWebControl(Parent, 2) {}

    std::u16string Text() const override { return TextOf(Handle()); }
    void SetText(const std::u16string& NewText) override {
        kv_control_set_text(Handle(), NewText.data(), LengthOf(NewText));
    }
};

class TWebMemo final : public TWebControl<TMemoPeer> {
public:
    TWebMemo(TMemo& Memo, TFormPeer& Parent) : TWebControl(Parent, 3), FMemo(Memo) {}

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
    TWebButton(TButton& Button, TFormPeer& Parent) : TWebControl(Parent, 4), FButton(Button) {}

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
// The page's listeners (library_controls.js). Peer is the peer that made the element.

namespace {

// Peer is the address the common part gave the page.
template <class TPeer, class TBase> TPeer& PeerOf(void* Peer) {
    return static_cast<TPeer&>(*static_cast<TWebControl<TBase>*>(Peer));
}

TWebComboBox& ComboOf(void* Peer) {
    return PeerOf<TWebComboBox, TComboBoxPeer>(Peer);
}

// The input types of beforeinput that the box takes over (library_controls.js).
enum : int { OtherInput = 0, InsertText = 1, DeleteBackward = 2 };

} // namespace

extern "C" {

// Returns 1 when the page is to cancel the field's own edit.
EMSCRIPTEN_KEEPALIVE int kv_combo_before_input(void* Peer, int InputType, const char16_t* Data,
                                               int Length) {
    int Cancel = 0;
    Dispatch([&] {
        TComboBox& Box = ComboOf(Peer).Box();
        if (InputType == InsertText) {
            Cancel = Box.UserTyped({Data, static_cast<std::size_t>(Length)}) ? 1 : 0;
        } else if (InputType == DeleteBackward) {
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

// A composition has ended and the field shows again what it showed before it began.
EMSCRIPTEN_KEEPALIVE void kv_combo_composed(void* Peer, const char16_t* Text, int Length) {
    Dispatch([&] { ComboOf(Peer).Composed({Text, static_cast<std::size_t>(Length)}); });
}

// A list key or a wheel notch on the closed box: the entry Step rows from the current row, if
// there is one; at either end nothing moves.
EMSCRIPTEN_KEEPALIVE void kv_combo_step(void* Peer, int Step) {
    Dispatch([&] {
        TWebComboBox& Combo = ComboOf(Peer);
        const int Target = Combo.Row() + Step;
        if (Target >= 0 && Target < Combo.Box().Items().Count()) {
            Combo.Box().UserPicked(Target);
        }
    });
}

EMSCRIPTEN_KEEPALIVE void kv_combo_pick(void* Peer, int Index) {
    Dispatch([&] {
        TWebComboBox& Combo = ComboOf(Peer);
        if (Index >= 0 && Index < Combo.Box().Items().Count()) {
            Combo.Box().UserPicked(Index);
        }
    });
}

EMSCRIPTEN_KEEPALIVE int kv_combo_count(void* Peer) {
    return ComboOf(Peer).Box().Items().Count();
}

EMSCRIPTEN_KEEPALIVE int kv_combo_current_row(void* Peer) {
    return ComboOf(Peer).Row();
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
