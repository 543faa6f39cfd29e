// SPDX-License-Identifier: GPL-3.0-or-later
// winprobe: looks at the windows of another Win32 program from outside, for the end-to-end
// tests under Wine (wineharness.py). It reads what the user would see, never the program's
// memory: window texts, the state of combo boxes and edit fields, the pixels of a message box's
// icon, and the working set of the program's process.
//
// It reads one command per line on standard input and answers each with one line of JSON
// (UTF-8) on standard output, so that a test keeps one probe running for its whole session:
//   top                      the visible top-level windows, each with its exact caption, class,
//                            owner, enabled state, X11 window, rectangles and process id
//   children HWND            the direct children of a window in Z order (which is the tab
//                            order), each with class, id, style, place in the parent's client
//                            area, text, and for a combo box its list, selection and the
//                            highlighted part of its edit field; for an edit field its
//                            highlighted part
//   window HWND              the window itself, described as top describes each window
//   focus HWND               the active, focused and capturing windows of HWND's thread
//   icon HWND                which system icon (hand, exclamation, asterisk, question) the
//                            static icon control HWND shows: its pixels on the screen against
//                            each icon drawn on the same background, the nearest one named
//   colours HWND             how many colours the window shows on the screen (1: it is blank)
//   command HWND ID          posts WM_COMMAND ID with BN_CLICKED, as a click on the button
//                            with that id does (IDOK = 1 closes a message box)
//   memory HWND              the working set and the private bytes of HWND's process
//   lock PATH                opens the file PATH (UTF-8, a Windows path) sharing nothing, and
//                            keeps it open until unlock, as another program may hold it
//   unlock
//   message CODE             the system's English text for the Windows error CODE
//   clipboard                the text on Windows' clipboard (as a paste would take it)
//   font PIXELS FACE         the face and text metrics that the system gives for a font asked
//                            for by name at a character height of PIXELS, as the program asks
//                            for its own (a missing face gets a stand-in of another name)
//   quit
// Window handles are written and read in decimal. An error is answered as {"error": "..."}.
// Does not: type or click; the tests send keys and clicks through the X server, as a user does.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>
// psapi.h needs the types of windows.h before it.
// clang-format off
#include <windows.h>
#include <psapi.h>
// clang-format on

namespace {

// Every message to the other program is sent with a time-out, so that a hung program is
// reported and not waited for forever.
constexpr UINT SendTimeoutMs = 5000;

std::string Utf8(const std::wstring& Text) {
    if (Text.empty()) {
        return {};
    }
    const int Size = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string Result(static_cast<size_t>(Size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Result.data(), Size,
                        nullptr, nullptr);
    return Result;
}

// A JSON string: quotes, backslashes and control characters escaped, the rest as UTF-8.
std::string Quote(const std::wstring& Text) {
    std::string Result = "\"";
    for (const char Byte : Utf8(Text)) {
        const auto Code = static_cast<unsigned char>(Byte);
        if (Byte == '"' || Byte == '\\') {
            Result += '\\';
            Result += Byte;
        } else if (Code < 0x20) {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04x", Code);
            Result += Escape;
        } else {
            Result += Byte;
        }
    }
    return Result + "\"";
}

std::string Handle(HWND Window) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(Window));
}

std::string Bool(bool Value) {
    return Value ? "true" : "false";
}

bool Send(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
    DWORD_PTR Answer = 0;
    if (SendMessageTimeoutW(Window, Message, WParam, LParam, SMTO_ABORTIFHUNG, SendTimeoutMs,
                            &Answer) == 0) {
        return false;
    }
    Result = static_cast<LRESULT>(Answer);
    return true;
}

// The window's text through WM_GETTEXT, which Windows copies across processes.
std::wstring WindowText(HWND Window) {
    LRESULT Length = 0;
    if (!Send(Window, WM_GETTEXTLENGTH, 0, 0, Length) || Length <= 0) {
        return {};
    }
    std::wstring Text(static_cast<size_t>(Length) + 1, L'\0');
    LRESULT Copied = 0;
    Send(Window, WM_GETTEXT, Text.size(), reinterpret_cast<LPARAM>(Text.data()), Copied);
    Text.resize(static_cast<size_t>(Copied < 0 ? 0 : Copied));
    return Text;
}

std::wstring ClassName(HWND Window) {
    wchar_t Name[256] = {};
    GetClassNameW(Window, Name, 256);
    return Name;
}

