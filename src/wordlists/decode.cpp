// SPDX-License-Identifier: GPL-3.0-or-later
// From the bytes of a list file to its entries.
//
// Three passes at most over the bytes, none of them per character through a growing string:
// find where the text ends (the first NUL), count the entries to size the list once, then cut
// and convert one line at a time into a string of its final length.

#include "wordlists/decode.h"

#include "core/unicode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace kvotarium::wordlists {
namespace {

using Byte = unsigned char;

// Bytes 80..9F of Windows-1252. 81, 8D, 8F, 90 and 9D are undefined there and keep their C1
// value.
constexpr std::array<char16_t, 32> Windows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

constexpr std::array<char16_t, 256> MakeWindows1252Table() {
    std::array<char16_t, 256> Table{};
    for (std::size_t B = 0; B < 256; ++B) {
        Table[B] = (B >= 0x80 && B <= 0x9F) ? Windows1252High[B - 0x80] : static_cast<char16_t>(B);
    }
    return Table;
}
constexpr std::array<char16_t, 256> Windows1252Table = MakeWindows1252Table();

constexpr Byte CR = 0x0D;
constexpr Byte LF = 0x0A;

// --- The line-end rule, for byte and UTF-16 texts alike -----------------------------------
//
// A text is seen through At(I), its unit at I, and FindLineEnd(From, Size), the index of the
// first CR or LF in [From, Size) or Size. A line ends at CR LF, at a lone CR or at a lone LF;
// a line end at the very end of the text adds no empty line.

// Calls Emit(Begin, End) for each line of Text[0, Size). Stops early when Emit returns false.
template <typename Text, typename EmitLine>
bool ForEachLine(const Text& Units, std::size_t Size, EmitLine Emit) {
    std::size_t Pos = 0;
    while (Pos < Size) {
        const std::size_t End = Units.FindLineEnd(Pos, Size);
        if (!Emit(Pos, End)) {
            return false;
        }
        if (End == Size) {
            break;
        }
        Pos = End + 1;
        if (Units.At(End) == CR && Pos < Size && Units.At(Pos) == LF) {
            ++Pos;
        }
    }
    return true;
}

// The number of lines of Text[0, Size), to size the list of entries once.
template <typename Text> std::size_t CountLines(const Text& Units, std::size_t Size) {
    std::size_t Count = 0;
    ForEachLine(Units, Size, [&Count](std::size_t, std::size_t) {
        ++Count;
        return true;
    });
    return Count;
}

// --- Byte texts (Windows-1252 and UTF-8): CR and LF are single bytes in both. -------------

struct ByteText {
    const Byte* Bytes;

    Byte At(std::size_t I) const { return Bytes[I]; }

