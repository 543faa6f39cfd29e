// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drop-down list's keys, wheel and clicks, apart from any toolkit.
//
// Given what a box's list is now (open or closed, its row, its entries, the rows it shows) and
// one key, wheel turn or click of the user, the rules say whether the list opens or closes,
// which row the open list highlights, and which entry is picked (ComboRules::Pick then says
// what the box shows). A backend whose list is its own drawing (the web's) takes them all from
// here; a backend with a native list (Qt, Win32) keeps that list's, which these follow
// (BACKENDS.md says which backend takes what).
//
// The rules:
// - closed box: Up and Page Up pick the entry before the current row, Down and Page Down the
//   one after it (from no row, Down picks the first); at either end nothing is picked. F4
//   (without modifiers) and Alt+Down or Alt+Up open the list at the current row. Return is
//   taken and does nothing. Home and End are the field's (the caret moves); so is every other
//   key with Ctrl held;
// - open list: Up and Down move its row by one, Page Up and Page Down by the rows it shows
//   less one (at least one), Home and End to the first and last entry; from no row each of
//   them goes to the first; the row stays within the list. Return closes the list and picks
//   its row (with no row, nothing). Escape closes it and goes no further (a dialog around the
//   box does not see it). F4, Alt+Up and Alt+Down close it without a pick; Tab closes it and
//   goes on to move the focus;
// - the wheel over the closed box picks the entry before (turned away from the user) or after
//   (towards the user) the current row, one a notch; a touchpad's small steps add up to a
//   notch, and a turn the other way starts the sum again. While the list is open it picks
//   nothing (over the list's rows the list scrolls itself, and a backend does not ask these
//   rules); either way the page around the box does not scroll;
// - the arrow opens the closed list at the current row and closes the open one; a click on a
//   row of the open list closes it and picks that row; the mouse over a row of the open list
//   makes it the list's row (which Return then picks), without scrolling;
// - Backspace without any modifier is the box's own Backspace (TComboBox::UserBackspace),
//   open list or not, where a backend's field would not report it (a web field with nothing
//   before the caret); with one it is the field's;
// - the open list closes without a pick when the focus leaves the box (going between its
//   field and its list keeps it open), at a press outside the box, when the pointer's kind
//   changes (the layout with it), when another box's list opens, and when the box is disabled,
//   hidden or destroyed, or the application cancels the mouse mode.

namespace ListRules {

// The keys the rules know; every other key is the field's.
// seam
enum class TListKey : int {
    Other,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Return,
    Escape,
    Tab,
    F4,
    Backspace
};

// The modifiers held with a key (bits); Ctrl stands for the Command key too.
// seam
enum TListModifier : int { NoModifier = 0, ShiftHeld = 1, CtrlHeld = 2, AltHeld = 4 };

// Why an open list would close other than by its keys, its arrow and its clicks.
// seam
enum class TListDismissal : int {
    // The focus went from the box to something else.
    FocusLeft,
    // The focus went between the box's field and its list.
    FocusWithin,
    PressOutside,
    PointerKindChanged,
    OtherListOpened,
    Disabled,
    Hidden,
    Destroyed,
    MouseModeCancelled
};

// The list as it is now.
struct TListView {
    bool Open = false;
    // The open list's highlighted row; the closed box's current row (the component's
    // ItemIndex as the list has it). -1: none.
    int Row = -1;
    // Entries in the list.
    int Count = 0;
    // Rows the open list shows at once.
    int Shown = 1;
};

// What the list does next.
struct TListOutcome {
    enum TChange { Stays, Opens, Closes };

    // The key is the list's: the field's own action for it does not happen.
    bool Taken = false;
    // Nobody around the box sees the key either.
    bool Contained = false;
    TChange Change = Stays;
    // Opens: the row the list opens at (-1: none). Stays: the open list's new row, scrolled
    // into view (-1: unchanged).
    int Row = -1;
    // The entry picked once the list is closed (-1: none).
    int Pick = -1;
    // The box's own Backspace follows (TComboBox::UserBackspace).
    bool Backspace = false;
    // Stays with a row: the row is scrolled into view (not a row under the mouse, which may
    // be half in view).
    bool Scroll = true;

    bool operator==(const TListOutcome&) const = default;
};

// A key pressed in the box's field (or in its open list), with Modifiers (TListModifier bits).
TListOutcome Key(const TListView& List, TListKey Key, int Modifiers);

// A press on the box's arrow.
TListOutcome Arrow(const TListView& List);

// A click on row Row of the open list.
TListOutcome Click(const TListView& List, int Row);

// The mouse over row Row of the open list.
TListOutcome Hover(const TListView& List, int Row);

// Something other than the list's own keys and clicks that may close it.
TListOutcome Dismiss(const TListView& List, TListDismissal Cause);

// What the wheel has turned short of a notch, kept per box between turns.
struct TWheelTurn {
    double Pending = 0;
};

// The wheel turned over the box (not over the open list's rows, which scroll themselves) by
// Delta: positive towards the user, in pixels when InPixels, else in lines or pages (each
// turn then a notch).
TListOutcome Wheel(const TListView& List, TWheelTurn& Turn, double Delta, bool InPixels);

// How far a turn in pixels goes to make a notch.
inline constexpr double PixelsPerNotch = 50;

} // namespace ListRules
