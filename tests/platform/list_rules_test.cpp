// SPDX-License-Identifier: GPL-3.0-or-later
// The drop-down list's keys, wheel and clicks on their own, without any toolkit: from a given
// list, one action, and what the list does next.

#include "platform/components/list_rules.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

using ListRules::TListKey;
using ListRules::TListOutcome;
using ListRules::TListView;

namespace ListRules {
// gtest prints an outcome in its failure messages through this.
void PrintTo(const TListOutcome& Outcome, std::ostream* Out) {
    static const char* const Changes[] = {"stays", "opens", "closes"};
    *Out << (Outcome.Taken ? "taken" : "not taken") << (Outcome.Contained ? ", contained" : "")
         << ", " << Changes[Outcome.Change] << ", row " << Outcome.Row
         << (Outcome.Scroll ? "" : " (not scrolled to)") << ", pick " << Outcome.Pick
         << (Outcome.Backspace ? ", Backspace" : "");
}
} // namespace ListRules

namespace {

constexpr int Shift = ListRules::ShiftHeld;
constexpr int Ctrl = ListRules::CtrlHeld;
constexpr int Alt = ListRules::AltHeld;

// A list of 20 entries that shows 8 rows, open at Row or closed with Row current.
TListView Closed(int Row, int Count = 20) {
    return {false, Row, Count, 8};
}
TListView Open(int Row, int Count = 20, int Shown = 8) {
    return {true, Row, Count, Shown};
}

// Outcomes: the key left to the field; taken and nothing else; a pick; the open list's new
// row; the list opening at a row; closing, with a pick or none.
const TListOutcome Field{};
const TListOutcome TakenOnly{true, false, TListOutcome::Stays, -1, -1};
TListOutcome Picks(int Entry) {
    return {true, false, TListOutcome::Stays, -1, Entry};
}
TListOutcome MovesTo(int Row) {
    return {true, false, TListOutcome::Stays, Row, -1};
}
TListOutcome OpensAt(int Row) {
    return {true, false, TListOutcome::Opens, Row, -1};
}
TListOutcome ClosesPicking(int Entry = -1) {
    return {true, false, TListOutcome::Closes, -1, Entry};
}
// The box's own Backspace, the list as it was.
const TListOutcome Erases{true, false, TListOutcome::Stays, -1, -1, true};

struct KeyCase {
    const char* Name;
    TListView List;
    TListKey Key;
    int Modifiers;
    TListOutcome Expected;
};

class ListKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(ListKeys, DoWhatTheBoxDoes) {
    const KeyCase& Case = GetParam();
    EXPECT_EQ(ListRules::Key(Case.List, Case.Key, Case.Modifiers), Case.Expected) << Case.Name;
}

// clang-format off
const KeyCase KeyCases[] = {
    // The closed box: the list keys pick from the current row, one entry at a time.
    {"closed Down picks the next entry", Closed(3), TListKey::Down, 0, Picks(4)},
    {"closed Up picks the previous entry", Closed(3), TListKey::Up, 0, Picks(2)},
    {"closed Page Down picks only the next entry", Closed(3), TListKey::PageDown, 0, Picks(4)},
    {"closed Page Up picks only the previous entry", Closed(3), TListKey::PageUp, 0, Picks(2)},
    {"closed Shift+Down picks all the same", Closed(3), TListKey::Down, Shift, Picks(4)},
    {"closed Down from no row picks the first", Closed(-1), TListKey::Down, 0, Picks(0)},
    {"closed Up from no row picks nothing", Closed(-1), TListKey::Up, 0, TakenOnly},
    {"closed Up on the first entry picks nothing", Closed(0), TListKey::Up, 0, TakenOnly},
    {"closed Down on the last entry picks nothing", Closed(19), TListKey::Down, 0, TakenOnly},
    {"closed Down in an empty box picks nothing", Closed(-1, 0), TListKey::Down, 0, TakenOnly},
    {"closed Ctrl+Down is the field's", Closed(3), TListKey::Down, Ctrl, Field},
    {"closed Alt+Page Down is the field's", Closed(3), TListKey::PageDown, Alt, Field},
    {"closed Home is the field's (the caret)", Closed(3), TListKey::Home, 0, Field},
    {"closed End is the field's (the caret)", Closed(3), TListKey::End, 0, Field},
    {"closed Escape is the form's", Closed(3), TListKey::Escape, 0, Field},
    {"closed Tab is the form's", Closed(3), TListKey::Tab, 0, Field},
    {"another key is the field's", Closed(3), TListKey::Other, 0, Field},
    {"closed Return is taken and does nothing", Closed(3), TListKey::Return, 0, TakenOnly},
    {"closed Ctrl+Return too", Closed(3), TListKey::Return, Ctrl, TakenOnly},
    // Opening, at the current row.
    {"F4 opens at the current row", Closed(3), TListKey::F4, 0, OpensAt(3)},
    {"F4 opens with no row", Closed(-1), TListKey::F4, 0, OpensAt(-1)},
    {"Alt+Down opens", Closed(3), TListKey::Down, Alt, OpensAt(3)},
    {"Alt+Up opens", Closed(3), TListKey::Up, Alt, OpensAt(3)},
    {"Alt+Shift+Down opens", Closed(3), TListKey::Down, Alt | Shift, OpensAt(3)},
    {"Ctrl+Alt+Down does not open", Closed(3), TListKey::Down, Ctrl | Alt, Field},
    {"Shift+F4 does not open", Closed(3), TListKey::F4, Shift, Field},
    {"Alt+F4 is the window's", Closed(3), TListKey::F4, Alt, Field},
    // The open list: its row moves, and nothing is picked until it closes.
    {"open Down moves the row", Open(3), TListKey::Down, 0, MovesTo(4)},
    {"open Up moves the row", Open(3), TListKey::Up, 0, MovesTo(2)},
    {"open Page Down moves the shown rows less one", Open(3), TListKey::PageDown, 0, MovesTo(10)},
    {"open Page Up moves the shown rows less one", Open(12), TListKey::PageUp, 0, MovesTo(5)},
    {"open Page Down stops at the last", Open(15), TListKey::PageDown, 0, MovesTo(19)},
    {"open Page Up stops at the first", Open(4), TListKey::PageUp, 0, MovesTo(0)},
    {"open Page Down over the rows a short list shows", Open(0, 20, 3), TListKey::PageDown, 0,
     MovesTo(2)},
    {"open Page Down in a one-row list moves one", Open(0, 20, 1), TListKey::PageDown, 0,
     MovesTo(1)},
    {"open Down on the last stays", Open(19), TListKey::Down, 0, MovesTo(19)},
    {"open Up on the first stays", Open(0), TListKey::Up, 0, MovesTo(0)},
    {"open Down from no row goes to the first", Open(-1), TListKey::Down, 0, MovesTo(0)},
    {"open Up from no row goes to the first", Open(-1), TListKey::Up, 0, MovesTo(0)},
    {"open Page Up from no row goes to the first", Open(-1), TListKey::PageUp, 0, MovesTo(0)},
    {"open Down in an empty list is taken", Open(-1, 0), TListKey::Down, 0, TakenOnly},
    {"open Home goes to the first", Open(7), TListKey::Home, 0, MovesTo(0)},
    {"open End goes to the last", Open(7), TListKey::End, 0, MovesTo(19)},
    {"open Shift+End all the same", Open(7), TListKey::End, Shift, MovesTo(19)},
    {"open Ctrl+End is the field's", Open(7), TListKey::End, Ctrl, Field},
    {"open Home in an empty list is the field's", Open(-1, 0), TListKey::Home, 0, Field},
    {"open Ctrl+Down is the field's", Open(3), TListKey::Down, Ctrl, Field},
    {"open Alt+Page Down is the field's", Open(3), TListKey::PageDown, Alt, Field},
    // Closing.
    {"open Return closes and picks the row", Open(7), TListKey::Return, 0, ClosesPicking(7)},
    {"open Return with no row closes only", Open(-1), TListKey::Return, 0, ClosesPicking()},
    {"open Return on a row past the entries picks nothing", Open(20), TListKey::Return, 0,
     ClosesPicking()},
    {"open Escape closes, contained", Open(7), TListKey::Escape, 0,
     {true, true, TListOutcome::Closes, -1, -1}},
    {"open F4 closes without a pick", Open(7), TListKey::F4, 0, ClosesPicking()},
    {"open Alt+F4 closes without a pick", Open(7), TListKey::F4, Alt, ClosesPicking()},
    {"open Alt+Up closes without a pick", Open(7), TListKey::Up, Alt, ClosesPicking()},
    {"open Ctrl+Alt+Down closes without a pick", Open(7), TListKey::Down, Ctrl | Alt,
     ClosesPicking()},
    {"open Tab closes and moves the focus on", Open(7), TListKey::Tab, 0,
     {false, false, TListOutcome::Closes, -1, -1}},
    {"open, another key is the field's", Open(7), TListKey::Other, 0, Field},
    // Backspace where the field does not report it: the box's own, open or closed, but only
    // with no modifier at all (Ctrl+Backspace deletes a word, the field's edit).
    {"closed Backspace is the box's", Closed(3), TListKey::Backspace, 0, Erases},
    {"open Backspace is the box's, the list staying", Open(3), TListKey::Backspace, 0, Erases},
    {"closed Shift+Backspace is the field's", Closed(3), TListKey::Backspace, Shift, Field},
    {"open Ctrl+Backspace is the field's", Open(3), TListKey::Backspace, Ctrl, Field},
    {"closed Alt+Backspace is the field's", Closed(3), TListKey::Backspace, Alt, Field},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, ListKeys, testing::ValuesIn(KeyCases));

TEST(ListArrowAndClicks, ToggleAndPick) {
    EXPECT_EQ(ListRules::Arrow(Closed(3)), OpensAt(3));
    EXPECT_EQ(ListRules::Arrow(Closed(-1)), OpensAt(-1));
    EXPECT_EQ(ListRules::Arrow(Open(5)), ClosesPicking());
    // A click picks the row clicked, whichever row the list had.
    EXPECT_EQ(ListRules::Click(Open(5), 9), ClosesPicking(9));
    EXPECT_EQ(ListRules::Click(Open(-1), 0), ClosesPicking(0));
    EXPECT_EQ(ListRules::Click(Open(5), 20), ClosesPicking());
    EXPECT_EQ(ListRules::Click(Open(5), -1), ClosesPicking());
}

TEST(ListHover, MovesTheRowUnderTheMouseWithoutScrolling) {
    const auto Hovered = [](int Row) {
        return TListOutcome{false, false, TListOutcome::Stays, Row, -1, false, false};
    };
    EXPECT_EQ(ListRules::Hover(Open(3), 5), Hovered(5));
    EXPECT_EQ(ListRules::Hover(Open(-1), 0), Hovered(0));
    // A row that is not the list's, or a list that has closed since, changes nothing.
    EXPECT_EQ(ListRules::Hover(Open(3), 20), Field);
    EXPECT_EQ(ListRules::Hover(Open(3), -1), Field);
    EXPECT_EQ(ListRules::Hover(Closed(3), 5), Field);
}

TEST(ListDismissal, ClosesTheOpenListWithoutAPick) {
    using ListRules::TListDismissal;
    // Closed, and the event goes on as it came (a blur, a press elsewhere).
    const TListOutcome Closes{false, false, TListOutcome::Closes, -1, -1};
    const TListDismissal Closing[] = {
        TListDismissal::FocusLeft,          TListDismissal::PressOutside,
        TListDismissal::PointerKindChanged, TListDismissal::OtherListOpened,
        TListDismissal::Disabled,           TListDismissal::Hidden,
        TListDismissal::Destroyed,          TListDismissal::MouseModeCancelled,
    };
    for (const TListDismissal Cause : Closing) {
        SCOPED_TRACE(static_cast<int>(Cause));
        EXPECT_EQ(ListRules::Dismiss(Open(7), Cause), Closes);
        EXPECT_EQ(ListRules::Dismiss(Closed(7), Cause), Field);
    }
    // The focus going between the box's field and its open list keeps it open.
    EXPECT_EQ(ListRules::Dismiss(Open(7), TListDismissal::FocusWithin), Field);
}

// One turn of the wheel: Delta, in pixels or not.
struct Turn {
    double Delta;
    bool InPixels = true;
};

struct WheelCase {
    const char* Name;
    TListView List;
    std::vector<Turn> Turns;
    // The pick each turn makes (-1: none).
    std::vector<int> Picks;
};

class ListWheel : public testing::TestWithParam<WheelCase> {};

TEST_P(ListWheel, PicksANotchAtATime) {
    const WheelCase& Case = GetParam();
    ListRules::TWheelTurn Pending;
    std::vector<int> Picks;
    TListView List = Case.List;
    for (const Turn& One : Case.Turns) {
        const TListOutcome Outcome = ListRules::Wheel(List, Pending, One.Delta, One.InPixels);
        // The page around the box never scrolls, and the wheel never opens or closes the list.
        EXPECT_TRUE(Outcome.Taken) << Case.Name;
        EXPECT_EQ(Outcome.Change, TListOutcome::Stays) << Case.Name;
        Picks.push_back(Outcome.Pick);
        if (Outcome.Pick >= 0) {
            List.Row = Outcome.Pick;
        }
    }
    EXPECT_EQ(Picks, Case.Picks) << Case.Name;
}

// clang-format off
const WheelCase WheelCases[] = {
    {"a mouse's notch towards the user picks the next", Closed(3), {{100}}, {4}},
    {"a mouse's notch away picks the previous", Closed(3), {{-100}}, {2}},
    {"a notch in lines counts as one", Closed(3), {{3, false}, {-1, false}}, {4, 3}},
    {"exactly 50 pixels is a notch", Closed(3), {{50}}, {4}},
    {"a touchpad's steps add up to a notch", Closed(3), {{20}, {20}, {20}, {20}, {20}},
     {-1, -1, 4, -1, -1}},
    {"a turn the other way starts again", Closed(3), {{40}, {-20}, {-20}, {-20}},
     {-1, -1, -1, 2}},
    {"a whole notch drops what was pending", Closed(3), {{40}, {100}, {40}}, {-1, 4, -1}},
    {"no turn, nothing", Closed(3), {{0}, {0, false}}, {-1, -1}},
    {"at the first entry, away picks nothing", Closed(0), {{-100}}, {-1}},
    {"at the last entry, towards picks nothing", Closed(19), {{100}}, {-1}},
    {"from no row, towards picks the first", Closed(-1), {{100}}, {0}},
    {"over the open list's field, nothing", Open(3), {{100}, {-100}}, {-1, -1}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, ListWheel, testing::ValuesIn(WheelCases));

TEST(ListWheelOpen, AddsNothingWhileOpen) {
    // A turn over the open list's field neither adds to what is pending nor drops it.
    ListRules::TWheelTurn Pending;
    EXPECT_EQ(ListRules::Wheel(Closed(3), Pending, 40, true).Pick, -1);
    EXPECT_EQ(ListRules::Wheel(Open(3), Pending, 40, true).Pick, -1);
    EXPECT_EQ(ListRules::Wheel(Closed(3), Pending, 5, true).Pick, -1);
    EXPECT_EQ(ListRules::Wheel(Closed(3), Pending, 5, true).Pick, 4);
}

} // namespace
