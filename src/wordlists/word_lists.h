#pragma once
// The four word-list files in the current working directory.
//
// Reads and creates the files only; it does not fill any box (the window does, from the table
// below) and never changes the working directory.

#include "core/exceptions.h"

#include <string>
#include <string_view>
#include <vector>

// The entries of a list file's bytes: byte-order mark, ANSI code page, line ends, NUL rule.
//
// Marks are tried in the order EF BB BF (UTF-8, decoded strictly: any invalid sequence makes
// the whole text empty), FF FE (UTF-16 LE), FE FF (UTF-16 BE; for both, an odd last byte is
// ignored); without a mark every byte is one Windows-1252 character. Lines end at CR LF, a
// lone CR or a lone LF; a line end at the very end adds no empty entry; the first NUL ends the
// text. Example: 61 0A 0D 62 gives "a", "", "b". Never throws (except std::bad_alloc).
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

// One row of the table of lists: its file (a bare name, resolved against the working
// directory at the moment of each call), its default entry and the boxes its entries go to,
// in the order they receive them (box numbers: 1 is ComboBox1).
struct WordListInfo {
    WordListKind Kind;
    std::string_view FileName;
    std::u16string_view DefaultEntry;
    std::array<int, 3> Boxes; // the first BoxCount are used
    std::size_t BoxCount;
};

// Indexed by WordListKind, in the handling order.
inline constexpr std::array<WordListInfo, WordListCount> WordListTable{{
    {WordListKind::mengde, "mengde.txt", u"1", {1, 3, 5}, 3},
    {WordListKind::enhet, "enhet.txt", u"kvinner", {2, 0, 0}, 1},
    {WordListKind::gjerning,
     "gjerning.txt",
     u"klarer \u00e5 \u00e5pne \u00e9n pakke i l\u00f8pet av",
     {6, 0, 0},
     1},
    {WordListKind::tidsenhet, "tidsenhet.txt", u"\u00e5r", {4, 0, 0}, 1},
}};

constexpr const WordListInfo& WordListInfoOf(WordListKind Kind) {
    return WordListTable[static_cast<std::size_t>(Kind)];
}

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
