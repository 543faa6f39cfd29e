// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for kvotarium.exe while the Win32 backend of the window is being written: the
// packages, the installer and the launcher need a program to carry. It does what the real
// program's start-up does with the word lists, in the folder it is started in (create the
// missing ones, load all four), shows no window and exits with code 0; a failure is shown in
// the error box with the program's title, as the real program shows it. packaging/windows
// builds it only when the build has no program target `kvotarium`.

#include "platform/win32/module_title.h"
#include "wordlists/word_lists.h"

#include <string>
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    try {
        (void)CreateAndLoadWordLists();
    } catch (const Exception& Failure) {
        std::u16string Text = Failure.Message();
        if (!Text.empty() && Text.back() > u'.') {
            Text += u'.';
        }
        const std::u16string Title = ApplicationTitleFromModule();
        ::MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(Text.c_str()),
                      reinterpret_cast<const wchar_t*>(Title.c_str()), MB_OK | MB_ICONERROR);
    }
    return 0;
}
