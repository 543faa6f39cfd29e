// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four list files as one run of bytes, a "list set", for carrying them in a link or keeping
// them on a device (list_set.cpp; its files on disk in list_set_files.cpp, its exports to the
// page in list_set_web.cpp). Also the text of one list as the dialog's text boxes show it, and
// the file that a typed text makes.
//
// Does not: compress or encode the bytes for a link (the page deflates them and writes them in
// base64url), nor read a list's bytes by rules of its own: ListText asks DecodeWordList, as the
// program does when it loads the files that WriteListSet wrote.
//
// The bytes, version 1:
//   version  one byte, ListSetVersion (01)
//   records  zero or more, their kinds strictly ascending, and nothing after the last one:
//     kind    one byte, a WordListKind (00 mengde.txt, 01 enhet.txt, 02 gjerning.txt,
//             03 tidsenhet.txt)
//     length  the number of the file's bytes, unsigned LEB128 (seven bits a byte, the least
//             significant first, the high bit set on every byte but the last) in its shortest
//             form: at most ListSetLengthBytes bytes, a value of at most ListSetMaxFileBytes
//     bytes   the list file's own bytes, unchanged: any encoding, byte-order mark and all
//   A list without a record is a missing file, which the program creates with its default
//   entry; a record of length 0 is an empty file, an empty list.
//
// Example: mengde.txt holding "1" CR LF and tidsenhet.txt empty, the other two missing:
//   01  00 03 31 0D 0A  03 00
//
// Every set has one encoding only (the shortest length, the kinds in order, no byte to spare),
// so decoding and encoding again gives the very same bytes.

#include "wordlists/word_lists.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvotarium::wordlists {

// The four files of a set, indexed by WordListKind: a file's bytes, or nullopt for a file that
// the set does not hold.
struct TListSet {
    std::array<std::optional<std::string>, WordListCount> Files;

    bool operator==(const TListSet&) const = default;
};

// What is wrong with a set's bytes (DecodeListSet) or with a file for a set (ListFileFault).
// The values cross to the page as they are (kv_list_set_check and the others, list_set_web.cpp).
// seam
enum class TListSetFault : int {
    None,           // nothing: the set is good
    Empty,          // no bytes at all
    UnknownVersion, // the first byte is not ListSetVersion
    CutShort,       // a length or a file's bytes run past the end
    UnknownList,    // a kind byte above the last WordListKind
    OutOfOrder,     // a kind not above the one before: a list twice, the lists out of order, or
                    // bytes after the last record that do not make a next one
    BadLength,      // a length not in its shortest form, longer than ListSetLengthBytes, or
                    // more than ListSetMaxFileBytes
    TooLarge,       // a file for a set of more than ListSetMaxFileBytes
};

inline constexpr unsigned char ListSetVersion = 1;

// The most bytes of one list file in a set: 16 MiB. The program reads lists of a million
// entries (bench/bench_word_lists.cpp), and an entry is a word or a few: a million entries of
// about 16 bytes, line end included, is 16 MiB. Beyond it a file is no list that a teacher
// made, and with it the page can stop inflating a link at ListSetMaxBytes, so that a short link
// never unpacks into gigabytes.
inline constexpr std::size_t ListSetMaxFileBytes = std::size_t{16} << 20;

// The bytes of LEB128 that a length up to ListSetMaxFileBytes needs: seven bits a byte, so four
// for its 25 bits. A length in more bytes than this is refused (BadLength) before its value is
// known, so no length ever needs more than 32 bits.
constexpr std::size_t LebBytesFor(std::size_t Value) {
    std::size_t Bytes = 1;
    for (; Value >= 0x80; Value >>= 7) {
        ++Bytes;
    }
    return Bytes;
}
inline constexpr std::size_t ListSetLengthBytes = LebBytesFor(ListSetMaxFileBytes);
static_assert(ListSetLengthBytes == 4);

// The most bytes a set can have: the version, then each of the four records at its largest.
// No set beyond it is valid, whatever its bytes.
inline constexpr std::size_t ListSetMaxBytes =
    1 + WordListCount * (1 + ListSetLengthBytes + ListSetMaxFileBytes);

// TooLarge for a file of more than ListSetMaxFileBytes, which no set can hold; else None. For a
// file that the page is handed (a file picked, a text typed), judged by its size before its
// bytes are copied anywhere.
TListSetFault ListFileFault(std::uint64_t FileSize);

// The set's bytes in the one encoding above. A set with a file that ListFileFault refuses has
// none: the result is then empty, which DecodeListSet refuses as Empty, so that such a file is
// never cut short in silence. Never throws (except std::bad_alloc).
std::string EncodeListSet(const TListSet& Set);

// DecodeListSet's fault for Bytes, without copying any file: no memory is taken.
TListSetFault CheckListSet(std::string_view Bytes);

// The set in Bytes, checked byte by byte in order; the first fault found is the answer, and Set
// is changed only when it is None. Every byte after the version belongs to a record: a byte
// after the last record is read as the kind of a next one and faults as such (UnknownList when
// above 03, else OutOfOrder when not above the last kind, as always after tidsenhet.txt, else
// CutShort when its length or bytes are missing). A length is read a byte at a time: a byte
// beyond ListSetLengthBytes is BadLength, the end of Bytes before its last byte CutShort, and
// then a longer form than needed or a value over the limit BadLength; so 80 80 80 80 at the
// end is BadLength and 80 alone at the end CutShort. Never throws (except std::bad_alloc).
TListSetFault DecodeListSet(std::string_view Bytes, TListSet& Set);

// The fault as one short Norwegian sentence for a message box, for a teacher or a pupil who
// followed a link or picked a file; None has one too ("Ordlistene er i orden."). A value that
// names no fault has the empty text.
std::u16string_view ListSetFaultText(TListSetFault Fault);

// The text of a list file as the program reads it, for a text box: DecodeWordList's entries,
// each followed by LF but the last; and when the last entry is empty, an LF after it too, since
// a text's last line end adds no line (ListFileBytesOfText). So entries "a", "" give "a" LF LF,
// and reading the text back gives the same entries; the empty text is an empty list.
std::u16string ListText(std::string_view FileBytes);

// The list file of a typed text: UTF-8 after its byte-order mark, the text's lines one after
// another, each followed by CR LF (as the program's own files end their lines; only so does a
// last empty line survive). The lines are cut as DecodeWordList cuts a file's: at CR LF, a
// lone CR or a lone LF, a line end at the very end adding no line. A NUL, which would end the
// file's text, and a lone surrogate, which UTF-8 cannot say, become U+FFFD. So for a text T
// without those, DecodeWordList(ListFileBytesOfText(T)) gives T's lines (the empty text gives
// the mark alone, an empty list), and ListFileBytesOfText(ListText(F)) reads as F does for
// every file F whose entries hold no lone surrogate.
std::string ListFileBytesOfText(std::u16string_view Text);

#ifndef _WIN32
// Writes the set's lists into the current working directory, each as its WordListTable file:
// a file the set holds with exactly its bytes, in place of whatever file or link had the name
// (removed, then created exclusively, so nothing is written through a link or into a FIFO); a
// file the set does not hold removed if there, so that the program creates it with its default
// entry (a directory in its place is left for the program's start to report). In the order of
// the lists; the first failure ends it (EInOutError as CreateListFile's: a directory in a held
// file's place is "File access denied"), and what was written stays. POSIX only: the browser's
// in-memory file system is POSIX, and on Windows a list comes only from the folder.
void WriteListSet(const TListSet& Set);
#endif

} // namespace kvotarium::wordlists
