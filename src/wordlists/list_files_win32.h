// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Win32 seam's own helpers (list_files_win32.cpp), open to the tests; list_files.h includes
// this header on Windows. On Windows the three operations of list_files.h work thus:
//
// FileExists    GetFileAttributesW on the name itself; when that fails, error 2, 3 or 123
//               (not found, path not found, invalid name) is no, any other FindFirstFileW's
//               entry decides (yes unless a directory). No reparse point: yes unless a
//               directory. A reparse point marked as a directory: no. Any other reparse point:
//               yes when its target opens for reading (CreateFileW, sharing read) or is held
//               by another program (sharing violation), else no.
// CreateListFile CreateFileW with CREATE_NEW and FILE_FLAG_OPEN_REPARSE_POINT, so neither an
//               existing file nor anything a reparse point leads to is ever written; others may
//               read while it is open. The entry goes in the ANSI code page of GetACP()
//               (EncodeAnsi), then CR LF. A regular file that has appeared since the existence
//               test is left as it is; a directory or a reparse point in its place fails with
//               "File access denied" (code 5). Throws EInOutError with GetLastError()'s code.
// LoadListFile  CreateFileW for reading, sharing read only (a file another program holds open
//               for writing cannot be opened), the whole file read, then DecodeWordList.
//               Throws EFOpenError "Cannot open file \"<full path>\". <system text>".

#include "core/exceptions.h"

#include <string>
#include <string_view>

namespace kvotarium::wordlists {

// Text to the ANSI code page that GetACP() reports, by WideCharToMultiByte with no flags: a
// character the code page lacks becomes its best-fit character where there is one, else the
// code page's default character.
std::string EncodeAnsi(std::u16string_view Text);

// A UTF-8 name as the wide name the file functions take; an invalid sequence becomes U+FFFD.
std::wstring WideName(const std::string& Name);

// The failure of creating, writing or closing the list file Name with GetLastError() code Code:
//   2 "The specified file was not found"   4 "Too many open files"   5 "File access denied"
//   100 "Read beyond end of file"   101 "Disk full"   106 "Invalid numeric input"
//   3 (a path that does not exist) Cannot create file "<full path>". <system text>
//   any other "I/O error <Code>" (a sharing violation 32, a full disk 112 among them).
EInOutError InOutErrorFor(unsigned long Code, const std::string& Name);

// The failure of loading the list file Name with GetLastError() code Code:
//   Cannot open file "<full path>". <system text>
EFOpenError FOpenErrorFor(unsigned long Code, const std::string& Name);

// The system's text for Code (FormatMessageW) in English (United States) where the system has
// it, else in its default language, with trailing full stops, spaces and control characters
// cut off; "Unknown error <Code>" when it has none.
std::u16string SystemErrorText(unsigned long Code);

// Name resolved against the current working directory (GetFullPathNameW); Name itself when
// that fails.
std::u16string FullPathOf(const std::string& Name);

} // namespace kvotarium::wordlists
