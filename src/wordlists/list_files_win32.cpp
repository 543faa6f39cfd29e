// SPDX-License-Identifier: GPL-3.0-or-later
// The list files on disk through the Win32 API: the existence test, the creation of a missing
// file, the loading of a file, and the failure texts of each. Wide names throughout, so that a
// folder with æ, ø or å in its path works whatever the ANSI code page.

#include "core/unicode.h"
#include "wordlists/decode.h"
#include "wordlists/list_files.h"

#include <algorithm>
#include <new>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace kvotarium::wordlists {

namespace {

// Closes the handle it holds; for the paths that leave by a failure.
class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE Handle) : FHandle(Handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() {
        if (Valid()) {
            ::CloseHandle(FHandle);
        }
    }
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return FHandle; }
    HANDLE Release() { return std::exchange(FHandle, INVALID_HANDLE_VALUE); }

private:
    HANDLE FHandle;
};

std::u16string Ascii(std::string_view Text) {
    return {Text.begin(), Text.end()};
}

std::u16string FromWide(std::wstring_view Text) {
    return {Text.begin(), Text.end()};
}

// The fallback of the existence test when the name's attributes cannot be read: yes if a
// search of its directory finds an entry of that name that is not a directory.
bool FoundInDirectory(const std::wstring& Name) {
    WIN32_FIND_DATAW Found;
    const HANDLE Search = ::FindFirstFileW(Name.c_str(), &Found);
    if (Search == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::FindClose(Search);
    return (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

// --- Code page and names ------------------------------------------------------------------

std::string EncodeAnsi(std::u16string_view Text) {
    if (Text.empty()) {
        return {};
    }
    const auto* In = reinterpret_cast<const wchar_t*>(Text.data());
    const int InLength = static_cast<int>(Text.size());
    const int Size = ::WideCharToMultiByte(CP_ACP, 0, In, InLength, nullptr, 0, nullptr, nullptr);
    std::string Bytes(static_cast<std::size_t>(Size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, In, InLength, Bytes.data(), Size, nullptr, nullptr);
    return Bytes;
}

std::wstring WideName(const std::string& Name) {
    const std::u16string Text = unicode::DecodeUtf8Leniently(Name);
    return {Text.begin(), Text.end()};
}

// --- Failure texts ------------------------------------------------------------------------

std::u16string SystemErrorText(unsigned long Code) {
    constexpr DWORD Flags =
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;
    wchar_t* Buffer = nullptr;
    DWORD Length = 0;
    // English where the system has it; a system without the English texts gives its own.
    for (const DWORD Language : {DWORD{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)}, DWORD{0}}) {
        Length = ::FormatMessageW(Flags, nullptr, Code, Language, reinterpret_cast<LPWSTR>(&Buffer),
                                  0, nullptr);
        if (Length != 0) {
            break;
        }
    }
    if (Length == 0 || Buffer == nullptr) {
        return u"Unknown error " + Ascii(std::to_string(Code));
    }
    std::u16string Text = FromWide(std::wstring_view(Buffer, Length));
    ::LocalFree(Buffer);
    while (!Text.empty() && (Text.back() == u'.' || Text.back() <= u' ' || Text.back() == 0x7F)) {
        Text.pop_back();
    }
    return Text;
}

std::u16string FullPathOf(const std::string& Name) {
    const std::wstring Wide = WideName(Name);
    std::wstring Full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length =
            ::GetFullPathNameW(Wide.c_str(), static_cast<DWORD>(Full.size()), Full.data(), nullptr);
        if (Length == 0) {
            return FromWide(Wide);
        }
        if (Length < Full.size()) {
            Full.resize(Length);
            return FromWide(Full);
        }
        Full.resize(Length); // too small: Length counts the terminator
    }
}

EInOutError InOutErrorFor(unsigned long Code, const std::string& Name) {
    const int ErrorCode = static_cast<int>(Code);
    switch (Code) {
    case ERROR_FILE_NOT_FOUND:
        return {u"The specified file was not found", ErrorCode};
    case ERROR_TOO_MANY_OPEN_FILES:
        return {u"Too many open files", ErrorCode};
    case ERROR_ACCESS_DENIED:
        return {u"File access denied", ErrorCode};
    case 100:
        return {u"Read beyond end of file", ErrorCode};
    case 101:
        return {u"Disk full", ErrorCode};
    case 106:
        return {u"Invalid numeric input", ErrorCode};
    case ERROR_PATH_NOT_FOUND:
        // A path that does not exist: named, with the system's reason, as on Linux.
        return {u"Cannot create file \"" + FullPathOf(Name) + u"\". " + SystemErrorText(Code),
                ErrorCode};
    default:
        return {u"I/O error " + Ascii(std::to_string(Code)), ErrorCode};
    }
}

EFOpenError FOpenErrorFor(unsigned long Code, const std::string& Name) {
    return EFOpenError(u"Cannot open file \"" + FullPathOf(Name) + u"\". " + SystemErrorText(Code));
}

// --- Existence test -----------------------------------------------------------------------

bool FileExists(const std::string& Name) {
    const std::wstring Wide = WideName(Name);
    // 1. The name's own attributes; a reparse point is not followed.
    const DWORD Attributes = ::GetFileAttributesW(Wide.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES) {
        // 2. Not found, path not found or an invalid name is no; anything else (access
        //    denied, say) leaves it to a search of the directory.
        const DWORD Code = ::GetLastError();
        if (Code == ERROR_FILE_NOT_FOUND || Code == ERROR_PATH_NOT_FOUND ||
            Code == ERROR_INVALID_NAME) {
            return false;
        }
        return FoundInDirectory(Wide);
    }
    // 3. No reparse point: yes unless a directory.
    if ((Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    // 4. A link marked as a directory: no.
    if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    // 5. Open what the link leads to for reading, sharing read; a sharing violation means it
    //    is there and held by another program.
    const UniqueHandle Target(::CreateFileW(Wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return Target.Valid() || ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// --- Writer -------------------------------------------------------------------------------

void CreateListFile(const std::string& Name, std::u16string_view Entry) {
    const std::string Bytes = EncodeAnsi(Entry) + "\r\n";
    const std::wstring Wide = WideName(Name);
    // CREATE_NEW, so that a file another program made since the existence test is never
    // emptied; FILE_FLAG_OPEN_REPARSE_POINT, so that a link in the name's place is the name
    // itself (and so exists) and nothing it leads to is ever created or written.
    UniqueHandle File(::CreateFileW(Wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!File.Valid()) {
        const DWORD Code = ::GetLastError();
        if (Code != ERROR_FILE_EXISTS && Code != ERROR_ALREADY_EXISTS) {
            throw InOutErrorFor(Code, Name);
        }
        const DWORD Attributes = ::GetFileAttributesW(Wide.c_str());
        if (Attributes == INVALID_FILE_ATTRIBUTES) {
            throw InOutErrorFor(::GetLastError(), Name);
        }
        if ((Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
            return; // someone else's list now: read like any existing one
        }
        // A directory or a link in the name's place.
        throw InOutErrorFor(ERROR_ACCESS_DENIED, Name);
    }
    // One WriteFile: the bytes are a few dozen at most, far below what one call can take.
    DWORD Written = 0;
    if (::WriteFile(File.Get(), Bytes.data(), static_cast<DWORD>(Bytes.size()), &Written,
                    nullptr) == FALSE) {
        throw InOutErrorFor(::GetLastError(), Name);
    }
    if (Written != Bytes.size()) {
        throw InOutErrorFor(ERROR_DISK_FULL, Name);
    }
    if (::CloseHandle(File.Release()) == FALSE) {
        throw InOutErrorFor(::GetLastError(), Name);
    }
}

// --- Loader -------------------------------------------------------------------------------

std::vector<std::u16string> LoadListFile(const std::string& Name) {
    const UniqueHandle File(::CreateFileW(WideName(Name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!File.Valid()) {
        throw FOpenErrorFor(::GetLastError(), Name);
    }
    // The size is a first guess only: the file may grow while it is read. Read until the end,
    // with room to see it.
    LARGE_INTEGER Size{};
    if (::GetFileSizeEx(File.Get(), &Size) == FALSE) {
        throw FOpenErrorFor(::GetLastError(), Name);
    }
    std::string Bytes(static_cast<std::size_t>(Size.QuadPart) + 1, '\0');
    std::size_t Done = 0;
    for (;;) {
        if (Done == Bytes.size()) {
            Bytes.resize(Bytes.size() < 32768 ? 65536 : Bytes.size() * 2);
        }
        constexpr std::size_t MostPerRead = std::size_t{1} << 30;
        const auto Room = static_cast<DWORD>(std::min(Bytes.size() - Done, MostPerRead));
        DWORD Got = 0;
        if (::ReadFile(File.Get(), Bytes.data() + Done, Room, &Got, nullptr) == FALSE) {
            throw FOpenErrorFor(::GetLastError(), Name);
        }
        if (Got == 0) {
            break;
        }
        Done += Got;
    }
    Bytes.resize(Done);
    return DecodeWordList(Bytes);
}

} // namespace kvotarium::wordlists
