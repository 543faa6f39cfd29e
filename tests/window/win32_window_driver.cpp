// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32_window_driver.h"

#include <commctrl.h>

// Keeps the form's handle in FForm, which Pump compares each message's root window with; the
// closing Pump needs it to treat the form's keys as dialog keys.
void TWin32WindowDriver::Show(TForm1& Form) {
    FForm = Win32Window(&Form);
    Form.Show();
    ::SetForegroundWindow(FForm);
    ::SetActiveWindow(FForm);
    Pump();
}

// Empties the thread's message queue and returns without waiting, so messages posted by the
// handlers it runs are handled in the same call.
void TWin32WindowDriver::Pump() const {
    MSG Message{};
    while (::PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
        // GA_ROOT climbs from a nested field, such as a box's edit, to its top-level window.
        // IsWindow is asked for each message, as an earlier one may have destroyed the form.
        // IsDialogMessageW has already dispatched what it accepts, so dispatching it again would
        // play the key twice.
        HWND Root = Message.hwnd != nullptr ? ::GetAncestor(Message.hwnd, GA_ROOT) : nullptr;
        if (FForm != nullptr && Root == FForm && ::IsWindow(FForm) &&
            ::IsDialogMessageW(Root, &Message)) {
            continue;
        }
        ::TranslateMessage(&Message);
        ::DispatchMessageW(&Message);
    }
}

// Posted, not sent, so that the key passes through Pump, where dialog navigation and
// TranslateMessage see it. Both messages are addressed before either is handled: a key that moves
// the focus still has its release delivered to the old field. Bits 30 and 31 of the release's
// flags say the key was down and is going up.
void TWin32WindowDriver::Key(WPARAM VirtualKey) {
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, VirtualKey, 1);
    ::PostMessageW(::GetFocus(), WM_KEYUP, VirtualKey, static_cast<LPARAM>(0xC0000001));
    Pump();
}

// Plays no Tab key: it sets the focus and selects the whole text, as dialog navigation does on
// entering a field.
void TWin32WindowDriver::TabInto(TControl* Control) {
    auto* Box = dynamic_cast<TComboBox*>(Control);
    HWND Field = Box != nullptr ? Win32EditField(Box) : Win32Window(Control);
    ::SetFocus(Field);
    ::SendMessageW(Field, EM_SETSEL, 0, -1);
    Pump();
}

void TWin32WindowDriver::Type(TControl* Control, std::u16string_view Text) {
    auto* Box = dynamic_cast<TComboBox*>(Control);
    HWND Field = Box != nullptr ? Win32EditField(Box) : Win32Window(Control);
    // A field that already has the focus is left alone, so the text goes in at its present caret
    // or selection.
    if (::GetFocus() != Field) {
        ::SetFocus(Field);
        Pump();
    }
    TypeHere(Text);
}

void TWin32WindowDriver::TypeHere(std::u16string_view Text) {
    // The focus is read again for each character, so if handling one moves the focus, the rest go
    // to the new field.
    for (const char16_t C : Text) {
        ::PostMessageW(::GetFocus(), WM_CHAR, C, 1);
        Pump();
    }
}

void TWin32WindowDriver::Press(TKey Key, unsigned Modifiers) {
    // Posted messages leave the keyboard state as it was, so a modifier has to be expressed by the
    // message itself. Only Ctrl+A, Alt with a key, and plain keys are played; other combinations
    // fail the assertion and send nothing.
    const auto VirtualKey = static_cast<WPARAM>(NamesOf(Key).VirtualKey);
    if (Modifiers == Ctrl && Key == TKey::A) {
        // What the keyboard's translation makes of Ctrl+A: the control character.
        TypeHere(u"\x01");
    } else if (Modifiers == Alt) {
        // A key with Alt held is a system key, bit 29 of its flags set.
        ::PostMessageW(::GetFocus(), WM_SYSKEYDOWN, VirtualKey, static_cast<LPARAM>(0x20000001));
        Pump();
    } else {
        ASSERT_EQ(Modifiers, NoModifier) << "a modifier this driver does not play";
        this->Key(VirtualKey);
    }
}

