// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// From the bytes of a list file to its entries (decode.cpp).

#include <string>
#include <string_view>
#include <vector>

// The entries of a list file's bytes: byte-order mark, ANSI code page, line ends, NUL rule.
//
// Marks are tried in the order EF BB BF (UTF-8, decoded strictly: any invalid sequence makes
// the whole text empty), FF FE (UTF-16 LE), FE FF (UTF-16 BE; for both, an odd last byte is
// ignored); without a mark the text is in the system's ANSI code page: on Windows the one that
// GetACP() reports (MultiByteToWideChar, no flags), elsewhere Windows-1252, where every byte is
// one character. Lines end at CR LF, a
// lone CR or a lone LF; a line end at the very end adds no empty entry; the first NUL ends the
// text. Example: 61 0A 0D 62 gives "a", "", "b". Never throws (except std::bad_alloc).
std::vector<std::u16string> DecodeWordList(std::string_view FileBytes);

namespace kvotarium::wordlists {

// Windows-1252, the ANSI code page of Linux, for writing and reading alike. The 32
// characters of bytes 80..9F; the five bytes the code page leaves undefined (81, 8D, 8F, 90,
// 9D) stand for the C1 control of the same number, so every byte reads as some character.
char16_t Windows1252Char(unsigned char Byte);

} // namespace kvotarium::wordlists
