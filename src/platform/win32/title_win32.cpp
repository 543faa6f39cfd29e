// SPDX-License-Identifier: GPL-3.0-or-later
// The running executable's path on Windows, for the default title (platform/shell/title.h).
#include "platform/shell/title.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

std::u16string RunningExecutablePath() {
    std::wstring Path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length =
            ::GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
        if (Length == 0) {
            return {};
        }
        // A full buffer means the path may have been cut: try again with more room.
        if (Length < Path.size()) {
            return {Path.begin(), Path.begin() + Length};
        }
        Path.resize(Path.size() * 2);
    }
}
