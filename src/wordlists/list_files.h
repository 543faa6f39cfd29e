#pragma once
// The pieces under the list-file operations of word_lists.h, open to the tests: the code page,
// the failure texts and the writing of an open file.

#include "core/exceptions.h"

#include <string>
#include <string_view>

// Windows-1252, the ANSI code page of this platform, for writing and reading alike. The 32
// characters of bytes 80..9F; the five bytes the code page leaves undefined (81, 8D, 8F, 90,
// 9D) stand for the C1 control of the same number, so every byte reads as some character.
char16_t Windows1252Char(unsigned char Byte);

// UTF-8 for a message (a path, a system text): each byte that is no part of a valid sequence
// becomes U+FFFD.
std::u16string DecodeUtf8Leniently(std::string_view Bytes);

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
