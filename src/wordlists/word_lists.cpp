// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordlists/word_lists.h"

#include "wordlists/list_files.h"

TWordLists CreateAndLoadWordLists() {
    using namespace kvotarium::wordlists;
    TWordLists Lists;
    // 1. List by list: its default entry, the existence test, and the creation of a missing
    //    file, which is complete and closed before the next list is handled.
    for (const WordListInfo& Info : WordListTable) {
        std::vector<std::u16string>& List = Lists[static_cast<std::size_t>(Info.Kind)];
        List.assign(1, std::u16string(Info.DefaultEntry));
        const std::string Name(Info.FileName);
        if (!FileExists(Name)) {
            CreateListFile(Name, List.front());
        }
    }
    // 2. All four loads; each replaces the list, so the default entry stays only as the
    //    content of a file just created.
    for (const WordListInfo& Info : WordListTable) {
        Lists[static_cast<std::size_t>(Info.Kind)] = LoadListFile(std::string(Info.FileName));
    }
    return Lists;
}
