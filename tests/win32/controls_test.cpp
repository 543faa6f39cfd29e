// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 combo box's list on its own: an entry the native list refuses is in neither the
// native list nor the component's Items, and the entries after it reach both.

#include "core/exceptions.h"
#include "platform/components/controls.h"
#include "platform/components/forms.h"
#include "platform/shell/application.h"
#include "platform/win32/win32_access.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The native box refuses the entry "refused" as it refuses any entry when the system has no
// room left for it.
LRESULT CALLBACK RefuseOneEntry(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam,
                                UINT_PTR /*Id*/, DWORD_PTR /*Data*/) {
    if (Message == CB_ADDSTRING &&
        std::wstring_view(reinterpret_cast<const wchar_t*>(LParam)) == L"refused") {
        return CB_ERRSPACE;
    }
    return ::DefSubclassProc(Window, Message, WParam, LParam);
}

std::vector<std::u16string> NativeEntries(HWND Box) {
    std::vector<std::u16string> Entries;
    const auto Count = static_cast<int>(::SendMessageW(Box, CB_GETCOUNT, 0, 0));
    for (int Row = 0; Row < Count; ++Row) {
        const auto Length = static_cast<std::size_t>(::SendMessageW(Box, CB_GETLBTEXTLEN, Row, 0));
        std::u16string Entry(Length + 1, u'\0');
        ::SendMessageW(Box, CB_GETLBTEXT, Row, reinterpret_cast<LPARAM>(Entry.data()));
        Entry.resize(Length);
        Entries.push_back(Entry);
    }
    return Entries;
}

TEST(Win32ComboBoxList, ARefusedEntryIsInNeitherListAndTheNextReachesBoth) {
    Application.Initialize();
    TForm Form;
    auto* Box = new TComboBox(&Form);
    HWND Native = Win32Window(Box);
    ASSERT_TRUE(::SetWindowSubclass(Native, RefuseOneEntry, 1, 0));

    Box->Items().Add(u"a");
    try {
        Box->Items().Add(u"refused");
        ADD_FAILURE() << "the refused entry raised nothing";
    } catch (const EOutOfResources& E) {
        EXPECT_EQ(E.Message(), u"Unable to insert a line");
    }
    Box->Items().Add(u"b");

    const std::vector<std::u16string> Both{u"a", u"b"};
    EXPECT_EQ(Box->Items().Entries(), Both);
    EXPECT_EQ(NativeEntries(Native), Both) << "the native list and Items differ";
    ::RemoveWindowSubclass(Native, RefuseOneEntry, 1);
}

} // namespace
