// SPDX-License-Identifier: GPL-3.0-or-later
// The window on the Win32 backend, under Wine: the real standard controls, driven with real
// window messages (keys and characters posted to the focused field and delivered by a message
// loop like the program's, mouse clicks in the opened list), in a fresh working folder for the
// list files.
#include "platform/shell/application.h"
#include "platform/shell/format_settings.h"
#include "platform/shell/message_box.h"
#include "platform/win32/win32_access.h"
#include "window/Unit1.h"
#include "window/control_table.h"

#include <commctrl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <initguid.h>
#include <map>
#include <oleacc.h>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::u16string TextOf(HWND Window) {
    std::u16string Text(static_cast<std::size_t>(::GetWindowTextLengthW(Window)) + 1, u'\0');
    Text.resize(static_cast<std::size_t>(::GetWindowTextW(
        Window, reinterpret_cast<wchar_t*>(Text.data()), static_cast<int>(Text.size()))));
    return Text;
}

std::u16string ClassOf(HWND Window) {
    wchar_t Name[64] = {};
    ::GetClassNameW(Window, Name, 64);
    return reinterpret_cast<const char16_t*>(Name);
}

// A place within the form's client area, in pixels.
TRect PlaceOf(HWND Control) {
    RECT Outer{};
    ::GetWindowRect(Control, &Outer);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(Control), reinterpret_cast<POINT*>(&Outer), 2);
    return {Outer.left, Outer.top, Outer.right - Outer.left, Outer.bottom - Outer.top};
}

struct TShownBox {
    std::u16string Text;
    std::u16string Caption;
    unsigned Flags;
};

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

class Win32WindowTest : public testing::Test {
protected:
    void SetUp() override {
        static int Count = 0;
        FOldFolder = fs::current_path();
        FFolder = fs::temp_directory_path() /
                  ("kvotarium-window-" + std::to_string(::GetCurrentProcessId()) + "-" +
                   std::to_string(++Count));
        fs::create_directories(FFolder);
        fs::current_path(FFolder);
        SetMessageBoxFunction(
            [this](const std::u16string& Text, const std::u16string& Caption, unsigned Flags) {
                Boxes.push_back({Text, Caption, Flags});
                return MessageBoxButton::Ok;
            });
    }

    void TearDown() override {
        delete Form;
        Form = nullptr;
        Pump();
        SetMessageBoxFunction({});
        fs::current_path(FOldFolder);
        std::error_code Ignored;
        fs::remove_all(FFolder, Ignored);
    }

    static void Write(const char* Name, const std::string& Bytes) {
        std::ofstream(Name, std::ios::binary) << Bytes;
    }

    void Start() {
        Form = new TForm1();
        Form->AfterConstruction();
        Form->Show();
        ::SetForegroundWindow(Win32Window(Form));
        ::SetActiveWindow(Win32Window(Form));
        Pump();
    }

