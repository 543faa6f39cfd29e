// SPDX-License-Identifier: GPL-3.0-or-later
// The window on the Win32 backend, under Wine, for what is Win32's own: the standard controls'
// classes, styles, font and colours, their accessible names, the native list's own look-up, the
// fields' own undo, the real message box and the system's messages. What the user does in the
// window is in window_scenarios.cpp, run on every backend; this file drives the same real
// controls through the same driver (win32_window_driver.h).
#include "win32_window_driver.h"

#include <commctrl.h>
#include <functional>
#include <initguid.h>
#include <map>
#include <oleacc.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using Driver = TWin32WindowDriver;

// An accessibility service that keeps what it is told: the name and the description of each
// window. (Wine's own service keeps nothing.)
class TRecordingService final : public IAccPropServices {
public:
    std::map<HWND, std::pair<std::u16string, std::u16string>> Texts;

    HRESULT WINAPI SetHwndPropStr(HWND Window, DWORD Object, DWORD Child, MSAAPROPID Property,
                                  LPCWSTR Text) override {
        if (Object != static_cast<DWORD>(OBJID_CLIENT) || Child != CHILDID_SELF) {
            return E_INVALIDARG;
        }
        auto& Kept = Texts[Window];
        if (IsEqualGUID(Property, PROPID_ACC_NAME)) {
            Kept.first = reinterpret_cast<const char16_t*>(Text);
        } else if (IsEqualGUID(Property, PROPID_ACC_DESCRIPTION)) {
            Kept.second = reinterpret_cast<const char16_t*>(Text);
        }
        return S_OK;
    }

    HRESULT WINAPI QueryInterface(REFIID, void** Object) override {
        *Object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return 1; }
    ULONG WINAPI Release() override { return 1; }
    HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                 AnnoScope) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                     AnnoScope) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ClearHwndProps(HWND, DWORD, DWORD, const MSAAPROPID*, int) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
    HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                      AnnoScope) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override {
        return E_NOTIMPL;
    }
};

TRecordingService RecordingService;

class Win32WindowTest : public WindowScenario {
protected:
    void Pump() const { Native.Pump(); }
    void Key(WPARAM VirtualKey) { Native.Key(VirtualKey); }
    // Characters posted to the focused field, control characters (Ctrl+Z: 0x1A) as they are.
    void Type(std::u16string_view Text) { Native.TypeHere(Text); }
    void Focus(TComboBox* Box) { Native.TabInto(Box); }
    void ClickArrow(HWND Box, UINT Press = WM_LBUTTONDOWN) { Native.ClickArrow(Box, Press); }
    static HWND FieldOf(const TComboBox* Box) { return Win32EditField(Box); }
    static std::u16string TextOf(HWND Window) { return Driver::TextOf(Window); }
    static std::u16string ClassOf(HWND Window) { return Driver::ClassOf(Window); }
    static std::pair<DWORD, DWORD> HighlightOf(HWND Field) { return Driver::HighlightOf(Field); }

    TWin32WindowDriver& Native = Win32Driver();
};

const std::u16string Deed = u"klarer å åpne én pakke i løpet av";

