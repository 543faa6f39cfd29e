// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/unicode.h"
#include "platform/shell/title.h"

#include <string>
#include <unistd.h>

std::u16string RunningExecutablePath() {
    std::string Buffer(256, '\0');
    for (;;) {
        const ssize_t Length = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size());
        if (Length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(Length) < Buffer.size()) {
            Buffer.resize(static_cast<std::size_t>(Length));
            // File names are UTF-8 here, as the desktop writes them; a byte that is no UTF-8
            // shows as U+FFFD in the title.
            return kvotarium::unicode::DecodeUtf8Leniently(Buffer);
        }
        // Possibly cut short: try again with room to spare.
        Buffer.resize(Buffer.size() * 2);
    }
}
