// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/components/combo_rules.h"

#include "core/unicode.h"
#include "platform/components/letter_case.h"

#include <algorithm>

// Computes what a combo box shows and selects after one action, working on values: the state
// passed in stays untouched and the caller gets a new one. Text edits are built by Replace, which
// cuts out a range and leaves the caret behind the insertion, and UserEdit then wraps the result
// with no entry selected. TypeText first asks FirstEntryBeginningWith for a completion and falls
// back to the plain edit when there is none. SetText and SetItemIndex return a bare state, so they
// have no firing flag to pass on. Anchor and Caret must lie within the text, because they are used
// directly as substring bounds.
std::u16string TComboField::SelText() const {
    return Text.substr(static_cast<std::size_t>(SelStart()),
                       static_cast<std::size_t>(SelEnd() - SelStart()));
}

TComboField TComboField::At(std::u16string Text, int Position) {
    return {std::move(Text), Position, Position};
}

TComboField TComboField::AtEnd(std::u16string Text) {
    // The length is read before Text is moved from, since a moved-from string has no guaranteed
    // size.
    const auto End = static_cast<int>(Text.size());
    return {std::move(Text), End, End};
}

namespace {

using kvotarium::unicode::IsPairAt;

// The field with [From, To) replaced by Inserted, the caret after the insertion.
TComboField Replace(const TComboField& Field, int From, int To, std::u16string_view Inserted) {
    // Needs 0 <= From <= To <= the text's length. With "kvinner", From 1, To 3 and "x" inserted,
    // the result is "k" + "x" + "nner" with the caret at 2.
    std::u16string Text = Field.Text.substr(0, static_cast<std::size_t>(From));
    Text += Inserted;
    Text += std::u16string_view(Field.Text).substr(static_cast<std::size_t>(To));
    return TComboField::At(std::move(Text), From + static_cast<int>(Inserted.size()));
}

// An edit by the user that is not a completion: no entry stays selected.
TComboOutcome UserEdit(TComboField Result, bool Fires) {
    return {{std::move(Result), -1}, Fires, false};
}

TComboOutcome Unchanged(const TComboState& Box) {
    return {Box, false, false};
}

} // namespace