TEST_F(Win32WindowTest, TheTwelveStandardControlsInPlaceWithTheirTexts) {
    Start();
    ExpectTheDesignedWindow(Native, *Form);
    HWND Window = Win32Window(Form.get());
    const auto Style = static_cast<DWORD>(::GetWindowLongPtrW(Window, GWL_STYLE));
    EXPECT_EQ(Style & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));

    LOGFONTW Font{};
    ::GetObjectW(
        reinterpret_cast<HFONT>(::SendMessageW(Win32Window(Form->Edit1), WM_GETFONT, 0, 0)),
        sizeof Font, &Font);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(Font.lfFaceName)), Design::FontFace);
    EXPECT_EQ(Font.lfHeight, -Design::FontPixels);
    EXPECT_EQ(Font.lfCharSet, DEFAULT_CHARSET);

    // The standard controls themselves, on the window (their places and texts are checked
    // above, against the design).
    for (const Design::TControl& Designed : Design::Controls) {
        SCOPED_TRACE(Designed.Name);
        TControl* Control = FieldNamed(*Form, Designed.Name);
        HWND Handle = Win32Window(Control);
        ASSERT_NE(Handle, nullptr);
        EXPECT_EQ(::GetParent(Handle), Window);
        const auto ControlStyle = static_cast<DWORD>(::GetWindowLongPtrW(Handle, GWL_STYLE));
        const auto ExStyle = static_cast<DWORD>(::GetWindowLongPtrW(Handle, GWL_EXSTYLE));
        const std::u16string Class = ClassOf(Handle);
        if (dynamic_cast<TComboBox*>(Control) != nullptr) {
            EXPECT_EQ(Class, u"ComboBox");
            EXPECT_EQ(ControlStyle & 3U, static_cast<DWORD>(CBS_DROPDOWN));
            EXPECT_EQ(ControlStyle & CBS_SORT, 0U);
        } else if (dynamic_cast<TButton*>(Control) != nullptr) {
            EXPECT_EQ(Class, u"Button");
        } else {
            EXPECT_EQ(Class, u"Edit");
            EXPECT_NE(ExStyle & WS_EX_CLIENTEDGE, 0U);
            EXPECT_EQ(ControlStyle & (WS_HSCROLL | WS_VSCROLL), 0U);
        }
        // Every input has the face colour of buttons.
        if (Class != u"Button") {
            HWND Painted =
                Class == u"ComboBox" ? FieldOf(static_cast<TComboBox*>(Control)) : Handle;
            HDC Context = ::GetDC(Painted);
            const auto Brush = reinterpret_cast<HBRUSH>(
                ::SendMessageW(Window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(Context),
                               reinterpret_cast<LPARAM>(Painted)));
            ::ReleaseDC(Painted, Context);
            EXPECT_EQ(Brush, ::GetSysColorBrush(COLOR_BTNFACE));
        }
    }
    const auto MemoStyle =
        static_cast<DWORD>(::GetWindowLongPtrW(Win32Window(Form->Memo1), GWL_STYLE));
    EXPECT_EQ(MemoStyle & (ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL),
              static_cast<DWORD>(ES_MULTILINE | ES_WANTRETURN));
    EXPECT_FALSE(::IsWindowVisible(Win32Window(Form->Button1)));
    EXPECT_FALSE(::IsWindowEnabled(Win32Window(Form->Button1)));
}

// The names and descriptions go to the accessibility service once the window is on screen (COM
// is not started before), and before it is activated: each input has its own, a combo box's
// edit field the box's.
TEST_F(Win32WindowTest, EveryInputHasItsAccessibleNameOnceTheWindowIsShown) {
    const TAccessibilityServiceMaker Default =
        SetAccessibilityServiceMaker([]() -> IAccPropServices* { return &RecordingService; });
    RecordingService.Texts.clear();
    Form = std::make_unique<TForm1>();
    Form->AfterConstruction();
    EXPECT_TRUE(RecordingService.Texts.empty());
    Form->Show();
    std::map<HWND, std::pair<std::u16string, std::u16string>> Expected;
    for (const Design::TControl& Designed : Design::Controls) {
        if (Designed.AccessibleName == nullptr) {
            continue;
        }
        TControl* Control = FieldNamed(*Form, Designed.Name);
        Expected[Win32Window(Control)] = {Designed.AccessibleName, Designed.Description};
        if (auto* Box = dynamic_cast<TComboBox*>(Control)) {
            Expected[FieldOf(Box)] = {Designed.AccessibleName, Designed.Description};
        }
    }
    EXPECT_EQ(RecordingService.Texts, Expected);

    // Once started, a new text goes to the service at once.
    Form->Edit2->SetAccessibleText(u"svar", u"svaret");
    EXPECT_EQ(RecordingService.Texts[Win32Window(Form->Edit2)],
              std::make_pair(std::u16string(u"svar"), std::u16string(u"svaret")));
    SetAccessibilityServiceMaker(Default);
}

