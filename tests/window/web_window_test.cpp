// SPDX-License-Identifier: GPL-3.0-or-later
// The window in the browser, for what is the page's own: the elements' ids and ARIA links,
// which follow the components' names (PAGE.md), and a list that grows while it is open.
#include "window_scenario.h"

#include <cstdlib>
#include <string>

extern "C" {
// library_web_window_driver.js: the attribute of the element with that id (an attribute name
// of "id" asks whether the element is there), "(none)" when either is missing; in memory the
// caller frees.
char* kvt_attribute(const char* Id, const char* Name);
}

namespace {

std::string Attribute(const std::string& Id, const char* Name) {
    char* Value = kvt_attribute(Id.c_str(), Name);
    std::string Copy(Value);
    std::free(Value);
    return Copy;
}

using WebWindowTest = WindowScenario;

// Every element of a box and every link between them carries the box's name; a new name
// renames them all, and the rows of the list that open after it.
TEST_F(WebWindowTest, TheElementsIdsAndLinksFollowTheComponentsName) {
    TemporaryWorkingFolder::Write("mengde.txt", "1\r\n2\r\n");
    Start();
    TComboBox* Box = Form->ComboBox1;
    for (const char* Name : {"ComboBox1", "Renamed"}) {
        SCOPED_TRACE(Name);
        if (Box->Name() != Name) {
            Box->SetName(Name);
        }
        const std::string Id = Name;
        EXPECT_EQ(Attribute(Id, "role"), "combobox");
        EXPECT_EQ(Attribute(Id + "-box", "id"), Id + "-box");
        EXPECT_EQ(Attribute(Id + "-arrow", "class"), "arrow");
        EXPECT_EQ(Attribute(Id + "-list", "role"), "listbox");
        EXPECT_EQ(Attribute(Id, "aria-controls"), Id + "-list");
        EXPECT_EQ(Attribute(Id, "aria-describedby"), Id + "-description");
        EXPECT_EQ(Attribute(Id + "-description", "id"), Id + "-description");
        EXPECT_EQ(Attribute(Id + "-list", "aria-label"), Attribute(Id, "aria-label"));

        Driver.TabInto(Box);
        Driver.Press(TKey::F4);
        ASSERT_TRUE(Driver.ListOpen(Box));
        EXPECT_EQ(Attribute(Id + "-option-1", "aria-posinset"), "2");
        EXPECT_EQ(Attribute(Id + "-option-1", "aria-setsize"), "2");
        Driver.Press(TKey::Down);
        EXPECT_EQ(Attribute(Id, "aria-activedescendant"), Id + "-option-0");
        Driver.Press(TKey::Escape);
    }
    EXPECT_EQ(Attribute("ComboBox1", "id"), "(none)");
    EXPECT_EQ(Attribute("Edit1", "id"), "Edit1");
}

// Entries added while the list is open are in it once the task that added them has ended,
// the rows past the first view too.
TEST_F(WebWindowTest, EntriesAddedToTheOpenListShowOnceTheTaskEnds) {
    Start();
    TComboBox* Box = Form->ComboBox1;
    Driver.TabInto(Box);
    Driver.Press(TKey::F4);
    ASSERT_TRUE(Driver.ListOpen(Box));
    std::vector<std::u16string> Expected = {u"1"};
    for (char16_t Letter = u'a'; Letter <= u'l'; ++Letter) {
        Expected.push_back(std::u16string(1, Letter));
        Box->Items().Add(Expected.back());
    }
    Driver.Settle();
    EXPECT_EQ(Driver.EntriesOf(Box), Expected);
    EXPECT_TRUE(Driver.ListOpen(Box));
}

} // namespace
