// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/title.h"

#include <QByteArray>
#include <QFile>
#include <string>
#include <unistd.h>

// Reads the /proc/self/exe link into a buffer that doubles until the path fits; a failed read
// gives an empty string.
std::u16string RunningExecutablePath() {
    std::string Buffer(256, '\0');
    for (;;) {
        const ssize_t Length = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size());
        if (Length < 0) {
            return {};
        }
        // readlink truncates silently, so 256 bytes in a 256-byte buffer may be incomplete; only a
        // shorter result proves the path whole.
        if (static_cast<std::size_t>(Length) < Buffer.size()) {
            Buffer.resize(static_cast<std::size_t>(Length));
            return QFile::decodeName(QByteArray::fromStdString(Buffer)).toStdU16String();
        }
        // Possibly cut short: try again with room to spare.
        Buffer.resize(Buffer.size() * 2);
    }
}
