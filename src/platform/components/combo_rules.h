// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The combo box's typing and selection rules, apart from any toolkit.
//
// Given what a box shows (its text, the highlighted part, the caret and the selected entry) and
// one action of the user, the rules say what the box shows and selects afterwards and whether
// OnChange fires. Every backend feeds its boxes' input through them and shows the outcome, so
// a box behaves alike on every system.
//
// The rules:
// - a pick from the list (mouse, Up/Down, Page Up/Down, the opened list, the wheel) selects
//   that entry and shows its text, wholly highlighted, and fires, also for the entry already
//   selected;
// - a typed character: the candidate is the text with the character in place of the highlighted
//   part, or put in at the caret. The first entry (in list order) that begins with the
//   candidate, letter case aside, is selected; the text becomes the candidate as typed followed
//   by the rest of the entry, and that rest is highlighted. OnChange fires when the entry is
//   another than before or the text shown changed (the same entry in other letters: "K" then
//   "V" over "kvinner" shows "KVinner"), so the fields that echo the box never lag behind it.
//   When no entry begins with the candidate, the character goes into the text as typed and
//   fires when that changed the text (typed over the same character highlighted, only the
//   caret moves);
// - Backspace deletes the highlighted part, or else the character before the caret, and leaves
//   no entry selected unless the text was already empty; it fires in either case;
// - every other edit by the user (a character that begins no entry, Delete, paste, cut, undo)
//   leaves no entry selected and fires. Text that matches no entry is the user's own text:
//   keeping an old selection under it would run the recalculation on half-typed quantities;
// - the program's own changes (SetText, SetItemIndex) never fire.
//
// Positions count UTF-16 units; a surrogate pair is deleted as one character.

#include <string>
#include <string_view>
#include <vector>

// What a box's text field shows. The highlighted part runs between Anchor (where the selection
// began) and Caret (where the caret is now); when the two are equal nothing is highlighted.
// Both lie within 0 .. Text.size().
struct TComboField {
    std::u16string Text;
    int Anchor = 0;
    int Caret = 0;

    int SelStart() const { return Anchor < Caret ? Anchor : Caret; }
    int SelEnd() const { return Anchor < Caret ? Caret : Anchor; }
    bool HasSelection() const { return Anchor != Caret; }
    std::u16string SelText() const;

    // The text with the caret at Position and nothing highlighted.
    static TComboField At(std::u16string Text, int Position);
    // The text with the caret at its end and nothing highlighted (as a newly set text shows).
    static TComboField AtEnd(std::u16string Text);

    bool operator==(const TComboField&) const = default;
};

// A box as the rules see it: its field and its selected entry (-1: none).
struct TComboState {
    TComboField Field;
    int ItemIndex = -1;

    bool operator==(const TComboState&) const = default;
};

// What one action leads to.
struct TComboOutcome {
    TComboState State;   // what the box shows and selects afterwards
    bool Change = false; // OnChange fires, once, after State is shown
    // TypeText only: the typed text is used up (an entry was selected by completion, or the
    // text stays as it was) and State is what to show. When false, State is the plain
    // insertion of the typed text, which a backend may leave to its text field and report
    // through Edited.
    bool Completed = false;
};

// A box's list, in the order the entries were added.
using TComboEntries = std::vector<std::u16string>;

namespace ComboRules {

// Whether Text counts as typed text, for every backend alike: not empty, no control character
// (U+0000..U+001F, U+007F..U+009F: Tab, Enter, Escape, Ctrl+letter, Delete) and no surrogate
// without its partner. Everything else counts, letters and digits as well as spaces, format
// characters (the joiner inside an emoji sequence) and private-use characters. A key whose text
// is none of this is a key, not typing: the backend's field handles it.
bool IsTypedText(std::u16string_view Text);

// Whether Text is one character: one UTF-16 unit, or a surrogate pair. A backend gives one
// character to TComboBox::UserTyped and lets its field insert it when declined; several at once
// go to TComboBox::UserTypedText.
bool IsOneCharacter(std::u16string_view Text);

// A typed character, the text of one key or an input method's commit (IsTypedText).
TComboOutcome TypeText(const TComboState& Box, std::u16string_view Typed,
                       const TComboEntries& Entries);

// Backspace (without modifiers).
TComboOutcome Backspace(const TComboState& Box);

// Delete: the highlighted part, or else the character after the caret. Nothing to delete
// changes nothing and fires nothing.
TComboOutcome Delete(const TComboState& Box);

// Paste of Clip as the field takes it (a backend whose field holds one line cuts Clip at its
// first line break first): Clip replaces the highlighted part or goes in at the caret. Fires
// when anything was inserted or replaced, even when the text comes out the same.
TComboOutcome Paste(const TComboState& Box, std::u16string_view Clip);

// Cut: removes the highlighted part (the backend has put it on the clipboard). Without a
// highlighted part nothing changes.
TComboOutcome Cut(const TComboState& Box);

// An edit the text field made itself and reports as the user's (undo and redo, whose history
// is the field's own; an edit from its context menu; an input method's replacement): the field
// now shows Result; no entry is selected; fires.
TComboOutcome Edited(const TComboState& Box, const TComboField& Result);

// A pick of entry Index from the list (0 .. Entries.size()-1): shows the entry's text wholly
// highlighted, caret at its end, selects it, and fires.
TComboOutcome Pick(const TComboState& Box, int Index, const TComboEntries& Entries);

// Select-all (Ctrl+A): the whole text highlighted, caret at its end; nothing else changes.
TComboOutcome SelectAll(const TComboState& Box);

// The program sets the text: no entry selected, caret at the end. When the text is already
// shown, the field keeps its caret and highlight.
TComboState SetText(const TComboState& Box, std::u16string_view Text);

// The program selects entry Index and shows its text (caret at the end); -1, or an index
// outside the list, selects none and empties the text. When the text is already shown, the
// field keeps its caret and highlight.
TComboState SetItemIndex(const TComboState& Box, int Index, const TComboEntries& Entries);

// How a composition (an input method, a dead key, a predictive on-screen keyboard) ended, for a
// backend that puts its edits back and types its committed text itself (the web's).
enum class TCompositionEnd {
    Nothing, // nothing was typed: the field is as it was
    Edited,  // the field's own edit (UserEdited): the composition took away what it covered
    Typed    // the field shown as Before, and the committed text typed over its highlight
};

// A composition has ended. MadeEdits: it edited the field itself (an on-screen keyboard that
// moves onto the word under the caret, Gboard's or ChromeOS's, starts a composition over it
// with no edit, and may end it so); Before: the text the field showed when its first edit
// came, or when it began if it made none; Now: the text the field shows; Committed: its text.
TCompositionEnd CompositionEnd(bool MadeEdits, std::u16string_view Before, std::u16string_view Now,
                               std::u16string_view Committed);

// The first entry that begins with Candidate, UTF-16 unit by unit under simple case folding;
// -1 when none does. The empty candidate begins every entry. Cheap enough for a million
// entries per keystroke.
int FirstEntryBeginningWith(std::u16string_view Candidate, const TComboEntries& Entries);

} // namespace ComboRules