    // The program's own loop: the dialog keys first, then translation into characters.
    void Pump() const {
        MSG Message{};
        while (::PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE)) {
            HWND Root = Message.hwnd != nullptr ? ::GetAncestor(Message.hwnd, GA_ROOT) : nullptr;
            if (Form != nullptr && Root == Win32Window(Form) &&
                ::IsDialogMessageW(Root, &Message)) {
                continue;
            }
            ::TranslateMessage(&Message);
            ::DispatchMessageW(&Message);
        }
    }

    static HWND FieldOf(const TComboBox* Box) { return Win32EditField(Box); }

    // The control (a combo box rather than its edit field) that has the focus.
    static HWND FocusedControl() {
        HWND Focus = ::GetFocus();
        if (Focus != nullptr && ClassOf(::GetParent(Focus)) == u"ComboBox") {
            return ::GetParent(Focus);
        }
        return Focus;
    }

    void Key(WPARAM VirtualKey) {
        ::PostMessageW(::GetFocus(), WM_KEYDOWN, VirtualKey, 1);
        ::PostMessageW(::GetFocus(), WM_KEYUP, VirtualKey, static_cast<LPARAM>(0xC0000001));
        Pump();
    }

    void Type(const std::u16string& Text) {
        for (const char16_t C : Text) {
            ::PostMessageW(::GetFocus(), WM_CHAR, C, 1);
            Pump();
        }
    }

    void Focus(const TComboBox* Box) {
        ::SetFocus(FieldOf(Box));
        ::SendMessageW(FieldOf(Box), EM_SETSEL, 0, -1);
        Pump();
    }

    // The highlighted part of an edit field: its start and end (no real ends if it says none).
    static std::pair<DWORD, DWORD> HighlightOf(HWND Field) {
        DWORD Start = MAXDWORD;
        DWORD End = MAXDWORD;
        ::SendMessageW(Field, EM_GETSEL, reinterpret_cast<WPARAM>(&Start),
                       reinterpret_cast<LPARAM>(&End));
        return {Start, End};
    }

    // A click on a box's arrow; Press WM_LBUTTONDBLCLK makes it the second of a double click.
    void ClickArrow(HWND Box, UINT Press = WM_LBUTTONDOWN) {
        COMBOBOXINFO Info{};
        Info.cbSize = sizeof Info;
        ::GetComboBoxInfo(Box, &Info);
        const LPARAM At = MAKELPARAM((Info.rcButton.left + Info.rcButton.right) / 2,
                                     (Info.rcButton.top + Info.rcButton.bottom) / 2);
        ::PostMessageW(Box, Press, MK_LBUTTON, At);
        ::PostMessageW(Box, WM_LBUTTONUP, 0, At);
        Pump();
    }

    // Drops the list down and clicks entry Index with the mouse.
    void PickWithMouse(const TComboBox* Box, int Index) {
        HWND Combo = Win32Window(Box);
        ::SendMessageW(Combo, CB_SHOWDROPDOWN, TRUE, 0);
        Pump();
        COMBOBOXINFO Info{};
        Info.cbSize = sizeof Info;
        ::GetComboBoxInfo(Combo, &Info);
        RECT Item{};
        ::SendMessageW(Info.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(Index),
                       reinterpret_cast<LPARAM>(&Item));
        const LPARAM At = MAKELPARAM((Item.left + Item.right) / 2, (Item.top + Item.bottom) / 2);
        ::SendMessageW(Info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, At);
        ::SendMessageW(Info.hwndList, WM_LBUTTONUP, 0, At);
        Pump();
    }

    // Every box picked from its list: q1, unit, t1, time unit, t2, deed.
    void PickAll(int Quantity, int Unit, int Given, int TimeUnit, int Asked, int Deed) {
        PickWithMouse(Form->ComboBox1, Quantity);
        PickWithMouse(Form->ComboBox2, Unit);
        PickWithMouse(Form->ComboBox3, Given);
        PickWithMouse(Form->ComboBox4, TimeUnit);
        PickWithMouse(Form->ComboBox5, Asked);
        PickWithMouse(Form->ComboBox6, Deed);
    }

    TForm1* Form = nullptr;
    std::vector<TShownBox> Boxes;

private:
    fs::path FOldFolder;
    fs::path FFolder;
};

const std::u16string Deed = u"klarer å åpne én pakke i løpet av";

