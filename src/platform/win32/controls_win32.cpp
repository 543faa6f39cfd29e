// SPDX-License-Identifier: GPL-3.0-or-later
// The controls' peers on Win32: the standard COMBOBOX, EDIT and BUTTON controls. Each shows what
// its component decides and reports the user's input back to it; a combo box's typing and picks
// go through the component's rules, never through the native box's own lookups.
#include "core/unicode.h"
#include "platform/components/peers.h"
#include "platform/win32/win32_access.h"
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_form.h"

#include <climits>
#include <commctrl.h>
#include <set>

namespace Win32Backend {

namespace {

// The combo boxes that exist, so that a failure report can close an open drop-down list.
std::set<HWND>& ComboBoxes() {
    static std::set<HWND> Boxes;
    return Boxes;
}

// What every control's peer does for the common part of the contract.
template <class TPeer> class TWin32Peer : public TPeer, public TWin32Control {
public:
    TWin32Peer(TFormPeer& Parent, const wchar_t* Class, DWORD Style, DWORD ExStyle)
        : FForm(static_cast<TWin32Form&>(Parent)) {
        FWindow = ::CreateWindowExW(
            ExStyle, Class, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | Style, 0, 0, 0, 0,
            FForm.FWindow, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(FForm.NextControlId())),
            Instance(), nullptr);
        if (FWindow == nullptr) {
            throw EOutOfResources(u"Error creating window");
        }
        Bind(FWindow, this);
        if (FForm.Font() != nullptr) {
            ::SendMessageW(FWindow, WM_SETFONT, reinterpret_cast<WPARAM>(FForm.Font()), FALSE);
        }
    }
    ~TWin32Peer() override {
        Unbind(FWindow);
        ::DestroyWindow(FWindow);
    }
    TWin32Peer(const TWin32Peer&) = delete;
    TWin32Peer& operator=(const TWin32Peer&) = delete;

    void SetBounds(const TRect& Place) override {
        ::MoveWindow(FWindow, Scale(Place.Left), Scale(Place.Top), Scale(Place.Width),
                     Scale(Place.Height), TRUE);
    }
    void SetEnabled(bool Enabled) override { ::EnableWindow(FWindow, Enabled ? TRUE : FALSE); }
    void SetVisible(bool Visible) override { ::ShowWindow(FWindow, Visible ? SW_SHOW : SW_HIDE); }
    void SetFocus() override { FForm.FocusWhenActive(FWindow); }
    bool Focused() const override {
        HWND Focus = ::GetFocus();
        return Focus != nullptr && (Focus == FWindow || ::IsChild(FWindow, Focus));
    }
    void SetColor(TColor Color) override {
        FaceColor = Color == clBtnFace;
        ::InvalidateRect(FWindow, nullptr, TRUE);
    }
    void SetAccessibleText(const std::u16string& Name, const std::u16string& Description) override {
        Annotate(FWindow, Name, Description);
    }