// Opening the list keeps the field as it is and starts at the selected entry. The native box
// would look the text up instead, letter case aside and as a prefix, and show the first entry
// it finds ("Kvinner" picked would become "kvinner", "kv" typed would become "kvinner"); Down
// would then go on from that entry. Return closes the list picking nothing, unless a key moved
// the row (and picked) already.
TEST_F(Win32WindowTest, TheOpenedListStartsAtTheSelectedEntryAndReturnAlonePicksNothing) {
    TemporaryWorkingFolder::Write("enhet.txt", "kvinner\r\nKvinner\r\nkvinne\r\nmenn\r\n");
    Start();
    HWND Box = Win32Window(Form->ComboBox2);
    HWND Field = FieldOf(Form->ComboBox2);
    int Changes = 0;
    Form->ComboBox2->OnChange = [&Changes](TObject*) { ++Changes; };
    const std::vector<std::pair<const char*, std::function<void()>>> Openings = {
        {"Alt+Down", [this] { Native.Press(TKey::Down, Alt); }},
        {"F4", [this] { Key(VK_F4); }},
        {"a click on the arrow", [this, Box] { ClickArrow(Box); }},
    };
    struct TStart {
        const char* Name;
        std::function<void()> Reach;
        std::u16string Text;
        int Index;
        std::u16string AfterDown; // Down in the opened list picks the next entry
    };
    const std::vector<TStart> Starts = {
        {"the second copy picked", [this] { Key(VK_DOWN), Key(VK_DOWN); }, u"Kvinner", 1,
         u"kvinne"},
        {"a completion in other letters", [this] { Type(u"KV"); }, u"KVinner", 0, u"Kvinner"},
        {"the third entry picked, a prefix of the first",
         [this] { Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN); }, u"kvinne", 2, u"menn"},
        {"a prefix typed back to", [this] { Type(u"kv"), Key(VK_BACK); }, u"kv", -1, u"kvinner"},
    };
    for (const auto& [How, Open] : Openings) {
        for (const TStart& From : Starts) {
            SCOPED_TRACE(std::string(How) + ", " + From.Name);
            Form->ComboBox2->SetItemIndex(-1);
            Focus(Form->ComboBox2);
            From.Reach();
            ASSERT_EQ(TextOf(Field), From.Text);
            ASSERT_EQ(Form->ComboBox2->ItemIndex(), From.Index);
            const auto Before = HighlightOf(Field);
            const int ChangesBefore = Changes;

            Open();
            ASSERT_TRUE(::SendMessageW(Box, CB_GETDROPPEDSTATE, 0, 0));
            EXPECT_EQ(TextOf(Field), From.Text);
            EXPECT_EQ(HighlightOf(Field), Before);
            EXPECT_EQ(::SendMessageW(Box, CB_GETCURSEL, 0, 0), From.Index);
            EXPECT_EQ(Form->ComboBox2->ItemIndex(), From.Index);
            Key(VK_RETURN);
            EXPECT_FALSE(::SendMessageW(Box, CB_GETDROPPEDSTATE, 0, 0));
            EXPECT_EQ(TextOf(Field), From.Text);
            EXPECT_EQ(Form->ComboBox2->ItemIndex(), From.Index);
            EXPECT_EQ(Changes, ChangesBefore);

            Open();
            Key(VK_DOWN);
            EXPECT_EQ(TextOf(Field), From.AfterDown);
            EXPECT_EQ(Changes, ChangesBefore + 1);
            Key(VK_RETURN);
            EXPECT_FALSE(::SendMessageW(Box, CB_GETDROPPEDSTATE, 0, 0));
            EXPECT_EQ(TextOf(Field), From.AfterDown);
            EXPECT_EQ(Changes, ChangesBefore + 1);
        }
    }

    // A second click on the arrow soon after the first comes as a double click, and opens the
    // list again all the same.
    ClickArrow(Box);
    ASSERT_TRUE(::SendMessageW(Box, CB_GETDROPPEDSTATE, 0, 0));
    Key(VK_ESCAPE);
    ASSERT_FALSE(::SendMessageW(Box, CB_GETDROPPEDSTATE, 0, 0));
    ClickArrow(Box, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(::SendMessageW(Box, CB_GETDROPPEDSTATE, 0, 0));
    Key(VK_ESCAPE);
}

TEST_F(Win32WindowTest, PasteCutAndUndoAreTheUsersEdits) {
    Start();
    int Changes = 0;
    Form->ComboBox6->OnChange = [&Changes](TObject*) { ++Changes; };
    HWND Field = FieldOf(Form->ComboBox6);
    Focus(Form->ComboBox6);
    Type(u"z"); // begins no entry: replaces the highlighted text as typed
    EXPECT_EQ(TextOf(Field), u"z");
    EXPECT_EQ(Changes, 1);
    Type(u"\x1A"); // Ctrl+Z: the field's own undo
    EXPECT_EQ(TextOf(Field), u"gjerning");
    EXPECT_EQ(Changes, 2);

    Type(u"\x01"); // Ctrl+A
    Type(u"k");    // completes to the deed
    ASSERT_EQ(Form->ComboBox6->ItemIndex(), 0);
    ASSERT_EQ(Changes, 3);
    Type(u"\x18"); // Ctrl+X: the completed rest to the clipboard
    EXPECT_EQ(TextOf(Field), u"k");
    EXPECT_EQ(Form->ComboBox6->ItemIndex(), -1);
    EXPECT_EQ(Changes, 4);
    Type(u"\x16"); // Ctrl+V: back again, typed by the user, so nothing is selected
    EXPECT_EQ(TextOf(Field), Deed);
    EXPECT_EQ(Form->ComboBox6->ItemIndex(), -1);
    EXPECT_EQ(Changes, 5);
}