// One message carries all the notches, positive away from the user: -2 gives -240, whose sign
// survives in the high word through the cast to short.
void TWin32WindowDriver::Wheel(TComboBox* Box, int Notches) {
    ::SendMessageW(Win32Window(Box), WM_MOUSEWHEEL,
                   MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(Notches * WHEEL_DELTA))), 0);
    Pump();
}

void TWin32WindowDriver::PickWithMouse(TComboBox* Box, int Row) {
    const auto [List, Item] = DropDownRow(Win32Window(Box), Row);
    Pump();
    const LPARAM At = MAKELPARAM((Item.left + Item.right) / 2, (Item.top + Item.bottom) / 2);
    ::SendMessageW(List, WM_LBUTTONDOWN, MK_LBUTTON, At);
    ::SendMessageW(List, WM_LBUTTONUP, 0, At);
    Pump();
}

// Opens the list and leaves it open for the caller. The rectangle is in the list's client
// coordinates, ready for mouse messages sent to the list.
std::pair<HWND, RECT> TWin32WindowDriver::DropDownRow(HWND Box, int Row) {
    ::SendMessageW(Box, CB_SHOWDROPDOWN, TRUE, 0);
    COMBOBOXINFO Info{};
    // GetComboBoxInfo fails unless the size is filled in first.
    Info.cbSize = sizeof Info;
    ::GetComboBoxInfo(Box, &Info);
    RECT Item{};
    ::SendMessageW(Info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(Row),
                   reinterpret_cast<LPARAM>(&Item));
    return {Info.hwndList, Item};
}

// Press is the button-down message to play; rcButton is in the box's own client coordinates, so
// both messages go to the box.
void TWin32WindowDriver::ClickArrow(HWND Box, UINT Press) {
    COMBOBOXINFO Info{};
    Info.cbSize = sizeof Info;
    ::GetComboBoxInfo(Box, &Info);
    const LPARAM At = MAKELPARAM((Info.rcButton.left + Info.rcButton.right) / 2,
                                 (Info.rcButton.top + Info.rcButton.bottom) / 2);
    ::PostMessageW(Box, Press, MK_LBUTTON, At);
    ::PostMessageW(Box, WM_LBUTTONUP, 0, At);
    Pump();
}

void TWin32WindowDriver::Click(TButton* Button) {
    HWND Native = Win32Window(Button);
    RECT Client{};
    ::GetClientRect(Native, &Client);
    const LPARAM At = MAKELPARAM(Client.right / 2, Client.bottom / 2);
    ::PostMessageW(Native, WM_LBUTTONDOWN, MK_LBUTTON, At);
    ::PostMessageW(Native, WM_LBUTTONUP, 0, At);
    Pump();
}

std::u16string TWin32WindowDriver::TextOf(HWND Window) {
    // One extra unit holds the terminator; the resize to the copied count drops it. For "abc" the
    // buffer is 4 long and ends up 3.
    std::u16string Text(static_cast<std::size_t>(::GetWindowTextLengthW(Window)) + 1, u'\0');
    Text.resize(static_cast<std::size_t>(::GetWindowTextW(
        Window, reinterpret_cast<wchar_t*>(Text.data()), static_cast<int>(Text.size()))));
    return Text;
}

std::u16string TWin32WindowDriver::ClassOf(HWND Window) {
    // Zeroed, so a null window, such as the missing parent of a top-level one, gives an empty
    // name.
    wchar_t Name[64] = {};
    ::GetClassNameW(Window, Name, 64);
    return reinterpret_cast<const char16_t*>(Name);
}

// Left, top, width and height in the parent's client area: screen corners (110, 220) and (210,
// 241) under a client origin of (100, 200) give 10, 20, 100, 21.
TRect TWin32WindowDriver::PlaceOf(HWND Control) {
    RECT Outer{};
    ::GetWindowRect(Control, &Outer);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(Control), reinterpret_cast<POINT*>(&Outer), 2);
    return {Outer.left, Outer.top, Outer.right - Outer.left, Outer.bottom - Outer.top};
}