namespace ComboRules {

bool IsTypedText(std::u16string_view Text) {
    if (Text.empty()) {
        return false;
    }
    for (std::size_t At = 0; At < Text.size(); ++At) {
        const char16_t Unit = Text[At];
        if (Unit < 0x20 || (Unit >= 0x7F && Unit <= 0x9F)) {
            return false;
        }
        // A pair advances At here and again in the loop header, so its second half is not examined
        // alone. A surrogate that reaches the other branch therefore has no partner.
        if (IsPairAt(Text, At)) {
            ++At;
        } else if (kvotarium::unicode::IsSurrogate(Unit)) {
            return false;
        }
    }
    return true;
}

bool IsOneCharacter(std::u16string_view Text) {
    return Text.size() == 1 || (Text.size() == 2 && IsPairAt(Text, 0));
}

TCompositionEnd CompositionEnd(bool MadeEdits, std::u16string_view Before, std::u16string_view Now,
                               std::u16string_view Committed) {
    const bool Changed = Now != Before;
    if (!MadeEdits && !Changed) {
        // The input method only marked text that was there and took it as it was.
        return TCompositionEnd::Nothing;
    }
    // With nothing committed, edits that cancelled out count as nothing. With committed text the
    // end counts as typed even when Now equals Before, provided the composition made edits.
    if (Committed.empty()) {
        return Changed ? TCompositionEnd::Edited : TCompositionEnd::Nothing;
    }
    return TCompositionEnd::Typed;
}

int FirstEntryBeginningWith(std::u16string_view Candidate, const TComboEntries& Entries) {
    const std::size_t Length = Candidate.size();
    if (Length == 0) {
        return Entries.empty() ? -1 : 0;
    }
    std::u16string Want(Candidate);
    for (char16_t& Unit : Want) {
        Unit = FoldCase(Unit);
    }
    const std::size_t Count = Entries.size();
    for (std::size_t Row = 0; Row < Count; ++Row) {
        const std::u16string& Entry = Entries[Row];
        // Skipping shorter entries also keeps Entry[I] in bounds below.
        if (Entry.size() < Length) {
            continue;
        }
        std::size_t I = 0;
        while (I < Length && FoldCase(Entry[I]) == Want[I]) {
            ++I;
        }
        if (I == Length) {
            return static_cast<int>(Row);
        }
    }
    return -1;
}

TComboOutcome TypeText(const TComboState& Box, std::u16string_view Typed,
                       const TComboEntries& Entries) {
    const TComboField& Field = Box.Field;
    const TComboField Inserted = Replace(Field, Field.SelStart(), Field.SelEnd(), Typed);
    const std::u16string& Candidate = Inserted.Text;

    const int Found = FirstEntryBeginningWith(Candidate, Entries);
    if (Found < 0) {
        // A character typed over the same character highlighted leaves the text as it was:
        // only the caret moves, so nothing fires and the selection stays. The field must not
        // make that edit itself, or it would report it as one.
        if (Candidate == Field.Text) {
            return {{Inserted, Box.ItemIndex}, false, true};
        }
        return UserEdit(Inserted, true);
    }
    const std::u16string& Entry = Entries[static_cast<std::size_t>(Found)];
    // The match guarantees that Entry is at least as long as Candidate, so the substring start is
    // valid. Typing "k" into an empty box with the entry "Kvinner" gives "kvinner", keeping the
    // user's letter case.
    std::u16string Completed = Candidate + Entry.substr(Candidate.size());
    const bool Fires = Found != Box.ItemIndex || Completed != Field.Text;
    const auto CandidateEnd = static_cast<int>(Candidate.size());
    // The anchor sits where the candidate ends and the caret at the end of the text: "kv"
    // completed to "kvinner" gives 2 and 7. The next typed character then replaces the highlighted
    // rest. Fires had to be worked out earlier, because Completed is moved from here.
    TComboField Shown{std::move(Completed), CandidateEnd, 0};
    Shown.Caret = static_cast<int>(Shown.Text.size());
    return {{std::move(Shown), Found}, Fires, true};
}

TComboOutcome Backspace(const TComboState& Box) {
    const TComboField& Field = Box.Field;
    TComboField Result = Field;
    if (Field.HasSelection()) {
        Result = Replace(Field, Field.SelStart(), Field.SelEnd(), {});
    } else if (Field.Caret > 0) {
        int From = Field.Caret - 1;
        const auto At = static_cast<std::size_t>(From);
        // The From > 0 test keeps At - 1 from wrapping around. With the caret at 2 behind a pair
        // at 0 and 1, From drops from 1 to 0 and both units go.
        if (From > 0 && IsPairAt(Field.Text, At - 1)) {
            --From;
        }
        Result = Replace(Field, From, Field.Caret, {});
    }
    // Backspace in an empty box keeps its selection (an empty entry may be selected).
    const int ItemIndex = Field.Text.empty() ? Box.ItemIndex : -1;
    // The index was chosen from the text before the deletion, so removing the last character still
    // clears the selection. Change is true even with the caret at 0 and nothing to remove.
    return {{std::move(Result), ItemIndex}, true, false};
}

TComboOutcome Delete(const TComboState& Box) {
    const TComboField& Field = Box.Field;
    if (Field.HasSelection()) {
        return UserEdit(Replace(Field, Field.SelStart(), Field.SelEnd(), {}), true);
    }
    const auto Length = static_cast<int>(Field.Text.size());
    if (Field.Caret >= Length) {
        return Unchanged(Box);
    }
    int To = Field.Caret + 1;
    const auto At = static_cast<std::size_t>(Field.Caret);
    // The early return above guarantees a unit at the caret; when a pair starts there, To moves
    // past both halves.
    if (IsPairAt(Field.Text, At)) {
        ++To;
    }
    return UserEdit(Replace(Field, Field.Caret, To, {}), true);
}

TComboOutcome Paste(const TComboState& Box, std::u16string_view Clip) {
    const TComboField& Field = Box.Field;
    // An empty clip over a highlighted part still goes on and deletes that part.
    if (Clip.empty() && !Field.HasSelection()) {
        return Unchanged(Box);
    }
    return UserEdit(Replace(Field, Field.SelStart(), Field.SelEnd(), Clip), true);
}

TComboOutcome Cut(const TComboState& Box) {
    const TComboField& Field = Box.Field;
    if (!Field.HasSelection()) {
        return Unchanged(Box);
    }
    return UserEdit(Replace(Field, Field.SelStart(), Field.SelEnd(), {}), true);
}

TComboOutcome Edited(const TComboState& /*Box*/, const TComboField& Result) {
    return UserEdit(Result, true);
}

TComboOutcome Pick(const TComboState& Box, int Index, const TComboEntries& Entries) {
    // An index outside the list leaves the box as it is, whereas SetItemIndex treats it as -1 and
    // empties the text.
    if (Index < 0 || static_cast<std::size_t>(Index) >= Entries.size()) {
        return Unchanged(Box);
    }
    TComboField Shown = TComboField::AtEnd(Entries[static_cast<std::size_t>(Index)]);
    Shown.Anchor = 0;
    return {{std::move(Shown), Index}, true, false};
}

TComboOutcome SelectAll(const TComboState& Box) {
    TComboState Result = Box;
    Result.Field.Anchor = 0;
    Result.Field.Caret = static_cast<int>(Box.Field.Text.size());
    return {std::move(Result), false, false};
}

TComboState SetText(const TComboState& Box, std::u16string_view Text) {
    TComboState Result = Box;
    // The index is cleared even when the text is already shown; only the field's caret and
    // highlight depend on the comparison.
    Result.ItemIndex = -1;
    if (Box.Field.Text != Text) {
        Result.Field = TComboField::AtEnd(std::u16string(Text));
    }
    return Result;
}

TComboState SetItemIndex(const TComboState& Box, int Index, const TComboEntries& Entries) {
    if (Index < -1 || Index >= static_cast<int>(Entries.size())) {
        Index = -1;
    }
    TComboState Result =
        SetText(Box, Index >= 0 ? Entries[static_cast<std::size_t>(Index)] : std::u16string());
    // This must follow SetText, which always resets the index to -1.
    Result.ItemIndex = Index;
    return Result;
}

} // namespace ComboRules
