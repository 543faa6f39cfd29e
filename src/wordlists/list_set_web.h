// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list set's exports to the page (list_set_web.cpp; list_set.h is what they call): the
// page deflates and base64url-encodes a set's bytes for a link, or keeps them on the device,
// and hands everything else to these. Browser build only.
//
// Memory: every pointer is into the program's memory, which the page allocates with _malloc and
// frees with _free; nothing is kept after a call returns. A length or capacity is a count of
// bytes (unsigned char) or of UTF-16 units (char16_t); a negative one, or a null pointer with a
// positive one, is no memory of the page's and is answered as below.
//
// Results out: the protocol by which the program already takes texts from the page, the one
// that the existing exchanges use most (KvText.write in src/platform/web/library_text.js, for a
// list's fetch failure, the script's address and the decimal symbol), with the roles turned
// round: a call writes as much of its result as fits into the Capacity units at Buffer and
// returns the result's whole length, so the page calls once with Capacity 0 (Buffer may then
// be null) for the length, allocates, and calls again with room for all of it.
//
// Faults: TListSetFault's values, which the page has by name as KvSeam.ListSetFault (seam.cmake
// reads list_set.h); ListSetFaultText's Norwegian sentence for each through kv_list_fault_text.

namespace kvotarium::wordlists {

// kv_list_set_install's answer for a good set that was not wholly written: a file step failed
// (EInOutError) or memory ran out, and the folder may hold some of the set's files.
inline constexpr int ListSetNotWritten = -1;

} // namespace kvotarium::wordlists

extern "C" {

// ListSetMaxBytes: where the page stops inflating a link, since no longer set is valid.
int kv_list_set_max_bytes();

// ListFileFault for a file of Size bytes, asked before its bytes are copied in: a double, so
// that any size JavaScript has (File.size) crosses exactly; anything but 0 to the limit (a
// negative size, NaN) is TooLarge too, as no such file goes into a set.
int kv_list_file_fault(double Size);

// DecodeListSet's fault for Length bytes at Bytes (no bytes: Empty), without keeping them.
int kv_list_set_check(const unsigned char* Bytes, int Length);

// DecodeListSet, then WriteListSet into the working directory (before the program starts, as
// the page writes fetched lists): the fault, None when the lists are in place; or
// ListSetNotWritten.
int kv_list_set_install(const unsigned char* Bytes, int Length);

// EncodeListSet of the four files in WordListKind's order (mengde, enhet, gjerning, tidsenhet):
// each its bytes and their length, and Present 0 for a file the set does not hold (its bytes
// are then not read). Returns the set's whole length, at least 1, as above; or the fault
// negated, -TooLarge, when a present file is over the limit; or 0 for no set (a file's bytes
// not in memory, or no memory for the set).
int kv_list_set_encode(const unsigned char* MengdeBytes, int MengdeLength, int MengdePresent,
                       const unsigned char* EnhetBytes, int EnhetLength, int EnhetPresent,
                       const unsigned char* GjerningBytes, int GjerningLength, int GjerningPresent,
                       const unsigned char* TidsenhetBytes, int TidsenhetLength,
                       int TidsenhetPresent, unsigned char* Buffer, int Capacity);

// ListSetFaultText(Fault) in UTF-16 units, as above; -1 when Fault names no TListSetFault.
int kv_list_fault_text(int Fault, char16_t* Buffer, int Capacity);

// ListText of Length bytes at Bytes in UTF-16 units, as above (the file is decoded at each
// call); -1 when the bytes are not in memory, the text is longer than an int counts, or there
// is no memory for it.
int kv_list_text(const unsigned char* Bytes, int Length, char16_t* Buffer, int Capacity);

// ListFileBytesOfText of Length UTF-16 units at Text, in bytes, as above; -1 when the text is
// not in memory, the bytes are more than an int counts, or there is no memory for them. The
// file's size goes through kv_list_file_fault or kv_list_set_encode as any other.
int kv_list_file_bytes_of_text(const char16_t* Text, int Length, unsigned char* Buffer,
                               int Capacity);

} // extern "C"