// A packed selection (start in the low word, end in the high word) as [start, end].
std::string Selection(LRESULT Packed) {
    const auto Value = static_cast<DWORD>(Packed);
    return "[" + std::to_string(LOWORD(Value)) + "," + std::to_string(HIWORD(Value)) + "]";
}

std::string Rect(const RECT& Place) {
    return "[" + std::to_string(Place.left) + "," + std::to_string(Place.top) + "," +
           std::to_string(Place.right - Place.left) + "," +
           std::to_string(Place.bottom - Place.top) + "]";
}

bool ClassIs(HWND Window, const wchar_t* Name) {
    return CompareStringOrdinal(ClassName(Window).c_str(), -1, Name, -1, TRUE) == CSTR_EQUAL;
}

// The child of a combo box that holds its text: its edit field.
HWND ComboEdit(HWND Combo) {
    for (HWND Child = GetWindow(Combo, GW_CHILD); Child != nullptr;
         Child = GetWindow(Child, GW_HWNDNEXT)) {
        if (ClassIs(Child, L"Edit")) {
            return Child;
        }
    }
    return nullptr;
}

std::string ComboState(HWND Combo) {
    LRESULT Count = 0;
    LRESULT Current = 0;
    LRESULT Edit = 0;
    LRESULT Dropped = 0;
    Send(Combo, CB_GETCOUNT, 0, 0, Count);
    Send(Combo, CB_GETCURSEL, 0, 0, Current);
    Send(Combo, CB_GETEDITSEL, 0, 0, Edit);
    Send(Combo, CB_GETDROPPEDSTATE, 0, 0, Dropped);
    std::string Items = "[";
    for (LRESULT Index = 0; Index < Count; ++Index) {
        LRESULT Length = 0;
        Send(Combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(Index), 0, Length);
        std::wstring Item(static_cast<size_t>(Length < 0 ? 0 : Length) + 1, L'\0');
        LRESULT Copied = 0;
        Send(Combo, CB_GETLBTEXT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(Item.data()),
             Copied);
        Item.resize(static_cast<size_t>(Copied < 0 ? 0 : Copied));
        Items += (Index > 0 ? "," : "") + Quote(Item);
    }
    Items += "]";
    const HWND EditField = ComboEdit(Combo);
    return ",\"count\":" + std::to_string(Count) + ",\"index\":" + std::to_string(Current) +
           ",\"items\":" + Items + ",\"selection\":" + Selection(Edit) +
           ",\"dropped\":" + Bool(Dropped != 0) + ",\"edit\":" + Handle(EditField);
}

std::string Describe(HWND Window, HWND Parent) {
    RECT Place{};
    GetWindowRect(Window, &Place);
    if (Parent != nullptr) {
        MapWindowPoints(nullptr, Parent, reinterpret_cast<POINT*>(&Place), 2);
    }
    RECT Client{};
    GetClientRect(Window, &Client);
    DWORD Process = 0;
    GetWindowThreadProcessId(Window, &Process);
    // Wine keeps the X11 window of a top-level window in this property.
    const auto X11 = reinterpret_cast<std::uintptr_t>(GetPropW(Window, L"__wine_x11_whole_window"));
    std::string Entry = "{\"hwnd\":" + Handle(Window) + ",\"class\":" + Quote(ClassName(Window)) +
                        ",\"text\":" + Quote(WindowText(Window)) +
                        ",\"id\":" + std::to_string(GetDlgCtrlID(Window)) +
                        ",\"style\":" + std::to_string(GetWindowLongW(Window, GWL_STYLE)) +
                        ",\"exstyle\":" + std::to_string(GetWindowLongW(Window, GWL_EXSTYLE)) +
                        ",\"visible\":" + Bool(IsWindowVisible(Window) != 0) +
                        ",\"enabled\":" + Bool(IsWindowEnabled(Window) != 0) +
                        ",\"rect\":" + Rect(Place) + ",\"client\":" + Rect(Client) +
                        ",\"owner\":" + Handle(GetWindow(Window, GW_OWNER)) +
                        ",\"pid\":" + std::to_string(Process) + ",\"x11\":" + std::to_string(X11);
    if (ClassIs(Window, L"ComboBox")) {
        Entry += ComboState(Window);
    } else if (ClassIs(Window, L"Edit")) {
        LRESULT Packed = 0;
        Send(Window, EM_GETSEL, 0, 0, Packed);
        Entry += ",\"selection\":" + Selection(Packed);
    }
    return Entry + "}";
}

