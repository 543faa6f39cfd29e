// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/title.h"

#include "platform/components/letter_case.h"

std::u16string TitleFromExecutablePath(std::u16string_view Path) {
#ifdef _WIN32
    constexpr std::u16string_view Separators = u"/\\";
#else
    constexpr std::u16string_view Separators = u"/";
#endif
    std::u16string_view Name = Path;
    if (const auto Last = Name.find_last_of(Separators); Last != std::u16string_view::npos) {
        Name.remove_prefix(Last + 1);
    }
    Name = Name.substr(0, Name.find(u'.'));
    if (Name.empty()) {
        return {};
    }
    const std::size_t FirstLength = Name.size() > 1 && Name[0] >= 0xD800 && Name[0] <= 0xDBFF &&
                                            Name[1] >= 0xDC00 && Name[1] <= 0xDFFF
                                        ? 2
                                        : 1;
    return std::u16string(Name.substr(0, FirstLength)) + LowerCase(Name.substr(FirstLength));
}