// The first texts are the window's, not an edit the user could take back: Ctrl+Z in a box
// nobody has typed in leaves it as it is, as on Linux.
TEST_F(Win32WindowTest, UndoInAFreshBoxKeepsItsFirstText) {
    Start();
    int Changes = 0;
    Form->ComboBox6->OnChange = [&Changes](TObject*) { ++Changes; };
    HWND Field = FieldOf(Form->ComboBox6);
    Focus(Form->ComboBox6);
    Type(u"\x1A");
    EXPECT_EQ(TextOf(Field), u"gjerning");
    EXPECT_EQ(Changes, 0);
}

// The real box: owned by the window, which it disables; Ctrl+C copies it in Windows' layout.
TEST_F(Win32WindowTest, TheRealBoxIsModalAndCopiesItsText) {
    Start();
    HWND Window = Win32Window(Form.get());
    static struct {
        HWND Box = nullptr;
        HWND Owner = nullptr;
        bool OwnerEnabled = true;
        std::u16string Caption;
        int Ticks = 0;
    } Seen;
    Seen = {};
    const UINT_PTR Timer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND Box = nullptr;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND Candidate, LPARAM Found) -> BOOL {
                if (ClassOf(Candidate) == u"#32770" && ::IsWindowVisible(Candidate)) {
                    *reinterpret_cast<HWND*>(Found) = Candidate;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&Box));
        if (Box == nullptr) {
            return;
        }
        BYTE Keys[256] = {};
        ::GetKeyboardState(Keys);
        switch (Seen.Ticks++) {
        case 0:
            Seen.Box = Box;
            Seen.Owner = ::GetWindow(Box, GW_OWNER);
            Seen.OwnerEnabled = ::IsWindowEnabled(Seen.Owner) != FALSE;
            Seen.Caption = TextOf(Box);
            Keys[VK_CONTROL] = 0x80;
            ::SetKeyboardState(Keys);
            ::PostMessageW(::GetFocus(), WM_KEYDOWN, 'C', 1);
            break;
        case 1:
            Keys[VK_CONTROL] = 0;
            ::SetKeyboardState(Keys);
            ::PostMessageW(Box, WM_COMMAND, IDOK, 0);
            break;
        default:
            break;
        }
    });
    SetMessageBoxFunction({});
    EXPECT_EQ(ShowMessageBox(u"Floating point division by zero.", u"kvotarium",
                             MessageBoxFlag::OkButton | MessageBoxFlag::IconError),
              MessageBoxButton::Ok);
    ::KillTimer(nullptr, Timer);
    ASSERT_NE(Seen.Box, nullptr);
    EXPECT_EQ(Seen.Owner, Window);
    EXPECT_FALSE(Seen.OwnerEnabled);
    EXPECT_EQ(Seen.Caption, u"kvotarium");
    EXPECT_TRUE(::IsWindowEnabled(Window));

    ASSERT_TRUE(::OpenClipboard(nullptr));
    HANDLE Data = ::GetClipboardData(CF_UNICODETEXT);
    std::u16string Copied;
    if (Data != nullptr) {
        Copied = static_cast<const char16_t*>(::GlobalLock(Data));
        ::GlobalUnlock(Data);
    }
    ::CloseClipboard();
    EXPECT_EQ(Copied, u"---------------------------\r\n"
                      u"kvotarium\r\n"
                      u"---------------------------\r\n"
                      u"Floating point division by zero.\r\n"
                      u"---------------------------\r\n"
                      u"OK   \r\n"
                      u"---------------------------\r\n");
}

char16_t Comma() {
    return u',';
}
char16_t Point() {
    return u'.';
}

TEST_F(Win32WindowTest, TheRegionalSettingsAreReadAgainWhenTheSystemSaysTheyChanged) {
    Start();
    const TDecimalSeparatorReader Old = SetDecimalSeparatorReader(Comma);
    ::SendMessageW(Win32ApplicationWindow(), WM_SETTINGCHANGE, 0,
                   reinterpret_cast<LPARAM>(L"intl"));
    EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
    SetDecimalSeparatorReader(Point);
    ::SendMessageW(Win32ApplicationWindow(), WM_SETTINGCHANGE, 0,
                   reinterpret_cast<LPARAM>(L"intl"));
    EXPECT_EQ(FormatSettings.DecimalSeparator, u'.');

    Application.UpdateFormatSettings = false;
    SetDecimalSeparatorReader(Comma);
    ::SendMessageW(Win32ApplicationWindow(), WM_SETTINGCHANGE, 0,
                   reinterpret_cast<LPARAM>(L"intl"));
    EXPECT_EQ(FormatSettings.DecimalSeparator, u'.');
    Application.UpdateFormatSettings = true;
    SetDecimalSeparatorReader(Old);
}

} // namespace