    HWND FWindow = nullptr;

protected:
    TWin32Form& FForm;
};

// Suppresses the reports of what the program itself does to a control.
class TProgramChange {
public:
    explicit TProgramChange(int& Depth) : FDepth(Depth) { ++FDepth; }
    ~TProgramChange() { --FDepth; }
    TProgramChange(const TProgramChange&) = delete;
    TProgramChange& operator=(const TProgramChange&) = delete;

private:
    int& FDepth;
};

// ---------------------------------------------------------------------------------------------
// A drop-down COMBOBOX (CBS_DROPDOWN, unsorted) with its own edit field.
//
// The edit field is subclassed: typed characters and Backspace go to the rules; every other
// edit the field makes itself (Delete, paste, cut, undo, its context menu, an input method) is
// let through and reported afterwards when the text changed (a paste always). The box is
// subclassed for the picks, which the form's window procedure receives as CBN_SELCHANGE and
// CBN_SELENDOK and which are handled once the box has shown the entry in its field. The list is
// subclassed too, to answer the native box's own lookups of the field's text (when the list
// drops down, when the mouse button is let go over the arrow, after every edit): it would select
// the first entry that begins with the text, letter case aside, and write that entry into the
// field. The lookups find nothing, and the list's current row is always the component's
// ItemIndex.
class TWin32ComboBox final : public TWin32Peer<TComboBoxPeer>, public TWin32FontFollower {
public:
    TWin32ComboBox(TComboBox& Box, TFormPeer& Parent)
        : TWin32Peer(Parent, WC_COMBOBOXW, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 0),
          FBox(Box) {
        COMBOBOXINFO Info{};
        Info.cbSize = sizeof Info;
        ::GetComboBoxInfo(FWindow, &Info);
        FEdit = Info.hwndItem;
        FList = Info.hwndList;
        Bind(FEdit, this);
        Bind(FList, this);
        ::SendMessageW(FWindow, CB_LIMITTEXT, 0, 0);
        ::SendMessageW(FWindow, CB_SETMINVISIBLE, TComboBox::DropDownCount, 0);
        ::SendMessageW(FEdit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(0, 0));
        ::SetWindowSubclass(FWindow, BoxProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
        ::SetWindowSubclass(FEdit, EditProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
        ::SetWindowSubclass(FList, ListProcedure, 1, reinterpret_cast<DWORD_PTR>(this));
        ComboBoxes().insert(FWindow);
    }

    ~TWin32ComboBox() override {
        ComboBoxes().erase(FWindow);
        ::RemoveWindowSubclass(FList, ListProcedure, 1);
        ::RemoveWindowSubclass(FEdit, EditProcedure, 1);
        ::RemoveWindowSubclass(FWindow, BoxProcedure, 1);
        Unbind(FEdit);
        Unbind(FList);
    }

    void SetBounds(const TRect& Place) override {
        FPlace = Place;
        Layout();
    }

    void FontChanged() override {
        // The font's own margins would take their room from the text of a narrow box; the box's
        // own border keeps the text off its edge.
        ::SendMessageW(FEdit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(0, 0));
        Layout();
    }

    void SetAccessibleText(const std::u16string& Name, const std::u16string& Description) override {
        Annotate(FWindow, Name, Description);
        Annotate(FEdit, Name, Description);
    }

    TComboField Field() const override {
        TComboField Shown;
        Shown.Text = WindowText(FEdit);
        if (::GetFocus() != FEdit && FParked.Text == Shown.Text) {
            return FParked;
        }
        DWORD Start = 0;
        DWORD End = 0;
        ::SendMessageW(FEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&Start),
                       reinterpret_cast<LPARAM>(&End));
        // The edit control tells the highlighted range, not which end the caret is at: the
        // caret is taken to be at its end, where typing and completion leave it.
        Shown.Anchor = static_cast<int>(Start);
        Shown.Caret = static_cast<int>(End);
        return Shown;
    }

    void ShowField(const TComboField& Shown) override {
        {
            const TProgramChange Quiet(FProgramChanges);
            if (WindowText(FEdit) != Shown.Text) {
                ReplaceFieldText(Shown.Text);
            }
            ::SendMessageW(FEdit, EM_SETSEL, static_cast<WPARAM>(Shown.Anchor), Shown.Caret);
            FParked = {};
            ShowStartWhenUnfocused();
        }
        SyncList();
    }

    void Backspace() override {
        const TProgramChange Quiet(FProgramChanges);
        ::SendMessageW(FEdit, WM_CHAR, VK_BACK, 0);
    }

    void ShowItemIndex(int Index) override {
        FIndex = Index;
        SyncList();
    }

    void EntriesAdded() override {
        const TComboEntries& Entries = FBox.Items().Entries();
        const auto Count = static_cast<int>(Entries.size());
        // The list grows by doubling its storage, so that filling it costs one copy per
        // entry, not one per entry already there.
        if (Count > FCapacity) {
            const int More = FCapacity < 16 ? 16 : FCapacity;
            ::SendMessageW(FWindow, CB_INITSTORAGE, static_cast<WPARAM>(More),
                           static_cast<LPARAM>(More) * 16);
            FCapacity += More;
        }
        const TProgramChange Quiet(FProgramChanges);
        const LRESULT Added = ::SendMessageW(FWindow, CB_ADDSTRING, 0,
                                             reinterpret_cast<LPARAM>(Wide(Entries.back())));
        if (Added == CB_ERR || Added == CB_ERRSPACE) {
            throw EOutOfResources(u"Unable to insert a line");
        }
    }

    bool CanHold(int Count) const override { return Count >= 0 && Count < INT_MAX; }

    void Command(WORD Code) override {
        if (FProgramChanges > 0) {
            return;
        }
        switch (Code) {
        case CBN_SELCHANGE:
            if (FListKey && !FPickPosted &&
                ::SendMessageW(FWindow, CB_GETCURSEL, 0, 0) == static_cast<LRESULT>(FIndex)) {
                // A list key at either end of the list moves nothing, and picks nothing. The
                // box writes the entry into the field all the same (in the entry's letters);
                // the field's own text comes back, wholly highlighted, as the box leaves it when
                // the two agree.
                ++FPickNotes;
                if (!FReshowPosted) {
                    FReshow = Field();
                    FReshowPosted = ::PostMessageW(FWindow, WM_KV_RESHOW, 0, 0) != FALSE;
                }
                break;
            }
            NotePick();
            break;
        case CBN_SELENDOK: {
            // Sent before CBN_SELCHANGE for a click in the list or a key on the closed box, and
            // alone when Return or a click on the arrow closes the open list. The keys that
            // moved the open list's row have picked as they went, so closing it picks only a row
            // that the mouse pointer moved to.
            const auto Row = static_cast<int>(::SendMessageW(FWindow, CB_GETCURSEL, 0, 0));
            if (Row != FIndex) {
                NotePick();
            }
            break;
        }
        case CBN_CLOSEUP:
            // A list closed without a pick (Escape, or the pointer having moved the row) starts
            // at the selected entry again.
            if (!FPickPosted) {
                SyncList();
            }
            break;
        default:
            break;
        }
    }

    void CloseDropDown() {
        if (::SendMessageW(FWindow, CB_GETDROPPEDSTATE, 0, 0) != FALSE) {
            const TProgramChange Quiet(FProgramChanges);
            ::SendMessageW(FWindow, CB_SHOWDROPDOWN, FALSE, 0);
        }
    }

    HWND FEdit = nullptr;
    HWND FList = nullptr;

private:
    // The box at its place, its closed height the place's whatever the font: the box makes
    // itself as high as its selection field and a border, so the field's height is set so that
    // the whole box is exactly that high. The list below shows up to 8 entries.
    void Layout() {
        const int Height = Scale(FPlace.Height);
        ::MoveWindow(FWindow, Scale(FPlace.Left), Scale(FPlace.Top), Scale(FPlace.Width),
                     Height + Scale(200), TRUE);
        // Each try corrects the height asked for by what the box then measures, never by what
        // it reports: Wine's box makes the field two pixels higher than asked and reports that
        // height, so a value worked out from the report misses by two in any font whose own
        // field height is not the place's (Liberation Sans: 23 pixels in place of 21).
        auto Field =
            static_cast<int>(::SendMessageW(FWindow, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        for (int Try = 0; Try < 3 && Height > 0; ++Try) {
            RECT Closed{};
            ::GetWindowRect(FWindow, &Closed);
            const int Outer = static_cast<int>(Closed.bottom - Closed.top);
            if (Outer == Height || Field + Height - Outer <= 0) {
                break;
            }
            Field += Height - Outer;
            ::SendMessageW(FWindow, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Field);
        }
        const TProgramChange Quiet(FProgramChanges);
        ShowStartWhenUnfocused();
    }

    // A box without the focus shows its text from the start, as far as it fits (the caret at
    // the end of a text wider than the field would scroll its start out of sight). The
    // highlight and caret are kept aside for Field: a box that takes the focus highlights its
    // whole text anyway.
    void ShowStartWhenUnfocused() {
        if (::GetFocus() == FEdit) {
            return;
        }
        const TComboField Shown = Field();
        ::SendMessageW(FEdit, EM_SETSEL, 0, 0);
        ::SendMessageW(FEdit, EM_SCROLLCARET, 0, 0);
        FParked = Shown;
    }

    void ReplaceFieldText(const std::u16string& Text) {
        if (!FForm.Showing()) {
            // The first text is the window's own, no edit for Ctrl+Z to take back.
            ::SetWindowTextW(FEdit, Wide(Text));
            return;
        }
        // Replaced as an edit the field can undo (Ctrl+Z brings back the text as typed before a
        // completion), unlike WM_SETTEXT, which empties the undo history.
        ::SendMessageW(FEdit, EM_SETSEL, 0, -1);
        ::SendMessageW(FEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Wide(Text)));
    }

    // The list's current row is the selected entry, whatever the native box chose.
    void SyncList() {
        const TProgramChange Quiet(FProgramChanges);
        ::SendMessageW(FList, LB_SETCURSEL, static_cast<WPARAM>(FIndex), 0);
        if (FIndex < 0) {
            ::SendMessageW(FList, LB_SETCARETINDEX, 0, FALSE);
        }
    }

    // A click in the list notifies twice; one pick, handled once the field shows the entry. The
    // row is taken as it is now, before the native box may look the field's text up again.
    void NotePick() {
        ++FPickNotes;
        FPickRow = static_cast<int>(::SendMessageW(FWindow, CB_GETCURSEL, 0, 0));
        if (!FPickPosted) {
            FPickPosted = ::PostMessageW(FWindow, WM_KV_PICK, 0, 0) != FALSE;
        }
    }

    void ReportEdit() {
        ++FReports;
        FBox.UserEdited();
    }

    // Lets the field handle Message itself and reports the user's edit when its text changed
    // (or, with Always, whenever it did not report it already and no pick came of it).
    LRESULT LetFieldEdit(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                         bool Always = false) {
        const std::u16string Before = WindowText(FEdit);
        const unsigned Reports = FReports;
        const unsigned Picks = FPickNotes;
        const LRESULT Result = ::DefSubclassProc(Window, Message, WParam, LParam);
        if (FReports == Reports && FPickNotes == Picks && (Always || WindowText(FEdit) != Before)) {
            ReportEdit();
        }
        return Result;
    }

    bool Dropped() const { return ::SendMessageW(FWindow, CB_GETDROPPEDSTATE, 0, 0) != FALSE; }

    // A character the field would insert: offered to the rules as typing (a surrogate pair as
    // one character, once both halves have come), else inserted by the field as usual.
    LRESULT Typed(HWND Window, WPARAM WParam, LPARAM LParam) {
        using kvotarium::unicode::IsHighSurrogate;
        using kvotarium::unicode::IsLowSurrogate;
        const auto Char = static_cast<wchar_t>(WParam);
        if (IsHighSurrogate(Char)) {
            FHighSurrogate = Char;
            return 0;
        }
        std::u16string Text;
        if (IsLowSurrogate(Char) && FHighSurrogate != 0) {
            Text = {static_cast<char16_t>(FHighSurrogate), static_cast<char16_t>(Char)};
        } else {
            Text = {static_cast<char16_t>(Char)};
        }
        const wchar_t High = FHighSurrogate;
        FHighSurrogate = 0;
        if (FBox.UserTyped(Text)) {
            return 0;
        }
        // No entry begins with it: the field inserts it as usual, so that its undo history
        // keeps the keystroke.
        const std::u16string Before = WindowText(FEdit);
        if (Text.size() == 2) {
            ::DefSubclassProc(Window, WM_CHAR, static_cast<WPARAM>(High), LParam);
        }
        const LRESULT Result = ::DefSubclassProc(Window, WM_CHAR, WParam, LParam);
        if (WindowText(FEdit) != Before) {
            ReportEdit();
        }
        return Result;
    }

    LRESULT EditMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
        if (Message == WM_KILLFOCUS) {
            // The caret left at the end of a text wider than the field (the first text, or a
            // short one typed over it) keeps the field scrolled past the text's start, and a box
            // narrower than a short text shows nothing of it at all.
            const LRESULT Result = ::DefSubclassProc(Window, Message, WParam, LParam);
            const TProgramChange Quiet(FProgramChanges);
            FParked = {};
            ShowStartWhenUnfocused();
            return Result;
        }
        if (FProgramChanges > 0) {
            return ::DefSubclassProc(Window, Message, WParam, LParam);
        }
        switch (Message) {
        case WM_CHAR:
            switch (WParam) {
            case VK_BACK:
                FBox.UserBackspace();
                return 0;
            case 0x01: // Ctrl+A
                FBox.UserSelectAll();
                return 0;
            case VK_RETURN:
            case VK_ESCAPE:
            case '\n':
                // Enter neither inserts the text into the list nor picks an entry (the open
                // list has taken its Enter and Escape as keys already).
                return 0;
            default:
                break;
            }
            // A control character (Ctrl+V, Ctrl+Backspace, Tab) is a key of the field's.
            if (const auto Unit = static_cast<char16_t>(WParam);
                kvotarium::unicode::IsSurrogate(Unit) ||
                ComboRules::IsTypedText(std::u16string_view(&Unit, 1))) {
                return Typed(Window, WParam, LParam);
            }
            return LetFieldEdit(Window, Message, WParam, LParam);
        case WM_GETDLGCODE: {
            // Escape and Enter close an open list rather than going to the form as dialog keys.
            const LRESULT Code = ::DefSubclassProc(Window, Message, WParam, LParam);
            const auto* Key = reinterpret_cast<const MSG*>(LParam);
            if (Key != nullptr && Key->message == WM_KEYDOWN &&
                (Key->wParam == VK_ESCAPE || Key->wParam == VK_RETURN) && Dropped()) {
                return Code | DLGC_WANTMESSAGE;
            }
            return Code;
        }
        case WM_PASTE: {
            const bool HasText = ::IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
            return LetFieldEdit(Window, Message, WParam, LParam, HasText);
        }
        case WM_CUT: {
            const TComboField Now = Field();
            return LetFieldEdit(Window, Message, WParam, LParam, Now.HasSelection());
        }
        case WM_KEYDOWN: {
            if ((WParam == VK_ESCAPE || WParam == VK_RETURN) && Dropped()) {
                // The open list's own keys: the box closes it, with a pick on Enter when the
                // pointer has moved its row.
                return ::SendMessageW(FWindow, WM_KEYDOWN, WParam, LParam);
            }
            // The field hands these on to the list (the wheel comes here as Up and Down too).
            const bool ListKey =
                WParam == VK_UP || WParam == VK_DOWN || WParam == VK_PRIOR || WParam == VK_NEXT;
            const bool Outer = FListKey;
            FListKey = ListKey;
            const LRESULT Result = LetFieldEdit(Window, Message, WParam, LParam);
            FListKey = Outer;
            return Result;
        }
        case WM_SYSKEYDOWN:
        case WM_CLEAR:
        case WM_UNDO:
        case EM_UNDO:
        case WM_CONTEXTMENU:
        case WM_IME_CHAR:
        case WM_IME_COMPOSITION:
        case WM_IME_ENDCOMPOSITION:
            return LetFieldEdit(Window, Message, WParam, LParam);
        default:
            return ::DefSubclassProc(Window, Message, WParam, LParam);
        }
    }

    LRESULT BoxMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
        switch (Message) {
        case WM_KV_PICK: {
            FPickPosted = false;
            if (FPickRow >= 0 && FPickRow < FBox.Items().Count()) {
                FBox.UserPicked(FPickRow);
            } else {
                SyncList();
            }
            return 0;
        }
        case WM_LBUTTONDBLCLK:
            // The box's class takes double clicks, which the box ignores: a second click on the
            // arrow soon after the first would leave the list as it is.
            return ::DefSubclassProc(Window, WM_LBUTTONDOWN, WParam, LParam);
        case WM_KV_RESHOW:
            // The field's own text back, and the whole of it highlighted, as the key left it.
            FReshowPosted = false;
            ShowField(FReshow);
            FBox.UserSelectAll();
            return 0;
        default:
            return ::DefSubclassProc(Window, Message, WParam, LParam);
        }
    }