std::pair<DWORD, DWORD> TWin32WindowDriver::HighlightOf(HWND Field) {
    // Both values stay MAXDWORD if the window does not answer EM_GETSEL; the overload for a box
    // then returns -1 for each.
    DWORD Start = MAXDWORD;
    DWORD End = MAXDWORD;
    ::SendMessageW(Field, EM_GETSEL, reinterpret_cast<WPARAM>(&Start),
                   reinterpret_cast<LPARAM>(&End));
    return {Start, End};
}

// The focus inside a box is on its inner edit, so the parent is returned to match the handle
// Win32Window gives for the box.
HWND TWin32WindowDriver::FocusedControl() {
    HWND Focus = ::GetFocus();
    if (Focus != nullptr && ClassOf(::GetParent(Focus)) == u"ComboBox") {
        return ::GetParent(Focus);
    }
    return Focus;
}

std::u16string TWin32WindowDriver::TextOf(const TControl* Control) {
    if (const auto* Box = dynamic_cast<const TComboBox*>(Control)) {
        return TextOf(Win32EditField(Box));
    }
    return TextOf(Win32Window(Control));
}

TRect TWin32WindowDriver::PlaceOf(const TControl* Control) {
    return PlaceOf(Win32Window(Control));
}

std::u16string TWin32WindowDriver::CaptionOf(const TForm1& Form) {
    return TextOf(Win32Window(&Form));
}

std::pair<int, int> TWin32WindowDriver::ClientSizeOf(const TForm1& Form) {
    RECT Client{};
    ::GetClientRect(Win32Window(&Form), &Client);
    return {Client.right - Client.left, Client.bottom - Client.top};
}

std::vector<std::u16string> TWin32WindowDriver::EntriesOf(const TComboBox* Box) {
    HWND Combo = Win32Window(Box);
    std::vector<std::u16string> Entries;
    const auto Count = ::SendMessageW(Combo, CB_GETCOUNT, 0, 0);
    for (LRESULT Row = 0; Row < Count; ++Row) {
        std::u16string Entry(
            static_cast<std::size_t>(::SendMessageW(Combo, CB_GETLBTEXTLEN, Row, 0)) + 1, u'\0');
        Entry.resize(
            static_cast<std::size_t>(::SendMessageW(Combo, CB_GETLBTEXT, static_cast<WPARAM>(Row),
                                                    reinterpret_cast<LPARAM>(Entry.data()))));
        Entries.push_back(Entry);
    }
    return Entries;
}

int TWin32WindowDriver::RowOf(const TComboBox* Box) {
    // CB_ERR, which is -1, when no row is selected.
    return static_cast<int>(::SendMessageW(Win32Window(Box), CB_GETCURSEL, 0, 0));
}

bool TWin32WindowDriver::ListOpen(const TComboBox* Box) {
    return ::SendMessageW(Win32Window(Box), CB_GETDROPPEDSTATE, 0, 0) != FALSE;
}

std::pair<int, int> TWin32WindowDriver::HighlightOf(const TComboBox* Box) {
    const auto [Start, End] = HighlightOf(Win32EditField(Box));
    return {static_cast<int>(Start), static_cast<int>(End)};
}

// Compares the focused handle with each designed control's; null when the focus is nowhere or on a
// window outside the design.
TControl* TWin32WindowDriver::Focused(const TForm1& Form) {
    HWND Focus = FocusedControl();
    for (const Design::TControl& Designed : Design::Controls) {
        TControl* Control = FieldNamed(Form, Designed.Name);
        if (Focus != nullptr && Win32Window(Control) == Focus) {
            return Control;
        }
    }
    return nullptr;
}

// One object, built at the first call and shared with WindowDriver, so a Pump through either
// accessor knows the form last shown.
TWin32WindowDriver& Win32Driver() {
    static TWin32WindowDriver Driver;
    return Driver;
}

TWindowDriver& WindowDriver() {
    return Win32Driver();
}
