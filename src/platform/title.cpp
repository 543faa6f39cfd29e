// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/title.h"

#include <QFile>
#include <string>
#include <unistd.h>

// One function finds the running executable's path, the other turns such a path into a title:
// "/opt/CALC.bin" is cut to "CALC", then becomes "Calc".
QString TitleFromExecutablePath(const QString& Path) {
    // Without a slash lastIndexOf gives -1, so the copy starts at 0 and keeps everything.
    QString Name = Path.mid(Path.lastIndexOf(u'/') + 1);
    if (const auto Dot = Name.indexOf(u'.'); Dot >= 0) {
        Name.truncate(Dot);
    }
    if (Name.isEmpty()) {
        return Name;
    }
    const qsizetype FirstLength =
        Name.size() > 1 && Name[0].isHighSurrogate() && Name[1].isLowSurrogate() ? 2 : 1;
    return Name.left(FirstLength) + Name.mid(FirstLength).toLower();
}

QString RunningExecutablePath() {
    std::string Buffer(256, '\0');
    for (;;) {
        const ssize_t Length = ::readlink("/proc/self/exe", Buffer.data(), Buffer.size());
        if (Length < 0) {
            return {};
        }
        // readlink truncates silently, so only a length below the buffer's size proves the path
        // complete; 256 of 256 retries with 512.
        if (static_cast<std::size_t>(Length) < Buffer.size()) {
            Buffer.resize(static_cast<std::size_t>(Length));
            return QFile::decodeName(QByteArray::fromStdString(Buffer));
        }
        // Possibly cut short: try again with room to spare.
        Buffer.resize(Buffer.size() * 2);
    }
}