    // The native box's lookups of the field's text: LB_FINDSTRING, then the row found made the
    // current, caret and top row. Finding nothing, the box leaves the field alone; the row is the
    // selected entry's.
    LRESULT ListMessage(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
        if (FProgramChanges == 0) {
            switch (Message) {
            case LB_FINDSTRING:
                return LB_ERR;
            case LB_SETCURSEL:
                WParam = static_cast<WPARAM>(FIndex);
                break;
            case LB_SETCARETINDEX:
            case LB_SETTOPINDEX:
                WParam = static_cast<WPARAM>(FIndex < 0 ? 0 : FIndex);
                break;
            default:
                break;
            }
        }
        return ::DefSubclassProc(Window, Message, WParam, LParam);
    }

    static LRESULT CALLBACK EditProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                          UINT_PTR /*Id*/, DWORD_PTR Data) {
        auto* Self = reinterpret_cast<TWin32ComboBox*>(Data);
        return Guarded([&] { return Self->EditMessage(Window, Message, WParam, LParam); }, 0);
    }

    static LRESULT CALLBACK ListProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                          UINT_PTR /*Id*/, DWORD_PTR Data) {
        auto* Self = reinterpret_cast<TWin32ComboBox*>(Data);
        return Guarded([&] { return Self->ListMessage(Window, Message, WParam, LParam); }, 0);
    }

    static LRESULT CALLBACK BoxProcedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                         UINT_PTR /*Id*/, DWORD_PTR Data) {
        auto* Self = reinterpret_cast<TWin32ComboBox*>(Data);
        return Guarded([&] { return Self->BoxMessage(Window, Message, WParam, LParam); }, 0);
    }

    TComboBox& FBox;
    TRect FPlace;
    TComboField FParked;
    TComboField FReshow;
    int FIndex = -1;
    int FPickRow = -1;
    int FCapacity = 0;
    int FProgramChanges = 0;
    unsigned FReports = 0;
    unsigned FPickNotes = 0;
    bool FPickPosted = false;
    bool FReshowPosted = false;
    bool FListKey = false;
    wchar_t FHighSurrogate = 0;
};

