// SPDX-License-Identifier: GPL-3.0-or-later
// DecodeListSet on any bytes, as a link's fragment or a set kept on a device may hold anything
// once it is inflated; and a list's text for the dialog and back, on the same bytes as a file.
//
// Input: the set's bytes (for property 4 also one list file). Properties:
//   1. Neither call throws; CheckListSet gives DecodeListSet's fault, and a fault leaves the
//      caller's set as it was.
//   2. A good set re-encodes to exactly its bytes (the encoding is canonical), holds no file
//      over ListSetMaxFileBytes, and is no longer than ListSetMaxBytes.
//   3. A good set is cut and extended as the rules say: without its last byte it is CutShort
//      (Empty for the version alone); with one byte more it is UnknownList for a kind above
//      03, OutOfOrder for one not above its last list's, and CutShort otherwise.
//   4. A list file read as text and typed back reads as the same entries, a lone surrogate
//      (which UTF-8 cannot say) as U+FFFD.
#include "fuzz_support.h"
#include "wordlists/list_set.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kvotarium::wordlists;

// The caller's set before the call, so that a change to it by a failed decoding shows.
TListSet Untouchable() {
    TListSet Set;
    Set.Files[0] = "untouched";
    return Set;
}

int Value(TListSetFault Fault) {
    return static_cast<int>(Fault);
}

// The entries with every lone surrogate as U+FFFD.
std::vector<std::u16string> WithoutLoneSurrogates(std::vector<std::u16string> Entries) {
    for (std::u16string& Entry : Entries) {
        for (std::size_t I = 0; I < Entry.size(); ++I) {
            if (kvotarium::unicode::IsPairAt(Entry, I)) {
                ++I;
            } else if (kvotarium::unicode::IsSurrogate(Entry[I])) {
                Entry[I] = u'\xFFFD';
            }
        }
    }
    return Entries;
}

void CheckTypedBack(std::string_view File) {
    const std::u16string Text = ListText(File);
    const std::vector<std::u16string> Typed = DecodeWordList(ListFileBytesOfText(Text));
    const std::vector<std::u16string> Want = WithoutLoneSurrogates(DecodeWordList(File));
    FUZZ_CHECK(Typed == Want, "%zu entries typed back, %zu in the file; text %s", Typed.size(),
               Want.size(), fuzz::Show(Text.substr(0, 64)).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);

    // Property 1.
    TListSet Set = Untouchable();
    TListSetFault Fault = TListSetFault::None;
    TListSetFault Checked = TListSetFault::None;
    try {
        Fault = DecodeListSet(Bytes, Set);
        Checked = CheckListSet(Bytes);
    } catch (...) {
        FUZZ_CHECK(false, "decoding %zu bytes threw", Size);
    }
    FUZZ_CHECK(Checked == Fault, "CheckListSet %d, DecodeListSet %d", Value(Checked), Value(Fault));
    if (Fault != TListSetFault::None) {
        FUZZ_CHECK(Set == Untouchable(), "fault %d changed the set", Value(Fault));
    } else {
        // Property 2.
        FUZZ_CHECK(EncodeListSet(Set) == Bytes, "%zu good bytes re-encode to %zu others", Size,
                   EncodeListSet(Set).size());
        FUZZ_CHECK(Size <= ListSetMaxBytes, "a good set of %zu bytes", Size);
        std::size_t Last = 0; // one more than the last list's kind, 0 for none
        for (std::size_t Kind = 0; Kind < WordListCount; ++Kind) {
            if (Set.Files[Kind]) {
                FUZZ_CHECK(Set.Files[Kind]->size() <= ListSetMaxFileBytes, "file %zu of %zu bytes",
                           Kind, Set.Files[Kind]->size());
                Last = Kind + 1;
            }
        }

        // Property 3.
        const TListSetFault Cut = CheckListSet(Bytes.substr(0, Size - 1));
        const TListSetFault WantCut = Size == 1 ? TListSetFault::Empty : TListSetFault::CutShort;
        FUZZ_CHECK(Cut == WantCut, "without its last byte %d, expected %d", Value(Cut),
                   Value(WantCut));
        for (const int Extra : {0x00, 0x01, 0x02, 0x03, 0x04, 0x80, 0xFF}) {
            const TListSetFault Longer =
                CheckListSet(std::string(Bytes) + static_cast<char>(Extra));
            const TListSetFault Want =
                static_cast<std::size_t>(Extra) >= WordListCount ? TListSetFault::UnknownList
                : static_cast<std::size_t>(Extra) < Last         ? TListSetFault::OutOfOrder
                                                                 : TListSetFault::CutShort;
            FUZZ_CHECK(Longer == Want, "with byte %02X after it %d, expected %d", Extra,
                       Value(Longer), Value(Want));
        }
    }

    // Property 4, for the input as one file and for each file of a good set.
    CheckTypedBack(Bytes);
    if (Fault == TListSetFault::None) {
        for (const std::optional<std::string>& File : Set.Files) {
            if (File) {
                CheckTypedBack(*File);
            }
        }
    }
    return 0;
}
