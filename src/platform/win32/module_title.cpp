// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/module_title.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

std::u16string TitleFromModulePath(std::u16string_view Path) {
    // 1. The part after the last backslash.
    const std::size_t Backslash = Path.rfind(u'\\');
    std::u16string_view Name =
        Backslash == std::u16string_view::npos ? Path : Path.substr(Backslash + 1);
    // 2. Cut at the first full stop.
    Name = Name.substr(0, Name.find(u'.'));
    // 3. Lower case after the first character, by the system's mapping.
    std::u16string Title(Name);
    if (Title.size() > 1) {
        ::CharLowerBuffW(reinterpret_cast<wchar_t*>(Title.data()) + 1,
                         static_cast<DWORD>(Title.size() - 1));
    }
    return Title;
}

std::u16string RunningModulePath() {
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

std::u16string ApplicationTitleFromModule() {
    return TitleFromModulePath(RunningModulePath());
}