// ---------------------------------------------------------------------------------------------

class TWin32Edit final : public TWin32Peer<TEditPeer> {
public:
    explicit TWin32Edit(TFormPeer& Parent)
        : TWin32Peer(Parent, WC_EDITW, ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE) {
        ::SendMessageW(FWindow, EM_SETLIMITTEXT, 0, 0);
    }

    std::u16string Text() const override { return WindowText(FWindow); }
    void SetText(const std::u16string& NewText) override {
        ::SetWindowTextW(FWindow, Wide(NewText));
        ::SendMessageW(FWindow, EM_SETSEL, 0, 0);
        ::SendMessageW(FWindow, EM_SCROLLCARET, 0, 0);
    }
};

// ---------------------------------------------------------------------------------------------
// A multi-line EDIT: word wrap at its width (no ES_AUTOHSCROLL), no scroll bars, CR LF lines.
class TWin32Memo final : public TWin32Peer<TMemoPeer> {
public:
    TWin32Memo(TMemo& Memo, TFormPeer& Parent)
        : TWin32Peer(Parent, WC_EDITW, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_LEFT,
                     WS_EX_CLIENTEDGE),
          FMemo(Memo) {
        ::SendMessageW(FWindow, EM_SETLIMITTEXT, 0, 0);
        ::SetWindowSubclass(FWindow, Procedure, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~TWin32Memo() override { ::RemoveWindowSubclass(FWindow, Procedure, 1); }

    std::u16string Text() const override { return WindowText(FWindow); }
    void SetText(const std::u16string& NewText) override {
        const TProgramChange Quiet(FProgramChanges);
        ::SetWindowTextW(FWindow, Wide(NewText));
    }

    void Command(WORD Code) override {
        if (Code == EN_CHANGE && FProgramChanges == 0) {
            FMemo.UserEdited();
        }
    }

private:
    // Tab moves the focus on, as in the other fields: a multi-line edit would take it as a
    // character.
    static LRESULT CALLBACK Procedure(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                      UINT_PTR /*Id*/, DWORD_PTR /*Data*/) {
        const LRESULT Result = ::DefSubclassProc(Window, Message, WParam, LParam);
        if (Message == WM_GETDLGCODE) {
            const auto* Key = reinterpret_cast<const MSG*>(LParam);
            if (Key != nullptr && Key->message == WM_KEYDOWN && Key->wParam == VK_TAB) {
                // DLGC_WANTALLKEYS is DLGC_WANTMESSAGE: neither, so that the dialog keys move on.
                return Result & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
            }
            return Result & ~DLGC_WANTTAB;
        }
        return Result;
    }

    TMemo& FMemo;
    int FProgramChanges = 0;
};

// ---------------------------------------------------------------------------------------------

class TWin32Button final : public TWin32Peer<TButtonPeer> {
public:
    TWin32Button(TButton& Button, TFormPeer& Parent)
        : TWin32Peer(Parent, WC_BUTTONW, BS_PUSHBUTTON, 0), FButton(Button) {}

    void SetCaption(const std::u16string& Caption) override {
        ::SetWindowTextW(FWindow, Wide(Caption));
    }

    void Command(WORD Code) override {
        if (Code == BN_CLICKED) {
            FButton.UserClicked();
        }
    }

private:
    TButton& FButton;
};

} // namespace

void CloseDropDowns() {
    for (HWND Box : ComboBoxes()) {
        if (auto* Peer = dynamic_cast<TWin32ComboBox*>(ControlOf(Box))) {
            Peer->CloseDropDown();
        }
    }
}

} // namespace Win32Backend

