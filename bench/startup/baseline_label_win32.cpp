// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline of the Windows start-up benchmark: the smallest Win32 program that shows a
// window, one label (a STATIC control). Built with the same compiler, flags and static run-time
// as kvotarium.exe, and measured against it under the same Wine (measure_wine.py), as it is and
// with the program's manifest (baseline_label_win32_v6).
#include <windows.h>

namespace {

LRESULT CALLBACK BaselineProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(Window, Message, WParam, LParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE /*Previous*/, LPSTR /*CommandLine*/, int Show) {
    WNDCLASSW Class{};
    Class.lpfnWndProc = BaselineProc;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    Class.lpszClassName = L"BaselineLabel";
    RegisterClassW(&Class);
    const HWND Window =
        CreateWindowExW(0, L"BaselineLabel", L"Baseline", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, 200, 80, nullptr, nullptr, Instance, nullptr);
    CreateWindowExW(0, L"STATIC", L"Kvotarium", WS_CHILD | WS_VISIBLE, 8, 8, 150, 20, Window,
                    nullptr, Instance, nullptr);
    ShowWindow(Window, Show);
    MSG Message;
    while (GetMessageW(&Message, nullptr, 0, 0) > 0) {
        TranslateMessage(&Message);
        DispatchMessageW(&Message);
    }
    return 0;
}
