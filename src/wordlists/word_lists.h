// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four word-list files in the current working directory (word_lists.cpp).
//
// Reads and creates the files only; it does not fill any box (the window does, from the table
// below) and never changes the working directory. DecodeWordList, the decoding of one file's
// bytes, comes with it from decode.h.

#include "core/exceptions.h"
#include "wordlists/decode.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// One row of the table of lists: its file (a bare name, resolved against the working
// directory at the moment of each call) and its default entry. Which boxes take a list's
// entries is the window's business.
struct WordListInfo {
    WordListKind Kind;
    std::string_view FileName;
    std::u16string_view DefaultEntry;
};

// Indexed by WordListKind, in the handling order.
inline constexpr std::array<WordListInfo, WordListCount> WordListTable{{
    {WordListKind::mengde, "mengde.txt", u"1"},
    {WordListKind::enhet, "enhet.txt", u"kvinner"},
    {WordListKind::gjerning, "gjerning.txt",
     u"klarer \u00e5 \u00e5pne \u00e9n pakke i l\u00f8pet av"},
    {WordListKind::tidsenhet, "tidsenhet.txt", u"\u00e5r"},
}};