std::unique_ptr<TComboBoxPeer> CreateComboBoxPeer(TComboBox& Box, TFormPeer& Parent) {
    return std::make_unique<Win32Backend::TWin32ComboBox>(Box, Parent);
}

std::unique_ptr<TEditPeer> CreateEditPeer(TEdit& /*Edit*/, TFormPeer& Parent) {
    return std::make_unique<Win32Backend::TWin32Edit>(Parent);
}

std::unique_ptr<TMemoPeer> CreateMemoPeer(TMemo& Memo, TFormPeer& Parent) {
    return std::make_unique<Win32Backend::TWin32Memo>(Memo, Parent);
}

std::unique_ptr<TButtonPeer> CreateButtonPeer(TButton& Button, TFormPeer& Parent) {
    return std::make_unique<Win32Backend::TWin32Button>(Button, Parent);
}

HWND Win32Window(const TControl* Control) {
    if (auto* Peer = dynamic_cast<Win32Backend::TWin32Peer<TComboBoxPeer>*>(&Control->Peer())) {
        return Peer->FWindow;
    }
    if (auto* Peer = dynamic_cast<Win32Backend::TWin32Peer<TEditPeer>*>(&Control->Peer())) {
        return Peer->FWindow;
    }
    if (auto* Peer = dynamic_cast<Win32Backend::TWin32Peer<TMemoPeer>*>(&Control->Peer())) {
        return Peer->FWindow;
    }
    if (auto* Peer = dynamic_cast<Win32Backend::TWin32Peer<TButtonPeer>*>(&Control->Peer())) {
        return Peer->FWindow;
    }
    return nullptr;
}

HWND Win32EditField(const TComboBox* Box) {
    return dynamic_cast<Win32Backend::TWin32ComboBox&>(Box->Peer()).FEdit;
}
