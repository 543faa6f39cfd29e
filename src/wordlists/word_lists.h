#pragma once
// The four word-list files in the current working directory.

#include "core/exceptions.h"

#include <string>
#include <string_view>
#include <vector>

// The entries of a list file's bytes: byte-order mark, ANSI code page, line ends, NUL rule.
std::vector<std::u16string> DecodeWordList(std::string_view FileBytes);