    // Eight bytes at a time: a word without a byte below 0x0E holds neither CR nor LF, and one
    // that has such a byte (a tab, say) is looked at byte by byte.
    std::size_t FindLineEnd(std::size_t From, std::size_t Size) const {
        constexpr std::uint64_t Ones = 0x0101010101010101ULL;
        constexpr std::uint64_t Highs = 0x8080808080808080ULL;
        std::size_t I = From;
        for (; I + 8 <= Size; I += 8) {
            std::uint64_t Word;
            std::memcpy(&Word, Bytes + I, 8);
            if (((Word - Ones * 0x0E) & ~Word & Highs) != 0) {
                for (std::size_t J = I; J < I + 8; ++J) {
                    if (Bytes[J] == CR || Bytes[J] == LF) {
                        return J;
                    }
                }
            }
        }
        for (; I < Size; ++I) {
            if (Bytes[I] == CR || Bytes[I] == LF) {
                return I;
            }
        }
        return Size;
    }
};

// The length of the text before the first NUL.
std::size_t BytesBeforeNul(const Byte* Bytes, std::size_t Size) {
    const void* Nul = std::memchr(Bytes, 0, Size);
    return Nul == nullptr ? Size : static_cast<std::size_t>(static_cast<const Byte*>(Nul) - Bytes);
}

// --- The ANSI code page: the one step of decoding that differs per system ----------------
//
// A text without a byte-order mark is in the system's ANSI code page. Its lines are cut at the
// byte level first: in every ANSI code page, single- or double-byte, the bytes CR, LF and NUL
// stand only for themselves (a double-byte character's trail byte is 0x40 or above).

#ifdef _WIN32
// The code page GetACP() reports, by the system's own conversion with no flags, so that every
// byte sequence gives some text (an invalid one its default character).
void AnsiLineToUtf16(const Byte* Bytes, std::size_t Size, std::u16string& Entry) {
    if (Size == 0) {
        return;
    }
    // The conversion counts in int: a line beyond a gigabyte goes in pieces, each ending
    // before a lead byte where it can (in a double-byte code page a piece boundary beyond a
    // gigabyte may still split one character; no list line is that long).
    constexpr std::size_t Piece = std::size_t{1} << 30;
    std::size_t Done = 0;
    while (Done < Size) {
        std::size_t Length = std::min(Size - Done, Piece);
        while (Done + Length < Size && Length > 1 &&
               ::IsDBCSLeadByte(Bytes[Done + Length - 1]) != FALSE) {
            --Length;
        }
        const auto* In = reinterpret_cast<const char*>(Bytes + Done);
        const int InLength = static_cast<int>(Length);
        const int Units = ::MultiByteToWideChar(CP_ACP, 0, In, InLength, nullptr, 0);
        const std::size_t At = Entry.size();
        Entry.resize(At + static_cast<std::size_t>(Units));
        ::MultiByteToWideChar(CP_ACP, 0, In, InLength,
                              reinterpret_cast<wchar_t*>(Entry.data() + At), Units);
        Done += Length;
    }
}
#else
// Windows-1252, by our own table: every byte is one character.
void AnsiLineToUtf16(const Byte* Bytes, std::size_t Size, std::u16string& Entry) {
    Entry.resize(Size);
    char16_t* Out = Entry.data();
    for (std::size_t I = 0; I < Size; ++I) {
        *Out++ = Windows1252Table[Bytes[I]];
    }
}
#endif

std::vector<std::u16string> DecodeAnsi(const Byte* Bytes, std::size_t Size) {
    Size = BytesBeforeNul(Bytes, Size);
    const ByteText Text{Bytes};
    std::vector<std::u16string> Entries;
    Entries.reserve(CountLines(Text, Size));
    ForEachLine(Text, Size, [&](std::size_t Begin, std::size_t End) {
        AnsiLineToUtf16(Bytes + Begin, End - Begin, Entries.emplace_back());
        return true;
    });
    return Entries;
}

// The marker of an ill-formed UTF-8 sequence in the counts below.
constexpr std::size_t Invalid = SIZE_MAX;

// Decodes the UTF-8 of In[0, Size) into Out (room for Size units, the most it can need) and
// returns the number of units written, or Invalid for any ill-formed sequence. With
// Out == nullptr it only validates.
std::size_t DecodeUtf8(const Byte* In, std::size_t Size, char16_t* Out) {
    std::size_t I = 0;
    std::size_t O = 0;
    while (I < Size) {
        // 1. Eight ASCII bytes at a time, then one.
        if (I + 8 <= Size) {
            std::uint64_t Word;
            std::memcpy(&Word, In + I, 8);
            if ((Word & 0x8080808080808080ULL) == 0) {
                if (Out != nullptr) {
                    for (std::size_t K = 0; K < 8; ++K) {
                        Out[O + K] = In[I + K];
                    }
                }
                I += 8;
                O += 8;
                continue;
            }
        }
        if (In[I] < 0x80) {
            if (Out != nullptr) {
                Out[O] = In[I];
            }
            ++O;
            ++I;
            continue;
        }
        // 2. A multi-byte sequence, written as one unit or as a surrogate pair.
        char32_t C = 0;
        const std::size_t Length = unicode::DecodeUtf8Sequence(In + I, Size - I, C);
        if (Length == 0) {
            return Invalid;
        }
        I += Length;
        if (C < 0x10000) {
            if (Out != nullptr) {
                Out[O] = static_cast<char16_t>(C);
            }
            ++O;
        } else {
            if (Out != nullptr) {
                Out[O] = static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10));
                Out[O + 1] = static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF));
            }
            O += 2;
        }
    }
    return O;
}

std::vector<std::u16string> DecodeUtf8Text(const Byte* Bytes, std::size_t Size) {
    // The whole text must be valid, also after the NUL that ends it. CR, LF and NUL never
    // occur inside a valid multi-byte sequence, so the lines can be cut at the byte level and
    // a sequence that a cut splits is found invalid by the line's own decoding.
    const std::size_t TextSize = BytesBeforeNul(Bytes, Size);
    if (TextSize < Size && DecodeUtf8(Bytes + TextSize, Size - TextSize, nullptr) == Invalid) {
        return {};
    }
    const ByteText Text{Bytes};
    std::vector<std::u16string> Entries;
    Entries.reserve(CountLines(Text, TextSize));
    const bool Valid = ForEachLine(Text, TextSize, [&](std::size_t Begin, std::size_t End) {
        std::u16string& Entry = Entries.emplace_back(End - Begin, u'\0');
        const std::size_t Units = DecodeUtf8(Bytes + Begin, End - Begin, Entry.data());
        if (Units == Invalid) {
            return false;
        }
        Entry.resize(Units);
        return true;
    });
    if (!Valid) {
        return {};
    }
    return Entries;
}

