#pragma once
// The four word-list files in the current working directory.

#include "core/exceptions.h"

#include <string>
#include <string_view>
#include <vector>

// The entries of a list file's bytes: byte-order mark, ANSI code page, line ends, NUL rule.
std::vector<std::u16string> DecodeWordList(std::string_view FileBytes);

#include <array>
#include <cstddef>

// The four lists, in the order in which every step handles them.
enum class WordListKind { mengde, enhet, gjerning, tidsenhet };
inline constexpr std::size_t WordListCount = 4;

// The entries of each list, indexed by WordListKind.
using TWordLists = std::array<std::vector<std::u16string>, WordListCount>;

// The word-list steps of the window's creation, in the current working directory: for each
// list in order its default entry, the existence test and the creation of a missing file;
// then all four loads. The first failure ends it (EInOutError, EFOpenError); nothing is
// retried or rolled back.
TWordLists CreateAndLoadWordLists();