BOOL CALLBACK CollectVisible(HWND Window, LPARAM Found) {
    if (IsWindowVisible(Window) != 0) {
        reinterpret_cast<std::vector<HWND>*>(Found)->push_back(Window);
    }
    return TRUE;
}

std::string TopLevel() {
    std::vector<HWND> Windows;
    EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&Windows));
    std::string Answer = "[";
    for (size_t Index = 0; Index < Windows.size(); ++Index) {
        Answer += (Index > 0 ? "," : "") + Describe(Windows[Index], nullptr);
    }
    return Answer + "]";
}

std::string Children(HWND Parent) {
    std::string Answer = "[";
    bool First = true;
    for (HWND Child = GetWindow(Parent, GW_CHILD); Child != nullptr;
         Child = GetWindow(Child, GW_HWNDNEXT)) {
        Answer += (First ? "" : ",") + Describe(Child, Parent);
        First = false;
    }
    return Answer + "]";
}

std::string Focus(HWND Window) {
    GUITHREADINFO Info{};
    Info.cbSize = sizeof Info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(Window, nullptr), &Info) == 0) {
        return "{\"error\":\"GetGUIThreadInfo failed\"}";
    }
    return "{\"active\":" + Handle(Info.hwndActive) + ",\"focus\":" + Handle(Info.hwndFocus) +
           ",\"capture\":" + Handle(Info.hwndCapture) +
           ",\"foreground\":" + Handle(GetForegroundWindow()) + "}";
}

