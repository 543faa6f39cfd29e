// SPDX-License-Identifier: GPL-3.0-or-later
// The list set's bytes, its faults' texts, and a list's text for the dialog and back. The C++
// standard library only, as decode.cpp.

#include "wordlists/list_set.h"

#include "core/unicode.h"

#include <cstdint>
#include <utility>

namespace kvotarium::wordlists {

namespace {

using Byte = unsigned char;

static_assert(static_cast<std::size_t>(WordListKind::mengde) == 0 &&
                  static_cast<std::size_t>(WordListKind::tidsenhet) == WordListCount - 1,
              "a record's kind byte is its WordListKind");
// A length's bytes carry 7 bits each; four of them fit the 32-bit value it is read into.
static_assert(7 * ListSetLengthBytes <= 32);

// The files of a set, as views into its bytes until the whole set has been checked.
using TFileViews = std::array<std::optional<std::string_view>, WordListCount>;

TListSetFault ParseListSet(std::string_view Bytes, TFileViews& Files) {
    // Step 1: the version.
    if (Bytes.empty()) {
        return TListSetFault::Empty;
    }
    if (static_cast<Byte>(Bytes[0]) != ListSetVersion) {
        return TListSetFault::UnknownVersion;
    }
    std::size_t At = 1;
    std::size_t Next = 0; // the least kind that the next record may have
    while (At < Bytes.size()) {
        // Step 2: the kind, a known one above the last.
        const std::size_t Kind = static_cast<Byte>(Bytes[At++]);
        if (Kind >= WordListCount) {
            return TListSetFault::UnknownList;
        }
        if (Kind < Next) {
            return TListSetFault::OutOfOrder;
        }
        Next = Kind + 1;
        // Step 3: the length, at most ListSetLengthBytes bytes, in its shortest form (only a
        // length of one byte may end in a byte 00), within the limit.
        std::uint32_t Length = 0;
        for (std::size_t Count = 0;; ++Count) {
            if (Count == ListSetLengthBytes) {
                return TListSetFault::BadLength;
            }
            if (At == Bytes.size()) {
                return TListSetFault::CutShort;
            }
            const Byte Group = static_cast<Byte>(Bytes[At++]);
            Length |= static_cast<std::uint32_t>(Group & 0x7F) << (7 * Count);
            if ((Group & 0x80) == 0) {
                if (Group == 0 && Count > 0) {
                    return TListSetFault::BadLength;
                }
                break;
            }
        }
        if (Length > ListSetMaxFileBytes) {
            return TListSetFault::BadLength;
        }
        // Step 4: the file's bytes.
        if (Bytes.size() - At < Length) {
            return TListSetFault::CutShort;
        }
        Files[Kind] = Bytes.substr(At, Length);
        At += Length;
    }
    return TListSetFault::None;
}

void AppendLength(std::size_t Length, std::string& Bytes) {
    while (Length >= 0x80) {
        Bytes += static_cast<char>(0x80 | (Length & 0x7F));
        Length >>= 7;
    }
    Bytes += static_cast<char>(Length);
}

void AppendUtf8(char32_t C, std::string& Bytes) {
    if (C < 0x80) {
        Bytes += static_cast<char>(C);
    } else if (C < 0x800) {
        Bytes += static_cast<char>(0xC0 | (C >> 6));
        Bytes += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Bytes += static_cast<char>(0xE0 | (C >> 12));
        Bytes += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Bytes += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Bytes += static_cast<char>(0xF0 | (C >> 18));
        Bytes += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Bytes += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Bytes += static_cast<char>(0x80 | (C & 0x3F));
    }
}

// Indexed by TListSetFault. The texts of a damaged link begin alike, with what a teacher can
// act on (the link is incomplete or was changed), then say what is wrong.
constexpr std::array<std::u16string_view, 8> FaultTexts{
    u"Ordlistene er i orden.",
    u"Lenken er ufullstendig: den har ingen ordlister.",
    u"Lenken er laget av en nyere utgave av Kvotarium. Denne utgaven kan ikke lese den.",
    u"Lenken er ufullstendig eller endret: en ordliste slutter for tidlig.",
    u"Lenken er ufullstendig eller endret: den har en ordliste som Kvotarium ikke kjenner.",
    u"Lenken er ufullstendig eller endret: en ordliste st\u00e5r to ganger eller p\u00e5 feil "
    u"plass.",
    u"Lenken er ufullstendig eller endret: lengden p\u00e5 en ordliste er feil.",
    u"Ordlisten er for stor: en ordliste kan v\u00e6re p\u00e5 h\u00f8yst 16 MiB.",
};
static_assert(FaultTexts.size() == static_cast<std::size_t>(TListSetFault::TooLarge) + 1);
static_assert(ListSetMaxFileBytes == std::size_t{16} << 20, "TooLarge's text names the limit");

} // namespace

TListSetFault ListFileFault(std::uint64_t FileSize) {
    return FileSize > ListSetMaxFileBytes ? TListSetFault::TooLarge : TListSetFault::None;
}

std::string EncodeListSet(const TListSet& Set) {
    std::size_t Size = 1;
    for (const std::optional<std::string>& File : Set.Files) {
        if (File) {
            if (ListFileFault(File->size()) != TListSetFault::None) {
                return {};
            }
            Size += 1 + LebBytesFor(File->size()) + File->size();
        }
    }
    std::string Bytes;
    Bytes.reserve(Size);
    Bytes += static_cast<char>(ListSetVersion);
    for (std::size_t Kind = 0; Kind < WordListCount; ++Kind) {
        if (const std::optional<std::string>& File = Set.Files[Kind]) {
            Bytes += static_cast<char>(Kind);
            AppendLength(File->size(), Bytes);
            Bytes += *File;
        }
    }
    return Bytes;
}

TListSetFault CheckListSet(std::string_view Bytes) {
    TFileViews Files;
    return ParseListSet(Bytes, Files);
}

TListSetFault DecodeListSet(std::string_view Bytes, TListSet& Set) {
    TFileViews Files;
    const TListSetFault Fault = ParseListSet(Bytes, Files);
    if (Fault != TListSetFault::None) {
        return Fault;
    }
    TListSet Decoded;
    for (std::size_t Kind = 0; Kind < WordListCount; ++Kind) {
        if (Files[Kind]) {
            Decoded.Files[Kind].emplace(*Files[Kind]);
        }
    }
    Set = std::move(Decoded);
    return TListSetFault::None;
}

std::u16string_view ListSetFaultText(TListSetFault Fault) {
    const auto Index = static_cast<std::size_t>(Fault);
    return Index < FaultTexts.size() ? FaultTexts[Index] : std::u16string_view();
}

std::u16string ListText(std::string_view FileBytes) {
    const std::vector<std::u16string> Entries = DecodeWordList(FileBytes);
    if (Entries.empty()) {
        return {};
    }
    std::size_t Size = Entries.size();
    for (const std::u16string& Entry : Entries) {
        Size += Entry.size();
    }
    std::u16string Text;
    Text.reserve(Size);
    for (std::size_t I = 0; I < Entries.size(); ++I) {
        if (I > 0) {
            Text += u'\n';
        }
        Text += Entries[I];
    }
    if (Entries.back().empty()) {
        Text += u'\n';
    }
    return Text;
}

std::string ListFileBytesOfText(std::u16string_view Text) {
    std::string Bytes = "\xEF\xBB\xBF";
    Bytes.reserve(3 + 3 * Text.size() + 2); // a unit is at most 3 bytes, a pair 4 for 2 units
    for (std::size_t I = 0; I < Text.size(); ++I) {
        const char16_t Unit = Text[I];
        if (Unit == u'\r' || Unit == u'\n') {
            Bytes += "\r\n";
            if (Unit == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') {
                ++I;
            }
        } else if (unicode::IsPairAt(Text, I)) {
            AppendUtf8(unicode::CodePointOfPair(Unit, Text[I + 1]), Bytes);
            ++I;
        } else if (Unit == u'\0' || unicode::IsSurrogate(Unit)) {
            AppendUtf8(0xFFFD, Bytes);
        } else {
            AppendUtf8(Unit, Bytes);
        }
    }
    // The last line's end, unless the text ends in one already.
    if (!Text.empty() && Text.back() != u'\r' && Text.back() != u'\n') {
        Bytes += "\r\n";
    }
    return Bytes;
}

} // namespace kvotarium::wordlists
