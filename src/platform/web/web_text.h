// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts across the seam between C++ and the page, C++'s side of library_text.js (KvText), for
// the web backend, the word lists and the tests' driver alike: UTF-16 units with their count,
// never a terminator. Toward the page a text goes as its units and LengthOf; back from the page
// it comes one way only: the page writes as much as fits into a buffer of ours and answers its
// whole length (KvText.write), or -1 when it has no such text, and TextFromPage asks again with
// room for all of it.

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// A text's length as it crosses: as long as an int can say; a longer one (never made by the
// program) is cut there rather than handed over with a length that has wrapped.
inline int LengthOf(std::u16string_view Text) {
    constexpr auto Most = static_cast<std::size_t>(std::numeric_limits<int>::max());
    return static_cast<int>(Text.size() < Most ? Text.size() : Most);
}

// The text Write(Buffer, Capacity) hands back (see above); nullopt when the page has none.
template <class TWrite> std::optional<std::u16string> TextFromPage(TWrite Write) {
    // Room for most of the texts at once: an entry, a name, a reason phrase.
    std::u16string Text(64, u'\0');
    for (;;) {
        const int Length = Write(Text.data(), LengthOf(Text));
        if (Length < 0) {
            return std::nullopt;
        }
        const auto Size = static_cast<std::size_t>(Length);
        if (Size <= Text.size()) {
            Text.resize(Size);
            return Text;
        }
        Text.assign(Size, u'\0');
    }
}