// The pixels of a width x height area as 32-bit BGRX, from a device context.
std::vector<std::uint32_t> Pixels(HDC Source, int X, int Y, int Width, int Height) {
    const HDC Memory = CreateCompatibleDC(Source);
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = Width;
    Info.bmiHeader.biHeight = -Height; // top-down rows
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    void* Bits = nullptr;
    const HBITMAP Bitmap = CreateDIBSection(Memory, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    const HGDIOBJ Old = SelectObject(Memory, Bitmap);
    BitBlt(Memory, 0, 0, Width, Height, Source, X, Y, SRCCOPY);
    GdiFlush();
    const auto* First = static_cast<const std::uint32_t*>(Bits);
    std::vector<std::uint32_t> Result(First, First + static_cast<size_t>(Width) * Height);
    SelectObject(Memory, Old);
    DeleteObject(Bitmap);
    DeleteDC(Memory);
    return Result;
}

// A system icon drawn as a static control draws it: at the control's size, on the dialog's
// face colour.
std::vector<std::uint32_t> Drawn(LPCWSTR Name, int Width, int Height) {
    const HDC Screen = GetDC(nullptr);
    const HDC Memory = CreateCompatibleDC(Screen);
    const HBITMAP Canvas = CreateCompatibleBitmap(Screen, Width, Height);
    const HGDIOBJ Old = SelectObject(Memory, Canvas);
    const RECT Whole{0, 0, Width, Height};
    FillRect(Memory, &Whole, GetSysColorBrush(COLOR_3DFACE));
    DrawIconEx(Memory, 0, 0, LoadIconW(nullptr, Name), 0, 0, 0, nullptr,
               DI_NORMAL | DI_DEFAULTSIZE);
    std::vector<std::uint32_t> Result = Pixels(Memory, 0, 0, Width, Height);
    SelectObject(Memory, Old);
    DeleteObject(Canvas);
    DeleteDC(Memory);
    ReleaseDC(nullptr, Screen);
    return Result;
}

// The mean difference per colour channel, 0 (the same) to 255.
double Distance(const std::vector<std::uint32_t>& A, const std::vector<std::uint32_t>& B) {
    if (A.empty() || A.size() != B.size()) {
        return 255.0;
    }
    double Sum = 0;
    for (size_t Index = 0; Index < A.size(); ++Index) {
        for (int Shift = 0; Shift < 24; Shift += 8) {
            Sum += std::abs(static_cast<int>((A[Index] >> Shift) & 0xFF) -
                            static_cast<int>((B[Index] >> Shift) & 0xFF));
        }
    }
    return Sum / (static_cast<double>(A.size()) * 3.0);
}

std::string Icon(HWND Static) {
    RECT Place{};
    GetWindowRect(Static, &Place);
    const int Width = Place.right - Place.left;
    const int Height = Place.bottom - Place.top;
    if (Width <= 0 || Height <= 0 || Width > 256 || Height > 256) {
        return "{\"error\":\"no icon-sized control\"}";
    }
    const HDC Screen = GetDC(nullptr);
    const std::vector<std::uint32_t> Shown = Pixels(Screen, Place.left, Place.top, Width, Height);
    ReleaseDC(nullptr, Screen);
    // The resource numbers of IDI_HAND, IDI_EXCLAMATION, IDI_ASTERISK and IDI_QUESTION.
    struct Candidate {
        const char* Name;
        WORD Id;
    };
    const Candidate Candidates[] = {
        {"hand", 32513}, {"exclamation", 32515}, {"asterisk", 32516}, {"question", 32514}};
    std::string Best;
    double BestDistance = 1e9;
    std::string Distances;
    for (const Candidate& Each : Candidates) {
        const double Apart = Distance(Shown, Drawn(MAKEINTRESOURCEW(Each.Id), Width, Height));
        if (Apart < BestDistance) {
            BestDistance = Apart;
            Best = Each.Name;
        }
        char Figure[64];
        std::snprintf(Figure, sizeof Figure, "%s\"%s\":%.3f", Distances.empty() ? "" : ",",
                      Each.Name, Apart);
        Distances += Figure;
    }
    return "{\"nearest\":\"" + Best + "\",\"distances\":{" + Distances + "}}";
}

std::string Colours(HWND Window) {
    RECT Place{};
    GetWindowRect(Window, &Place);
    const int Width = Place.right - Place.left;
    const int Height = Place.bottom - Place.top;
    if (Width <= 0 || Height <= 0) {
        return "{\"colours\":0}";
    }
    const HDC Screen = GetDC(nullptr);
    std::vector<std::uint32_t> Shown = Pixels(Screen, Place.left, Place.top, Width, Height);
    ReleaseDC(nullptr, Screen);
    for (std::uint32_t& Pixel : Shown) {
        Pixel &= 0xFFFFFF;
    }
    std::sort(Shown.begin(), Shown.end());
    const auto Distinct = std::unique(Shown.begin(), Shown.end()) - Shown.begin();
    return "{\"colours\":" + std::to_string(Distinct) + "}";
}

std::string Memory(HWND Window) {
    DWORD Process = 0;
    GetWindowThreadProcessId(Window, &Process);
    const HANDLE Opened =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, Process);
    if (Opened == nullptr) {
        return "{\"error\":\"OpenProcess failed\"}";
    }
    PROCESS_MEMORY_COUNTERS_EX Counters{};
    const BOOL Read = GetProcessMemoryInfo(
        Opened, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&Counters), sizeof Counters);
    CloseHandle(Opened);
    if (Read == 0) {
        return "{\"error\":\"GetProcessMemoryInfo failed\"}";
    }
    return "{\"working_set\":" + std::to_string(Counters.WorkingSetSize) +
           ",\"peak_working_set\":" + std::to_string(Counters.PeakWorkingSetSize) +
           ",\"private\":" + std::to_string(Counters.PrivateUsage) + "}";
}

