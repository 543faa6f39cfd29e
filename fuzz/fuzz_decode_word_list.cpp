// SPDX-License-Identifier: GPL-3.0-or-later
// DecodeWordList on any bytes, as a user may put any file in a list's place.
//
// Input: the file's bytes. Properties:
//   1. No entry holds CR, LF or NUL, and the entries together hold no more code units than the
//      file has bytes.
//   2. The entries are the lines of the decoded text: split at CR LF, a lone CR or a lone LF,
//      the text cut at its first NUL, no empty entry after a final line end. Checked against
//      the decoded code units for a file without a mark (one unit per byte, ASCII unchanged)
//      and for the two UTF-16 marks (an odd last byte ignored).
//   3. After the UTF-8 mark: a strictly valid rest (no overlong form, no surrogate, nothing
//      above U+10FFFF, nothing cut short) gives its lines; anything else gives no entry.
#include "fuzz_support.h"
#include "wordlists/word_lists.h"

#include <optional>
#include <string_view>

namespace {

// Splits decoded code units into entries by the line rules. Units that the caller cannot
// predict (the code page's mapping of bytes above 0x7F) are passed as 0xFFFF and compared as
// wildcards.
std::vector<std::u16string> SplitLines(std::u16string_view Text) {
    const std::size_t Nul = Text.find(u'\0');
    if (Nul != std::u16string_view::npos) {
        Text = Text.substr(0, Nul);
    }
    std::vector<std::u16string> Lines;
    std::size_t Start = 0;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == u'\r' || Text[I] == u'\n') {
            Lines.emplace_back(Text.substr(Start, I - Start));
            if (Text[I] == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') {
                ++I;
            }
            Start = I + 1;
        }
    }
    if (Start < Text.size()) {
        Lines.emplace_back(Text.substr(Start));
    }
    return Lines;
}

// Strict UTF-8 to UTF-16; nullopt for any sequence that is not valid UTF-8.
std::optional<std::u16string> StrictUtf8(std::string_view Bytes) {
    std::u16string Out;
    for (std::size_t I = 0; I < Bytes.size();) {
        const auto B0 = static_cast<unsigned char>(Bytes[I]);
        const std::size_t Length = B0 < 0x80                  ? 1
                                   : B0 >= 0xC2 && B0 <= 0xDF ? 2
                                   : B0 >= 0xE0 && B0 <= 0xEF ? 3
                                   : B0 >= 0xF0 && B0 <= 0xF4 ? 4
                                                              : 0;
        if (Length == 0 || I + Length > Bytes.size()) {
            return std::nullopt;
        }
        char32_t C = Length == 1 ? B0 : B0 & (0x7F >> Length);
        for (std::size_t K = 1; K < Length; ++K) {
            const auto B = static_cast<unsigned char>(Bytes[I + K]);
            if ((B & 0xC0) != 0x80) {
                return std::nullopt;
            }
            C = (C << 6) | (B & 0x3F);
        }
        const char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (C < Least[Length] || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) {
            return std::nullopt;
        }
        if (C >= 0x10000) {
            Out += static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10));
            Out += static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF));
        } else {
            Out += static_cast<char16_t>(C);
        }
        I += Length;
    }
    return Out;
}

bool SameEntries(const std::vector<std::u16string>& Got, const std::vector<std::u16string>& Want) {
    if (Got.size() != Want.size()) {
        return false;
    }
    for (std::size_t E = 0; E < Got.size(); ++E) {
        if (Got[E].size() != Want[E].size()) {
            return false;
        }
        for (std::size_t I = 0; I < Got[E].size(); ++I) {
            if (Want[E][I] != 0xFFFF && Got[E][I] != Want[E][I]) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    using namespace fuzz;
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    std::vector<std::u16string> Entries;
    try {
        Entries = DecodeWordList(Bytes);
    } catch (...) {
        FUZZ_CHECK(false, "DecodeWordList threw for %zu bytes", Size);
    }

    // Property 1.
    std::size_t Units = 0;
    for (const std::u16string& Entry : Entries) {
        FUZZ_CHECK(Entry.find_first_of(std::u16string_view(u"\r\n\0", 3)) == std::u16string::npos,
                   "entry %s holds a line end or NUL", Show(Entry).c_str());
        Units += Entry.size();
    }
    FUZZ_CHECK(Units <= Size, "%zu code units from %zu bytes", Units, Size);

    // Properties 2 and 3.
    std::u16string Decoded;
    if (Bytes.starts_with("\xEF\xBB\xBF")) {
        const std::optional<std::u16string> Text = StrictUtf8(Bytes.substr(3));
        Decoded = Text.value_or(u"");
    } else if (Bytes.starts_with("\xFF\xFE") || Bytes.starts_with("\xFE\xFF")) {
        const bool Little = Data[0] == 0xFF;
        for (std::size_t I = 2; I + 1 < Size; I += 2) {
            Decoded += static_cast<char16_t>(Little ? Data[I] | (Data[I + 1] << 8)
                                                    : (Data[I] << 8) | Data[I + 1]);
        }
    } else {
        for (std::size_t I = 0; I < Size; ++I) {
            Decoded += Data[I] < 0x80 ? static_cast<char16_t>(Data[I]) : u'\xFFFF';
        }
    }
    const std::vector<std::u16string> Want = SplitLines(Decoded);
    FUZZ_CHECK(SameEntries(Entries, Want), "%zu entries, expected %zu; first entry %s",
               Entries.size(), Want.size(), Entries.empty() ? "-" : Show(Entries[0]).c_str());
    return 0;
}
