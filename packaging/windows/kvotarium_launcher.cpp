// SPDX-License-Identifier: GPL-3.0-or-later
// kvotarium-launcher.exe: starts Kvotarium from the Start menu in a folder of its own.
//
// Kvotarium keeps its four word lists in its working folder. The Start-menu shortcut runs this
// launcher, which starts kvotarium.exe (beside it) in
//
//     <the user's Documents folder>\Kvotarium
//
// and creates that folder when it is missing, as the Linux launcher does. A shortcut's own
// working folder would not do alone: the installer can create the folder once, but when the
// user later removes it, Windows refuses to start a shortcut whose working folder is gone.
// Started by hand, kvotarium.exe still works in whatever folder it is started in.
//
// When the folder cannot be used (a file in its place, no right to create it) the launcher
// says so in a message box and does not start the program: started elsewhere, it would put the
// lists where the user does not look for them. The program is started with the show state the
// shortcut asks for (normal, maximised, minimised) and is not waited for.

#include <string>

// windows.h before the headers that build on it.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

namespace {

// The system's text for Code, without its trailing full stop and line break.
std::wstring SystemText(DWORD Code) {
    wchar_t* Buffer = nullptr;
    const DWORD Length = ::FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, Code, 0, reinterpret_cast<LPWSTR>(&Buffer), 0, nullptr);
    std::wstring Text = Length != 0 && Buffer != nullptr ? std::wstring(Buffer, Length)
                                                         : L"error " + std::to_wstring(Code);
    ::LocalFree(Buffer);
    while (!Text.empty() && (Text.back() == L'.' || Text.back() <= L' ')) {
        Text.pop_back();
    }
    return Text;
}

int Fail(const std::wstring& Text) {
    ::MessageBoxW(nullptr, Text.c_str(), L"Kvotarium", MB_OK | MB_ICONERROR);
    return 1;
}

// The folder this launcher lies in, with its trailing backslash.
std::wstring OwnFolder() {
    std::wstring Path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length =
            ::GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
        if (Length == 0) {
            return {};
        }
        if (Length < Path.size()) {
            Path.resize(Length);
            break;
        }
        Path.resize(Path.size() * 2);
    }
    return Path.substr(0, Path.rfind(L'\\') + 1);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // 1. The user's Documents folder, wherever the user has moved it.
    wchar_t* Documents = nullptr;
    if (FAILED(::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &Documents))) {
        ::CoTaskMemFree(Documents);
        return Fail(L"Cannot find your Documents folder for the word lists.");
    }
    const std::wstring ListFolder = std::wstring(Documents) + L"\\Kvotarium";
    ::CoTaskMemFree(Documents);

    // 2. The lists' folder: created when missing, refused when something else is in its place.
    const DWORD Attributes = ::GetFileAttributesW(ListFolder.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES) {
        if (::CreateDirectoryW(ListFolder.c_str(), nullptr) == FALSE &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return Fail(L"Cannot create the folder \"" + ListFolder + L"\" for the word lists: " +
                        SystemText(::GetLastError()) + L".");
        }
    } else if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return Fail(L"Cannot use \"" + ListFolder +
                    L"\" for the word lists: a file of that name is in the way. Move or rename "
                    L"it, and start Kvotarium again.");
    }

    // 3. The program beside the launcher, in that folder, shown as the shortcut asks.
    const std::wstring Program = OwnFolder() + L"kvotarium.exe";
    std::wstring CommandLine = L"\"" + Program + L"\"";
    STARTUPINFOW Startup{};
    ::GetStartupInfoW(&Startup);
    Startup.cb = sizeof Startup;
    Startup.lpReserved = nullptr;
    PROCESS_INFORMATION Process{};
    if (::CreateProcessW(Program.c_str(), CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         ListFolder.c_str(), &Startup, &Process) == FALSE) {
        return Fail(L"Cannot start \"" + Program + L"\" in \"" + ListFolder + L"\": " +
                    SystemText(::GetLastError()) + L".");
    }
    ::CloseHandle(Process.hThread);
    ::CloseHandle(Process.hProcess);
    return 0;
}
