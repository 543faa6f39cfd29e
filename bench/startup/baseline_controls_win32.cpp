// SPDX-License-Identifier: GPL-3.0-or-later
// A reference for the Windows start-up benchmark: Kvotarium's window made of the same twelve
// standard controls (six drop-down boxes with a few entries, three fields, the memo, two
// buttons) at the same places, with the same Tahoma font and the program's manifest, and nothing
// of ours: no components, no rules, no lists read, no accessibility. What the system itself
// takes for such a window, so that measure_wine.py can tell it from what the program adds.
// commctrl.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

namespace {

LRESULT CALLBACK ReferenceProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(Window, Message, WParam, LParam);
}

struct TReferencePlace {
    int Left, Top, Width, Height; // at 96 dpi
};

struct TReferenceControl {
    const wchar_t* Class;
    DWORD Style;
    DWORD ExStyle;
    TReferencePlace Place;
    const wchar_t* Text;
};

constexpr DWORD DropDown = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
constexpr DWORD Field = ES_AUTOHSCROLL;
constexpr DWORD Memo = ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL;

// In Tab order, as the program creates them.
constexpr TReferenceControl Controls[] = {
    {L"COMBOBOX", DropDown, 0, {8, 8, 62, 21}, L"mengde"},
    {L"EDIT", Field, WS_EX_CLIENTEDGE, {8, 37, 434, 21}, L""},
    {L"EDIT", Field, WS_EX_CLIENTEDGE, {516, 37, 157, 21}, L""},
    {L"COMBOBOX", DropDown, 0, {448, 8, 62, 21}, L"mengde"},
    {L"COMBOBOX", DropDown, 0, {448, 37, 62, 21}, L"mengde"},
    {L"EDIT", Field, WS_EX_CLIENTEDGE, {8, 159, 601, 21}, L""},
    {L"COMBOBOX", DropDown, 0, {76, 8, 81, 21}, L"enhet"},
    {L"COMBOBOX", DropDown, 0, {516, 8, 157, 21}, L"tidsenhet"},
    {L"COMBOBOX", DropDown, 0, {163, 8, 279, 21}, L"gjerning"},
    {L"EDIT", Memo, WS_EX_CLIENTEDGE, {8, 66, 665, 87}, L"Utregning"},
    {L"BUTTON", BS_PUSHBUTTON, 0, {296, 208, 75, 25}, L"Button1"},
    {L"BUTTON", BS_PUSHBUTTON, 0, {615, 159, 58, 23}, L"Om"},
};

constexpr const wchar_t* Entries[] = {L"1", L"2", L"3", L"4", L"5", L"10"};

} // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE /*Previous*/, LPSTR /*CommandLine*/, int Show) {
    INITCOMMONCONTROLSEX Classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&Classes);
    WNDCLASSW Class{};
    Class.lpfnWndProc = ReferenceProc;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = L"ReferenceControls";
    RegisterClassW(&Class);
    RECT Frame{0, 0, 681, 190};
    AdjustWindowRectEx(&Frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
    const HWND Window = CreateWindowExW(
        WS_EX_CONTROLPARENT, L"ReferenceControls", L"Reference",
        WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
        Frame.right - Frame.left, Frame.bottom - Frame.top, nullptr, nullptr, Instance, nullptr);
    const HFONT Font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    UINT_PTR Id = 100;
    for (const TReferenceControl& Control : Controls) {
        const TReferencePlace& At = Control.Place;
        // A drop-down box's height includes its open list.
        const int Height = Control.Style == DropDown ? At.Height + 200 : At.Height;
        const HWND Child = CreateWindowExW(Control.ExStyle, Control.Class, Control.Text,
                                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | Control.Style,
                                           At.Left, At.Top, At.Width, Height, Window,
                                           reinterpret_cast<HMENU>(Id++), Instance, nullptr);
        SendMessageW(Child, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
        if (Control.Style == DropDown) {
            for (const wchar_t* Entry : Entries) {
                SendMessageW(Child, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Entry));
            }
            SetWindowTextW(Child, Control.Text);
        }
    }
    ShowWindow(Window, Show);
    MSG Message;
    while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(Window, &Message) == FALSE) {
            TranslateMessage(&Message);
            DispatchMessageW(&Message);
        }
    }
    DeleteObject(Font);
    return 0;
}