// --- UTF-16 texts ------------------------------------------------------------------------

// Four units at a time, as for bytes: a word without a unit below 0x000E holds no NUL, CR or LF.
constexpr std::uint64_t Lanes = 0x0001000100010001ULL;
constexpr std::uint64_t LaneHighs = 0x8000800080008000ULL;

template <bool BigEndian> struct Utf16Text {
    const Byte* Units;

    char16_t At(std::size_t I) const {
        const Byte First = Units[2 * I];
        const Byte Second = Units[2 * I + 1];
        return BigEndian ? static_cast<char16_t>(First << 8 | Second)
                         : static_cast<char16_t>(Second << 8 | First);
    }

    // Index of the first NUL, CR or LF among Units[From, Count), or Count.
    std::size_t FindLineEnd(std::size_t From, std::size_t Count) const {
        constexpr std::uint64_t LowBytes = 0x00FF00FF00FF00FFULL;
        constexpr bool Swapped = (std::endian::native == std::endian::big) != BigEndian;
        auto IsEnd = [](char16_t U) { return U == 0 || U == CR || U == LF; };
        std::size_t I = From;
        for (; I + 4 <= Count; I += 4) {
            std::uint64_t Word;
            std::memcpy(&Word, Units + 2 * I, 8);
            if constexpr (Swapped) {
                Word = (Word & LowBytes) << 8 | ((Word >> 8) & LowBytes);
            }
            if (((Word - Lanes * 0x0E) & ~Word & LaneHighs) != 0) {
                for (std::size_t J = I; J < I + 4; ++J) {
                    if (IsEnd(At(J))) {
                        return J;
                    }
                }
            }
        }
        for (; I < Count; ++I) {
            if (IsEnd(At(I))) {
                return I;
            }
        }
        return Count;
    }

    // The number of units before the first NUL (whose two bytes are zero in either order).
    std::size_t CountBeforeNul(std::size_t Count) const {
        std::size_t I = 0;
        for (; I + 4 <= Count; I += 4) {
            std::uint64_t Word;
            std::memcpy(&Word, Units + 2 * I, 8);
            if (((Word - Lanes) & ~Word & LaneHighs) != 0) {
                break;
            }
        }
        for (; I < Count; ++I) {
            if (At(I) == 0) {
                return I;
            }
        }
        return Count;
    }
};

template <bool BigEndian>
std::vector<std::u16string> DecodeUtf16(const Byte* Units, std::size_t Count) {
    const Utf16Text<BigEndian> Text{Units};
    const std::size_t Size = Text.CountBeforeNul(Count);
    std::vector<std::u16string> Entries;
    Entries.reserve(CountLines(Text, Size));
    constexpr bool Native = (std::endian::native == std::endian::big) == BigEndian;
    ForEachLine(Text, Size, [&](std::size_t Begin, std::size_t End) {
        std::u16string& Entry = Entries.emplace_back(End - Begin, u'\0');
        if constexpr (Native) {
            std::memcpy(Entry.data(), Units + 2 * Begin, 2 * (End - Begin));
        } else {
            for (std::size_t I = Begin; I < End; ++I) {
                Entry[I - Begin] = Text.At(I);
            }
        }
        return true;
    });
    return Entries;
}

bool StartsWith(std::string_view Bytes, std::string_view Mark) {
    return Bytes.substr(0, Mark.size()) == Mark;
}

} // namespace

char16_t Windows1252Char(unsigned char Byte) {
    return Windows1252Table[Byte];
}

} // namespace kvotarium::wordlists

std::vector<std::u16string> DecodeWordList(std::string_view FileBytes) {
    using namespace kvotarium::wordlists;
    // The marks in the order that decides: UTF-8, UTF-16 LE, UTF-16 BE, then none.
    const auto* Bytes = reinterpret_cast<const Byte*>(FileBytes.data());
    const std::size_t Size = FileBytes.size();
    // An empty view may carry a null pointer, which the byte scans must never see.
    if (Size == 0) {
        return {};
    }
    if (StartsWith(FileBytes, "\xEF\xBB\xBF")) {
        return DecodeUtf8Text(Bytes + 3, Size - 3);
    }
    if (StartsWith(FileBytes, "\xFF\xFE")) {
        return DecodeUtf16<false>(Bytes + 2, (Size - 2) / 2);
    }
    if (StartsWith(FileBytes, "\xFE\xFF")) {
        return DecodeUtf16<true>(Bytes + 2, (Size - 2) / 2);
    }
    return DecodeAnsi(Bytes, Size);
}
