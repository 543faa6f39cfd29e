// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list files on disk: the existence test, the creation of a missing file, the loading of a
// file, and under them the code page's writer and the failure texts, open to the tests. One
// file-system seam per system: list_files.cpp (POSIX) and list_files_win32.cpp (Win32, whose
// own helpers list_files_win32.h declares); CMake compiles the one of the target system. File
// names are UTF-8 on both.

#include "core/exceptions.h"

#include <string>
#include <string_view>
#include <vector>

namespace kvotarium::wordlists {

// The existence test, following links. A name whose status cannot be read answers no when it
// or its path is missing or invalid, and otherwise is looked up in its directory. A directory,
// or a link that leads to one, is no; a link answers yes only when its target opens for
// reading. Anything else (a regular file, a FIFO, a device) is yes.
bool FileExists(const std::string& Name);

// Creates a missing list file holding Entry in Windows-1252 followed by CR LF, with an
// exclusive create that follows no link (mode 0666 before the umask). A regular file that has
// appeared in the meantime is left exactly as it is; any other thing of that name fails with
// "File access denied". Throws EInOutError (ErrorCode = errno); a file whose writing failed
// is left in place.
void CreateListFile(const std::string& Name, std::u16string_view Entry);

// The entries of a list file: the whole file is read into memory, then DecodeWordList. Throws
// EFOpenError "Cannot open file \"<full path>\". <reason>" when the file cannot be opened or
// read, and for anything but a regular file (a FIFO or a device is never waited on).
std::vector<std::u16string> LoadListFile(const std::string& Name);

#ifndef _WIN32
// --- The POSIX seam's helpers (list_files.cpp) --------------------------------------------

// Text to Windows-1252. There is no best-fit table here: a character the code page lacks
// becomes '?', the code page's default character (a surrogate pair becomes one '?').
std::string EncodeWindows1252(std::u16string_view Text);

// Writes all of Bytes to Fd, retrying only a write that a signal interrupted before it wrote
// anything. A failed or short write throws EInOutError naming Name; a short write, which is
// how a full disk shows itself, counts as ENOSPC. Does not close Fd.
void WriteListBytes(int Fd, std::string_view Bytes, const std::string& Name);

// The failure of creating, writing or closing the list file Name with errno Code:
//   EACCES EPERM EROFS EISDIR -> "File access denied"
//   EMFILE ENFILE             -> "Too many open files"
//   ENOSPC EDQUOT             -> "Disk full"
//   ENOENT ENOTDIR            -> Cannot create file "<full path>". <system text>
//   any other                 -> "I/O error <Code>"
EInOutError InOutErrorFor(int Code, const std::string& Name);

// The failure of loading the list file Name: Cannot open file "<full path>". <Reason>
EFOpenError FOpenErrorFor(const std::string& Name, std::string_view Reason);

// The system's text for errno Code in English whatever the user's locale, with trailing full
// stops, spaces and control characters cut off.
std::string SystemErrorText(int Code);

// Name resolved against the current working directory. When the working directory has been
// removed (getcwd fails), the path it had; failing that, Name itself.
std::string FullPathOf(const std::string& Name);
#endif

#ifdef __EMSCRIPTEN__
// --- The browser's seam (list_files_web.cpp) ----------------------------------------------

// In the browser the working directory stands for the folder the page is served from: the page
// fetched the lists into it before the program started (packaging/web/boot.js), a missing one
// (404) left out and so created in memory as anywhere. A list that could not be fetched for any
// other reason (403, 500, a network error) is a file that exists and cannot be opened: its
// address, and the reason as the system's text ("Forbidden").
struct TFetchFailure {
    std::u16string Address;
    std::u16string Reason;
};

// The page's failure for the file at FullPath (FullPathOf); false when there is none (always
// outside a page, as under node).
bool FetchFailureOf(const std::string& FullPath, TFetchFailure& Failure);
#endif

} // namespace kvotarium::wordlists

#ifdef _WIN32
#include "wordlists/list_files_win32.h"
#endif
