// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/unicode.h"

namespace kvotarium::unicode {

// Converts UTF-8 to UTF-16 without rejecting input: ASCII is copied directly, longer sequences are
// decoded, and undecodable bytes become U+FFFD.
std::u16string DecodeUtf8Leniently(std::string_view Bytes) {
    const auto* In = reinterpret_cast<const unsigned char*>(Bytes.data());
    std::u16string Text;
    // Enough for the whole result: no sequence yields more UTF-16 units than it has bytes.
    Text.reserve(Bytes.size());
    std::size_t I = 0;
    while (I < Bytes.size()) {
        if (In[I] < 0x80) {
            Text += static_cast<char16_t>(In[I]);
            ++I;
            continue;
        }
        char32_t C = 0;
        const std::size_t Length = DecodeUtf8Sequence(In + I, Bytes.size() - I, C);
        if (Length == 0) {
            Text += u'\uFFFD';
            // Skip one byte only, so a valid character right after it survives: C3 41 gives
            // U+FFFD, then A.
            ++I;
        } else {
            AppendUtf16(C, Text);
            I += Length;
        }
    }
    return Text;
}

} // namespace kvotarium::unicode
