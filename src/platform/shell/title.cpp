// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/title.h"

#include "core/unicode.h"
#include "platform/components/letter_case.h"

std::u16string TitleFromExecutablePath(std::u16string_view Path) {
    // 1. The part after the last separator of the system's paths.
#ifdef _WIN32
    constexpr char16_t Separator = u'\\';
#else
    constexpr char16_t Separator = u'/';
#endif
    std::u16string_view Name = Path;
    if (const auto Last = Name.rfind(Separator); Last != std::u16string_view::npos) {
        Name.remove_prefix(Last + 1);
    }
    // 2. Cut at the first full stop.
    Name = Name.substr(0, Name.find(u'.'));
    if (Name.empty()) {
        return {};
    }
    // 3. Lower case after the first character.
    const std::size_t FirstLength = kvotarium::unicode::IsPairAt(Name, 0) ? 2 : 1;
    return std::u16string(Name.substr(0, FirstLength)) + LowerCase(Name.substr(FirstLength));
}