std::wstring Wide(const std::string& Text) {
    const int Size =
        MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
    std::wstring Result(static_cast<size_t>(Size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Result.data(),
                        Size);
    return Result;
}

std::string FontFace(int Pixels, const std::string& Face) {
    const HFONT Font = CreateFontW(
        -Pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(Face).c_str());
    if (Font == nullptr) {
        return "{\"error\":\"CreateFontW failed\"}";
    }
    const HDC Screen = GetDC(nullptr);
    const HGDIOBJ Old = SelectObject(Screen, Font);
    wchar_t Given[LF_FACESIZE] = {};
    GetTextFaceW(Screen, LF_FACESIZE, Given);
    TEXTMETRICW Metrics{};
    GetTextMetricsW(Screen, &Metrics);
    SelectObject(Screen, Old);
    ReleaseDC(nullptr, Screen);
    DeleteObject(Font);
    return "{\"face\":" + Quote(Given) + ",\"height\":" + std::to_string(Metrics.tmHeight) +
           ",\"ascent\":" + std::to_string(Metrics.tmAscent) +
           ",\"descent\":" + std::to_string(Metrics.tmDescent) + "}";
}

// The file that lock holds open.
HANDLE Locked = INVALID_HANDLE_VALUE;

std::string Lock(const std::string& Path) {
    if (Locked != INVALID_HANDLE_VALUE) {
        return "{\"error\":\"a file is locked already\"}";
    }
    Locked = CreateFileW(Wide(Path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Locked == INVALID_HANDLE_VALUE) {
        return "{\"error\":\"cannot open " + std::to_string(GetLastError()) + "\"}";
    }
    return "{\"locked\":true}";
}

std::string Unlock() {
    if (Locked != INVALID_HANDLE_VALUE) {
        CloseHandle(Locked);
        Locked = INVALID_HANDLE_VALUE;
    }
    return "{\"locked\":false}";
}

std::string SystemMessage(DWORD Code) {
    wchar_t* Text = nullptr;
    const DWORD Flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD Length =
        FormatMessageW(Flags, nullptr, Code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                       reinterpret_cast<LPWSTR>(&Text), 0, nullptr);
    if (Length == 0) {
        Length =
            FormatMessageW(Flags, nullptr, Code, 0, reinterpret_cast<LPWSTR>(&Text), 0, nullptr);
    }
    const std::wstring Result = Length == 0 ? std::wstring() : std::wstring(Text, Length);
    LocalFree(Text);
    return "{\"text\":" + Quote(Result) + "}";
}

std::string ClipboardText() {
    if (OpenClipboard(nullptr) == 0) {
        return "{\"error\":\"OpenClipboard failed\"}";
    }
    std::wstring Text;
    if (const HANDLE Data = GetClipboardData(CF_UNICODETEXT); Data != nullptr) {
        if (const auto* Chars = static_cast<const wchar_t*>(GlobalLock(Data)); Chars != nullptr) {
            Text = Chars;
            GlobalUnlock(Data);
        }
    }
    CloseClipboard();
    return "{\"text\":" + Quote(Text) + "}";
}

HWND ParseHandle(std::istringstream& Words) {
    std::uintptr_t Value = 0;
    Words >> Value;
    return reinterpret_cast<HWND>(Value);
}

std::string Answer(const std::string& Line) {
    std::istringstream Words(Line);
    std::string Command;
    Words >> Command;
    if (Command == "top") {
        return TopLevel();
    }
    if (Command == "lock") {
        std::string Path;
        std::getline(Words >> std::ws, Path);
        return Lock(Path);
    }
    if (Command == "clipboard") {
        return ClipboardText();
    }
    if (Command == "unlock") {
        return Unlock();
    }
    if (Command == "font") {
        int Pixels = 0;
        std::string Face;
        Words >> Pixels;
        std::getline(Words >> std::ws, Face);
        if (Words.fail() || Pixels <= 0 || Face.empty()) {
            return "{\"error\":\"font needs a height in pixels and a face\"}";
        }
        return FontFace(Pixels, Face);
    }
    if (Command == "message") {
        DWORD Code = 0;
        Words >> Code;
        return SystemMessage(Code);
    }
    const HWND Window = ParseHandle(Words);
    if (Words.fail() || IsWindow(Window) == 0) {
        return "{\"error\":\"no such window\"}";
    }
    if (Command == "children") {
        return Children(Window);
    }
    if (Command == "window") {
        return Describe(Window, nullptr);
    }
    if (Command == "focus") {
        return Focus(Window);
    }
    if (Command == "icon") {
        return Icon(Window);
    }
    if (Command == "colours") {
        return Colours(Window);
    }
    if (Command == "memory") {
        return Memory(Window);
    }
    if (Command == "command") {
        int Id = 0;
        Words >> Id;
        if (Words.fail()) {
            return "{\"error\":\"command needs an id\"}";
        }
        const BOOL Posted =
            PostMessageW(Window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(Id), BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(Window, Id)));
        return std::string("{\"posted\":") + Bool(Posted != 0) + "}";
    }
    return "{\"error\":\"unknown command\"}";
}

} // namespace

int main() {
    std::string Line;
    while (std::getline(std::cin, Line)) {
        if (!Line.empty() && Line.back() == '\r') {
            Line.pop_back();
        }
        if (Line == "quit") {
            break;
        }
        const std::string Reply = Answer(Line) + "\n";
        std::fwrite(Reply.data(), 1, Reply.size(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