TEST_F(Win32WindowTest, TheTwelveStandardControlsInPlaceWithTheirTexts) {
    Start();
    HWND Window = Win32Window(Form);
    EXPECT_EQ(TextOf(Window), u"Kvotarium");
    RECT Client{};
    ::GetClientRect(Window, &Client);
    EXPECT_EQ(Client.right, 681);
    EXPECT_EQ(Client.bottom, 190);
    const auto Style = static_cast<DWORD>(::GetWindowLongPtrW(Window, GWL_STYLE));
    EXPECT_EQ(Style & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));

    LOGFONTW Font{};
    ::GetObjectW(
        reinterpret_cast<HFONT>(::SendMessageW(Win32Window(Form->Edit1), WM_GETFONT, 0, 0)),
        sizeof Font, &Font);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(Font.lfFaceName)), u"Tahoma");
    EXPECT_EQ(Font.lfHeight, -11);
    EXPECT_EQ(Font.lfCharSet, DEFAULT_CHARSET);

    for (const TControlRow& Row : ControlTable) {
        SCOPED_TRACE(Row.Name);
        TControl* Control = Row.Field(*Form);
        HWND Native = Win32Window(Control);
        ASSERT_NE(Native, nullptr);
        EXPECT_EQ(::GetParent(Native), Window);
        EXPECT_EQ(PlaceOf(Native), Row.Place);
        const auto ControlStyle = static_cast<DWORD>(::GetWindowLongPtrW(Native, GWL_STYLE));
        const auto ExStyle = static_cast<DWORD>(::GetWindowLongPtrW(Native, GWL_EXSTYLE));
        const std::u16string Class = ClassOf(Native);
        if (dynamic_cast<TComboBox*>(Control) != nullptr) {
            EXPECT_EQ(Class, u"ComboBox");
            EXPECT_EQ(ControlStyle & 3U, static_cast<DWORD>(CBS_DROPDOWN));
            EXPECT_EQ(ControlStyle & CBS_SORT, 0U);
            EXPECT_EQ(TextOf(FieldOf(static_cast<TComboBox*>(Control))), Row.Text);
        } else if (dynamic_cast<TButton*>(Control) != nullptr) {
            EXPECT_EQ(Class, u"Button");
            EXPECT_EQ(TextOf(Native), Row.Text);
        } else {
            EXPECT_EQ(Class, u"Edit");
            EXPECT_NE(ExStyle & WS_EX_CLIENTEDGE, 0U);
            EXPECT_EQ(ControlStyle & (WS_HSCROLL | WS_VSCROLL), 0U);
            EXPECT_EQ(TextOf(Native), Row.Text != nullptr ? Row.Text : u"");
        }
        // Every input has the face colour of buttons.
        if (Class != u"Button") {
            HWND Painted =
                Class == u"ComboBox" ? FieldOf(static_cast<TComboBox*>(Control)) : Native;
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

TEST_F(Win32WindowTest, TabVisitsTheInputsInTheirOrderAndSkipsTheHiddenButton) {
    Start();
    EXPECT_EQ(FocusedControl(), Win32Window(Form->ComboBox1));
    std::vector<HWND> Expected;
    for (const TControlRow& Row : ControlTable) {
        if (Row.AccessibleName != nullptr) {
            Expected.push_back(Win32Window(Row.Field(*Form)));
        }
    }
    Expected.push_back(Expected.front());
    std::vector<HWND> Visited{FocusedControl()};
    for (std::size_t Step = 1; Step < Expected.size(); ++Step) {
        Key(VK_TAB);
        Visited.push_back(FocusedControl());
    }
    EXPECT_EQ(Visited, Expected);
}

// The names and descriptions go to the accessibility service once the window is on screen (COM
// is not started before), and before it is activated: each input has its own, a combo box's
// edit field the box's.
TEST_F(Win32WindowTest, EveryInputHasItsAccessibleNameOnceTheWindowIsShown) {
    const TAccessibilityServiceMaker Default =
        SetAccessibilityServiceMaker([]() -> IAccPropServices* { return &RecordingService; });
    RecordingService.Texts.clear();
    Form = new TForm1();
    Form->AfterConstruction();
    EXPECT_TRUE(RecordingService.Texts.empty());
    Form->Show();
    std::map<HWND, std::pair<std::u16string, std::u16string>> Expected;
    for (const TControlRow& Row : ControlTable) {
        if (Row.AccessibleName == nullptr) {
            continue;
        }
        TControl* Control = Row.Field(*Form);
        Expected[Win32Window(Control)] = {Row.AccessibleName, Row.Description};
        if (auto* Box = dynamic_cast<TComboBox*>(Control)) {
            Expected[FieldOf(Box)] = {Row.AccessibleName, Row.Description};
        }
    }
    EXPECT_EQ(RecordingService.Texts, Expected);

    // Once started, a new text goes to the service at once.
    Form->Edit2->SetAccessibleText(u"svar", u"svaret");
    EXPECT_EQ(RecordingService.Texts[Win32Window(Form->Edit2)],
              std::make_pair(std::u16string(u"svar"), std::u16string(u"svaret")));
    SetAccessibilityServiceMaker(Default);
}

TEST_F(Win32WindowTest, PicksGiveTheWorkedSolutionAndTheAnswer) {
    Write("mengde.txt", "1\r\n2\r\n3\r\n4\r\n");
    FormatSettings.DecimalSeparator = u',';
    Start();
    // Entries in the files' order, never sorted.
    ASSERT_EQ(::SendMessageW(Win32Window(Form->ComboBox1), CB_GETCOUNT, 0, 0), 4);
    wchar_t Entry[8] = {};
    ::SendMessageW(Win32Window(Form->ComboBox1), CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(Entry));
    EXPECT_EQ(std::wstring(Entry), L"4");

    PickAll(1, 0, 2, 0, 3, 0);
    EXPECT_EQ(Form->Memo1->Text(), u"Utregning:\r\n"
                                   u"2 kvinner : 3 år = x kvinner : 4 år\r\n"
                                   u"(2 kvinner · 4 år) : 3 år = x kvinner\r\n"
                                   u"x kvinner = (2 kvinner · 4 år) : 3 år\r\n"
                                   u"x kvinner = 2 kvinner · 1,33333333333333\r\n"
                                   u"x kvinner = 2,66666666666667 kvinner\r\n");
    EXPECT_EQ(TextOf(Win32Window(Form->Memo1)), Form->Memo1->Text());
    EXPECT_EQ(TextOf(Win32Window(Form->Edit2)), u"2,66666666666667 kvinner " + Deed + u" 4 år");
    EXPECT_EQ(TextOf(Win32Window(Form->Edit1)), u", hvor mange kvinner " + Deed);
    EXPECT_EQ(TextOf(Win32Window(Form->Edit3)), u"år");
    EXPECT_TRUE(Boxes.empty());

    // The arrow keys pick too, from the selected entry: 3 -> 4 -> 3.
    Focus(Form->ComboBox3);
    Key(VK_DOWN);
    EXPECT_EQ(Form->ComboBox3->ItemIndex(), 3);
    EXPECT_EQ(TextOf(FieldOf(Form->ComboBox3)), u"4");
    EXPECT_EQ(TextOf(Win32Window(Form->Edit2)), u"2 kvinner " + Deed + u" 4 år");
    Key(VK_UP);
    EXPECT_EQ(Form->ComboBox3->ItemIndex(), 2);
    EXPECT_EQ(TextOf(Win32Window(Form->Edit2)), u"2,66666666666667 kvinner " + Deed + u" 4 år");
}

// The list's keys and the wheel pick, each from the selected entry; the opened list starts at
// the selected entry, not at the one the native box would look up from the text.
TEST_F(Win32WindowTest, ListKeysAndTheWheelPickFromTheSelectedEntry) {
    Write("mengde.txt", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n");
    Start();
    HWND Box = Win32Window(Form->ComboBox1);
    int Changes = 0;
    Form->ComboBox1->OnChange = [&Changes](TObject*) { ++Changes; };
    Focus(Form->ComboBox1);

    Key(VK_DOWN); // from no selection to the first entry, then the next
    Key(VK_DOWN);
    EXPECT_EQ(Form->ComboBox1->ItemIndex(), 1);
    Key(VK_NEXT); // Page Down on the closed box
    const int AfterPageDown = Form->ComboBox1->ItemIndex();
    EXPECT_GT(AfterPageDown, 1);
    EXPECT_EQ(TextOf(FieldOf(Form->ComboBox1)),
              std::u16string(Form->ComboBox1->Items()[AfterPageDown]));
    EXPECT_EQ(Changes, 3);
    ::SendMessageW(Box, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0); // one notch up
    Pump();
    EXPECT_EQ(Form->ComboBox1->ItemIndex(), AfterPageDown - 1);
    EXPECT_EQ(Changes, 4);

    Type(u"1"); // "1" completes to the first entry, "1"
    ASSERT_EQ(Form->ComboBox1->ItemIndex(), 0);
    Type(u"0"); // "10"
    ASSERT_EQ(Form->ComboBox1->ItemIndex(), 9);
    Key(VK_BACK); // "1", nothing selected
    ASSERT_EQ(Form->ComboBox1->ItemIndex(), -1);
    const int Before = Changes;

    Key(VK_F4); // opens the list with no row current, although "1" begins entries
    EXPECT_TRUE(::SendMessageW(Box, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(::SendMessageW(Box, CB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(Changes, Before);
    Key(VK_ESCAPE); // closes it without a pick
    EXPECT_FALSE(::SendMessageW(Box, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(TextOf(FieldOf(Form->ComboBox1)), u"1");
    EXPECT_EQ(Form->ComboBox1->ItemIndex(), -1);
    EXPECT_EQ(Changes, Before);

    Key(VK_DOWN); // from no selection to the first entry again
    EXPECT_EQ(Form->ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(Changes, Before + 1);

    // Alt+Down opens the list at the selected entry; Down and Enter there pick the next.
    ::PostMessageW(::GetFocus(), WM_SYSKEYDOWN, VK_DOWN, static_cast<LPARAM>(0x20000001));
    Pump();
    EXPECT_TRUE(::SendMessageW(Box, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(::SendMessageW(Box, CB_GETCURSEL, 0, 0), 0);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(::SendMessageW(Box, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Form->ComboBox1->ItemIndex(), 1);
    EXPECT_EQ(TextOf(FieldOf(Form->ComboBox1)), u"2");
    EXPECT_GT(Changes, Before + 1);
}

// Opening the list keeps the field as it is and starts at the selected entry. The native box
// would look the text up instead, letter case aside and as a prefix, and show the first entry
// it finds ("Kvinner" picked would become "kvinner", "kv" typed would become "kvinner"); Down
// would then go on from that entry. Return closes the list picking nothing, unless a key moved
// the row (and picked) already.
TEST_F(Win32WindowTest, TheOpenedListStartsAtTheSelectedEntryAndReturnAlonePicksNothing) {
    Write("enhet.txt", "kvinner\r\nKvinner\r\nkvinne\r\nmenn\r\n");
    Start();
    HWND Box = Win32Window(Form->ComboBox2);
    HWND Field = FieldOf(Form->ComboBox2);
    int Changes = 0;
    Form->ComboBox2->OnChange = [&Changes](TObject*) { ++Changes; };
    const std::vector<std::pair<const char*, std::function<void()>>> Openings = {
        {"Alt+Down",
         [this] {
             ::PostMessageW(::GetFocus(), WM_SYSKEYDOWN, VK_DOWN, static_cast<LPARAM>(0x20000001));
             Pump();
         }},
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

// Up on the first entry, Down or Page Down on the last, and the wheel beyond either move
// nothing and pick nothing: the field keeps its text, in the letters typed, wholly highlighted.
TEST_F(Win32WindowTest, AListKeyAtEitherEndPicksNothing) {
    Write("enhet.txt", "kvinner\r\nmenn\r\n");
    Start();
    HWND Box = Win32Window(Form->ComboBox2);
    HWND Field = FieldOf(Form->ComboBox2);
    int Changes = 0;
    Form->ComboBox2->OnChange = [&Changes](TObject*) { ++Changes; };
    const auto Wheel = [this, Box](int Delta) {
        ::SendMessageW(Box, WM_MOUSEWHEEL, MAKEWPARAM(0, Delta), 0);
        Pump();
    };
    const struct {
        const char* Name;
        std::u16string Typed;
        std::function<void()> Press;
        std::u16string Text;
        int Index;
    } Cases[] = {
        {"Up on the first", u"KV", [this] { Key(VK_UP); }, u"KVinner", 0},
        {"Down on the last", u"ME", [this] { Key(VK_DOWN); }, u"MEnn", 1},
        {"Page Down on the last", u"m", [this] { Key(VK_NEXT); }, u"menn", 1},
        {"the wheel up on the first", u"K", [&Wheel] { Wheel(WHEEL_DELTA); }, u"Kvinner", 0},
        {"the wheel down on the last", u"M", [&Wheel] { Wheel(-WHEEL_DELTA); }, u"Menn", 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Focus(Form->ComboBox2);
        Type(Case.Typed);
        ASSERT_EQ(TextOf(Field), Case.Text);
        ASSERT_EQ(Form->ComboBox2->ItemIndex(), Case.Index);
        const int Before = Changes;
        Case.Press();
        EXPECT_EQ(TextOf(Field), Case.Text);
        EXPECT_EQ(Form->ComboBox2->ItemIndex(), Case.Index);
        EXPECT_EQ(::SendMessageW(Box, CB_GETCURSEL, 0, 0), Case.Index);
        const auto [Start, End] = HighlightOf(Field);
        EXPECT_EQ(Start, 0U);
        EXPECT_EQ(End, Case.Text.size());
        EXPECT_EQ(Changes, Before);
    }
}

TEST_F(Win32WindowTest, TypingCompletesFromTheListAndBackspaceTakesTheCompletionBack) {
    Write("enhet.txt", "kvinner\r\nmenn\r\nkatter\r\n");
    Start();
    int Changes = 0;
    Form->ComboBox2->OnChange = [this, &Changes](TObject* Sender) {
        ++Changes;
        Form->ComboBox2Change(Sender);
    };
    HWND Field = FieldOf(Form->ComboBox2);
    Focus(Form->ComboBox2);

    Type(u"k");
    EXPECT_EQ(TextOf(Field), u"kvinner");
    const auto [Start, End] = HighlightOf(Field);
    EXPECT_EQ(Start, 1U);
    EXPECT_EQ(End, 7U);
    EXPECT_EQ(Form->ComboBox2->ItemIndex(), 0);
    EXPECT_EQ(Changes, 1);

    // "ka" completes to the third entry in the letters typed.
    Type(u"A");
    EXPECT_EQ(TextOf(Field), u"kAtter");
    EXPECT_EQ(Form->ComboBox2->ItemIndex(), 2);
    EXPECT_EQ(::SendMessageW(Win32Window(Form->ComboBox2), CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Changes, 2);

    Key(VK_BACK); // the completed rest goes
    EXPECT_EQ(TextOf(Field), u"kA");
    EXPECT_EQ(Form->ComboBox2->ItemIndex(), -1);
    EXPECT_EQ(Changes, 3);
    Type(u"x"); // begins no entry: typed as it is, and the native list selects nothing
    EXPECT_EQ(TextOf(Field), u"kAx");
    EXPECT_EQ(Form->ComboBox2->ItemIndex(), -1);
    EXPECT_EQ(::SendMessageW(Win32Window(Form->ComboBox2), CB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(Changes, 4);
    EXPECT_EQ(TextOf(Win32Window(Form->Edit1)), u", hvor mange kAx gjerning");

    // Ctrl+A highlights all; Delete removes it as an edit of the user's.
    Type(u"\x01");
    const auto [AllStart, AllEnd] = HighlightOf(Field);
    EXPECT_EQ(AllEnd - AllStart, 3U);
    Key(VK_DELETE);
    EXPECT_EQ(TextOf(Field), u"");
    EXPECT_EQ(Changes, 5);

    // Program changes fire nothing.
    Form->ComboBox2->SetText(u"menn");
    Form->ComboBox2->SetItemIndex(0);
    Pump();
    EXPECT_EQ(Changes, 5);
    EXPECT_EQ(TextOf(Field), u"kvinner");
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

TEST_F(Win32WindowTest, AFailingRecalculationIsReportedAndTheWindowCarriesOn) {
    Write("mengde.txt", "1\r\n2\r\n0\r\n");
    Start();
    PickAll(0, 0, 0, 0, 1, 0);
    const std::u16string Answer = TextOf(Win32Window(Form->Edit2));
    ASSERT_EQ(Answer, u"2 kvinner " + Deed + u" 2 år");

    Focus(Form->ComboBox3);
    Type(u"0"); // a zero given time
    EXPECT_EQ(Form->ComboBox3->ItemIndex(), 2);
    ASSERT_EQ(Boxes.size(), 1U);
    EXPECT_EQ(Boxes[0].Text, u"Floating point division by zero.");
    EXPECT_EQ(Boxes[0].Caption, Application.Title);
    EXPECT_EQ(Boxes[0].Flags, 0x10U);
    EXPECT_EQ(TextOf(Win32Window(Form->Edit2)), Answer);

    Key(VK_UP); // and the window goes on
    EXPECT_EQ(Form->ComboBox3->ItemIndex(), 1);
    EXPECT_EQ(TextOf(Win32Window(Form->Edit2)), u"1 kvinner " + Deed + u" 2 år");
    EXPECT_EQ(Boxes.size(), 1U);
}

// The real box: owned by the window, which it disables; Ctrl+C copies it in Windows' layout.
TEST_F(Win32WindowTest, TheRealBoxIsModalAndCopiesItsText) {
    Start();
    HWND Window = Win32Window(Form);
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

int main(int Argc, char** Argv) {
    testing::InitGoogleTest(&Argc, Argv);
    Application.Initialize();
    return RUN_ALL_TESTS();
}
