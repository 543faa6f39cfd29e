// SPDX-License-Identifier: GPL-3.0-or-later
// The list set's exports to the page (list_set_web.h): arguments checked and turned into the
// C++ types of list_set.h, results handed back. No rule of the set lives here.
//
// A C++ exception cannot cross into the page's JavaScript as anything it could read, so each
// export that can meet one (a file step's EInOutError, std::bad_alloc) answers it with its
// failure value instead.

#include "wordlists/list_set_web.h"

#include "wordlists/list_set.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <emscripten.h>
#include <exception>
#include <limits>
#include <string_view>

namespace {

using namespace kvotarium::wordlists;

// Whether Length units at Data are the page's memory: a count, and a pointer where there is one.
bool InMemory(const void* Data, int Length) {
    return Length == 0 || (Length > 0 && Data != nullptr);
}

std::string_view BytesAt(const unsigned char* Bytes, int Length) {
    return Length == 0 ? std::string_view()
                       : std::string_view(reinterpret_cast<const char*>(Bytes),
                                          static_cast<std::size_t>(Length));
}

// Size units of Result into Buffer as far as they fit; their whole count, or -1 when an int
// cannot count them or Buffer is not the page's memory.
template <typename Unit>
int HandOver(const Unit* Result, std::size_t Size, void* Buffer, int Capacity) {
    if (Size > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !InMemory(Buffer, Capacity)) {
        return -1;
    }
    if (Capacity > 0) {
        const std::size_t Count = std::min(Size, static_cast<std::size_t>(Capacity));
        std::memcpy(Buffer, Result, Count * sizeof(Unit));
    }
    return static_cast<int>(Size);
}

int FaultValue(TListSetFault Fault) {
    return static_cast<int>(Fault);
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int kv_list_set_max_bytes() {
    return static_cast<int>(ListSetMaxBytes);
}

EMSCRIPTEN_KEEPALIVE int kv_list_file_fault(double Size) {
    if (!(Size >= 0) || Size > static_cast<double>(ListSetMaxFileBytes)) {
        return FaultValue(TListSetFault::TooLarge);
    }
    return FaultValue(ListFileFault(static_cast<std::uint64_t>(Size)));
}

EMSCRIPTEN_KEEPALIVE int kv_list_set_check(const unsigned char* Bytes, int Length) {
    if (!InMemory(Bytes, Length)) {
        return FaultValue(TListSetFault::Empty);
    }
    return FaultValue(CheckListSet(BytesAt(Bytes, Length)));
}

EMSCRIPTEN_KEEPALIVE int kv_list_set_install(const unsigned char* Bytes, int Length) {
    if (!InMemory(Bytes, Length)) {
        return FaultValue(TListSetFault::Empty);
    }
    try {
        TListSet Decoded;
        const TListSetFault Fault = DecodeListSet(BytesAt(Bytes, Length), Decoded);
        if (Fault != TListSetFault::None) {
            return FaultValue(Fault);
        }
        WriteListSet(Decoded);
        return FaultValue(TListSetFault::None);
    } catch (const std::exception&) {
        return ListSetNotWritten;
    }
}

EMSCRIPTEN_KEEPALIVE int
kv_list_set_encode(const unsigned char* MengdeBytes, int MengdeLength, int MengdePresent,
                   const unsigned char* EnhetBytes, int EnhetLength, int EnhetPresent,
                   const unsigned char* GjerningBytes, int GjerningLength, int GjerningPresent,
                   const unsigned char* TidsenhetBytes, int TidsenhetLength, int TidsenhetPresent,
                   unsigned char* Buffer, int Capacity) {
    struct TFileArgument {
        const unsigned char* Bytes;
        int Length;
        int Present;
    };
    const std::array<TFileArgument, WordListCount> Arguments{{
        {MengdeBytes, MengdeLength, MengdePresent},
        {EnhetBytes, EnhetLength, EnhetPresent},
        {GjerningBytes, GjerningLength, GjerningPresent},
        {TidsenhetBytes, TidsenhetLength, TidsenhetPresent},
    }};
    try {
        TListSet Set;
        for (std::size_t Kind = 0; Kind < WordListCount; ++Kind) {
            const TFileArgument& File = Arguments[Kind];
            if (File.Present == 0) {
                continue;
            }
            if (!InMemory(File.Bytes, File.Length)) {
                return 0;
            }
            const std::string_view Bytes = BytesAt(File.Bytes, File.Length);
            if (const TListSetFault Fault = ListFileFault(Bytes.size());
                Fault != TListSetFault::None) {
                return -FaultValue(Fault);
            }
            Set.Files[Kind].emplace(Bytes);
        }
        const std::string Encoded = EncodeListSet(Set);
        const int Whole = HandOver(Encoded.data(), Encoded.size(), Buffer, Capacity);
        return Whole < 0 ? 0 : Whole;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

EMSCRIPTEN_KEEPALIVE int kv_list_fault_text(int Fault, char16_t* Buffer, int Capacity) {
    if (Fault < FaultValue(TListSetFault::None) || Fault > FaultValue(TListSetFault::TooLarge)) {
        return -1;
    }
    const std::u16string_view Text = ListSetFaultText(static_cast<TListSetFault>(Fault));
    return HandOver(Text.data(), Text.size(), Buffer, Capacity);
}

EMSCRIPTEN_KEEPALIVE int kv_list_text(const unsigned char* Bytes, int Length, char16_t* Buffer,
                                      int Capacity) {
    if (!InMemory(Bytes, Length)) {
        return -1;
    }
    try {
        const std::u16string Text = ListText(BytesAt(Bytes, Length));
        return HandOver(Text.data(), Text.size(), Buffer, Capacity);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

EMSCRIPTEN_KEEPALIVE int kv_list_file_bytes_of_text(const char16_t* Text, int Length,
                                                    unsigned char* Buffer, int Capacity) {
    if (!InMemory(Text, Length)) {
        return -1;
    }
    try {
        const std::string File = ListFileBytesOfText(
            Length == 0 ? std::u16string_view()
                        : std::u16string_view(Text, static_cast<std::size_t>(Length)));
        return HandOver(File.data(), File.size(), Buffer, Capacity);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

} // extern "C"
