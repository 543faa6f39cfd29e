// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/components/list_rules.h"

#include <algorithm>
#include <cmath>

namespace ListRules {

namespace {

// The entry Step rows from the closed box's current row, when there is one.
TListOutcome Step(const TListView& List, int Step) {
    // The input counts as taken even when there is no row to go to. With 3 entries, a step of 1
    // from row 2 targets 3 and picks nothing; from row -1 it targets 0 and picks the first entry.
    TListOutcome Outcome;
    Outcome.Taken = true;
    const int Target = List.Row + Step;
    if (Target >= 0 && Target < List.Count) {
        Outcome.Pick = Target;
    }
    return Outcome;
}

TListOutcome Opening(const TListView& List) {
    TListOutcome Outcome;
    Outcome.Taken = true;
    Outcome.Change = TListOutcome::Opens;
    Outcome.Row = List.Row;
    return Outcome;
}

// Taken is left to the caller because the list can also close on input it does not use up, such as
// Tab.
TListOutcome Closing(bool Taken) {
    TListOutcome Outcome;
    Outcome.Taken = Taken;
    Outcome.Change = TListOutcome::Closes;
    return Outcome;
}

// The open list's row moved to Row, kept within the list.
TListOutcome MovedTo(const TListView& List, int Row) {
    TListOutcome Outcome;
    Outcome.Taken = true;
    // An empty list would give std::clamp an upper bound of -1, below its lower bound, which is
    // undefined behaviour. The key is still taken, but no row is set.
    if (List.Count > 0) {
        Outcome.Row = std::clamp(Row, 0, List.Count - 1);
    }
    return Outcome;
}

// Backspace is the same open or closed.
TListOutcome BackspaceKey(int Modifiers) {
    TListOutcome Outcome;
    // An exact comparison: with any modifier held, the key is left untaken.
    if (Modifiers == NoModifier) {
        Outcome.Taken = true;
        Outcome.Backspace = true;
    }
    return Outcome;
}

TListOutcome OpenListKey(const TListView& List, TListKey Key, int Modifiers) {
    const bool Alt = (Modifiers & AltHeld) != 0;
    // Looks only at Alt and Ctrl, so any other modifier bit does not stop the list from moving.
    const bool Plain = (Modifiers & (AltHeld | CtrlHeld)) == 0;
    // One row less than a full page, so a row of the old page stays in view, and at least 1 so
    // that the key always moves. With 8 rows shown a page is 7: PageDown from row 2 aims at 9,
    // PageUp at -5, which MovedTo clamps to 0.
    const int Page = std::max(1, List.Shown - 1);
    switch (Key) {
    case TListKey::F4:
        return Closing(true);
    case TListKey::Up:
    case TListKey::Down:
    case TListKey::PageUp:
    case TListKey::PageDown: {
        // Must come before the Plain test, which would turn away every key held with Alt.
        if (Alt && (Key == TListKey::Up || Key == TListKey::Down)) {
            return Closing(true);
        }
        if (!Plain) {
            return {};
        }
        const int Move = Key == TListKey::Up       ? -1
                         : Key == TListKey::Down   ? 1
                         : Key == TListKey::PageUp ? -Page
                                                   : Page;
        // With no current row, all four keys go to the first entry, Up and PageUp included.
        return MovedTo(List, List.Row < 0 ? 0 : List.Row + Move);
    }
    case TListKey::Home:
    case TListKey::End:
        if (!Plain || List.Count == 0) {
            return {};
        }
        return MovedTo(List, Key == TListKey::Home ? 0 : List.Count - 1);
    case TListKey::Return: {
        TListOutcome Outcome = Closing(true);
        // The list closes in any case; a pick is added only when the current row is a real entry.
        if (List.Row >= 0 && List.Row < List.Count) {
            Outcome.Pick = List.Row;
        }
        return Outcome;
    }
    case TListKey::Escape: {
        // Closes without a Pick, whatever row the list had moved to.
        TListOutcome Outcome = Closing(true);
        Outcome.Contained = true;
        return Outcome;
    }
    case TListKey::Tab:
        return Closing(false);
    case TListKey::Backspace:
        return BackspaceKey(Modifiers);
    case TListKey::Other:
        break;
    }
    return {};
}

// With the list closed there is no row to move on its own, so the arrow and page keys pick the
// neighbouring entry at once through Step.
TListOutcome ClosedBoxKey(const TListView& List, TListKey Key, int Modifiers) {
    const bool Alt = (Modifiers & AltHeld) != 0;
    const bool Ctrl = (Modifiers & CtrlHeld) != 0;
    const bool Plain = !Alt && !Ctrl;
    switch (Key) {
    case TListKey::Up:
    case TListKey::Down:
        if (Alt && !Ctrl) {
            return Opening(List);
        }
        return Plain ? Step(List, Key == TListKey::Up ? -1 : 1) : TListOutcome{};
    case TListKey::PageUp:
    case TListKey::PageDown:
        // A page key moves a single row here, unlike in the open list.
        return Plain ? Step(List, Key == TListKey::PageUp ? -1 : 1) : TListOutcome{};
    case TListKey::F4:
        return Modifiers == NoModifier ? Opening(List) : TListOutcome{};
    case TListKey::Return: {
        // Taken with no other effect, so Return in the closed box neither picks nor opens
        // anything.
        TListOutcome Outcome;
        Outcome.Taken = true;
        return Outcome;
    }
    case TListKey::Backspace:
        return BackspaceKey(Modifiers);
    case TListKey::Home:
    case TListKey::End:
    case TListKey::Escape:
    case TListKey::Tab:
    case TListKey::Other:
        break;
    }
    return {};
}

} // namespace

TListOutcome Key(const TListView& List, TListKey Key, int Modifiers) {
    return List.Open ? OpenListKey(List, Key, Modifiers) : ClosedBoxKey(List, Key, Modifiers);
}

TListOutcome Arrow(const TListView& List) {
    return List.Open ? Closing(true) : Opening(List);
}

TListOutcome Click(const TListView& List, int Row) {
    // A click outside the entries, for example with Row -1, still closes the list but picks
    // nothing.
    TListOutcome Outcome = Closing(true);
    if (List.Open && Row >= 0 && Row < List.Count) {
        Outcome.Pick = Row;
    }
    return Outcome;
}

TListOutcome Hover(const TListView& List, int Row) {
    TListOutcome Outcome;
    if (List.Open && Row >= 0 && Row < List.Count) {
        Outcome.Row = Row;
        // The row under the pointer is already in view, and scrolling would slide another one
        // beneath it.
        Outcome.Scroll = false;
    }
    return Outcome;
}

TListOutcome Dismiss(const TListView& List, TListDismissal Cause) {
    return List.Open && Cause != TListDismissal::FocusWithin ? Closing(false) : TListOutcome{};
}

TListOutcome Wheel(const TListView& List, TWheelTurn& Turn, double Delta, bool InPixels) {
    TListOutcome Outcome;
    Outcome.Taken = true;
    // The turn is taken but picks nothing while the list is open.
    if (List.Open || Delta == 0) {
        return Outcome;
    }
    int Notch = 0;
    // One large turn is one notch whatever its size, and it discards any smaller movement gathered
    // so far.
    if (!InPixels || std::abs(Delta) >= PixelsPerNotch) {
        Turn.Pending = 0;
        Notch = Delta < 0 ? -1 : 1;
    } else {
        // A negative product means the direction has reversed, so the movement gathered the other
        // way is dropped instead of having to be undone first.
        if (Turn.Pending * Delta < 0) {
            Turn.Pending = 0;
        }
        Turn.Pending += Delta;
        // Small pixel turns add up across calls in Turn. Two of half of PixelsPerNotch each give
        // nothing and then one step; any excess is dropped, not carried over.
        if (std::abs(Turn.Pending) >= PixelsPerNotch) {
            Notch = Turn.Pending < 0 ? -1 : 1;
            Turn.Pending = 0;
        }
    }
    return Notch != 0 ? Step(List, Notch) : Outcome;
}

} // namespace ListRules
