// SPDX-License-Identifier: GPL-3.0-or-later
// The combo box's typing and selection rules on their own, without any toolkit: sequences of
// the user's actions from a given box, and what the box shows, selects and fires at the end.

#include "platform/components/combo_rules.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One action of the user.
struct Action {
    enum Kind { Type, Backspace, Delete, Paste, Cut, Edited, Pick, SelectAll, Caret } What;
    std::u16string Text; // Type, Paste: the text; Edited: the text the field now shows
    int A = 0;           // Pick: the entry; Caret, Edited: the anchor
    int B = 0;           // Caret, Edited: the caret
};

Action T(std::u16string Typed) {
    return {Action::Type, std::move(Typed), 0, 0};
}
const Action Bs{Action::Backspace, {}, 0, 0};
const Action Del{Action::Delete, {}, 0, 0};
Action PasteOf(std::u16string Clip) {
    return {Action::Paste, std::move(Clip), 0, 0};
}
const Action CutIt{Action::Cut, {}, 0, 0};
// The field's own edit (an undo): it now shows Text with the caret at Caret.
Action FieldShows(std::u16string Text, int Caret) {
    return {Action::Edited, std::move(Text), Caret, Caret};
}
Action PickOf(int Row) {
    return {Action::Pick, {}, Row, 0};
}
const Action All{Action::SelectAll, {}, 0, 0};
// The user moves the caret (arrow keys, a click): highlighted from Anchor to Caret.
Action CaretTo(int Anchor, int Caret) {
    return {Action::Caret, {}, Anchor, Caret};
}

// Entries: 0 "kvinner", 1 "katter", 2 "Kvinne", 3 "menn", 4 "år", 5 "", 6 "Ωμέγα".
const TComboEntries Entries = {u"kvinner", u"katter", u"Kvinne", u"menn", u"år", u"", u"Ωμέγα"};

struct Row {
    const char* Name;
    // The box before: its text, the highlighted part (the whole text, or none with the caret at
    // the end) and its selection.
    std::u16string StartText;
    bool StartHighlighted;
    int StartIndex;
    std::vector<Action> Actions;
    // The box after.
    std::u16string Text;
    std::u16string Highlighted;
    int Caret; // -1: at the end of Text
    int ItemIndex;
    int Changes; // how many times OnChange fired
};

// The outcome of a run, step by step; each change is checked to come with the state it shows.
struct Played {
    TComboState Box;
    int Changes = 0;
};

Played Play(const Row& R) {
    Played Result;
    Result.Box.Field = TComboField::AtEnd(R.StartText);
    if (R.StartHighlighted) {
        Result.Box.Field.Anchor = 0;
    }
    Result.Box.ItemIndex = R.StartIndex;
    for (const Action& A : R.Actions) {
        TComboOutcome Outcome;
        switch (A.What) {
        case Action::Type:
            Outcome = ComboRules::TypeText(Result.Box, A.Text, Entries);
            break;
        case Action::Backspace:
            Outcome = ComboRules::Backspace(Result.Box);
            break;
        case Action::Delete:
            Outcome = ComboRules::Delete(Result.Box);
            break;
        case Action::Paste:
            Outcome = ComboRules::Paste(Result.Box, A.Text);
            break;
        case Action::Cut:
            Outcome = ComboRules::Cut(Result.Box);
            break;
        case Action::Edited:
            Outcome = ComboRules::Edited(Result.Box, TComboField{A.Text, A.A, A.B});
            break;
        case Action::Pick:
            Outcome = ComboRules::Pick(Result.Box, A.A, Entries);
            break;
        case Action::SelectAll:
            Outcome = ComboRules::SelectAll(Result.Box);
            break;
        case Action::Caret:
            Outcome = {{{Result.Box.Field.Text, A.A, A.B}, Result.Box.ItemIndex}, false, false};
            break;
        }
        Result.Box = Outcome.State;
        Result.Changes += Outcome.Change ? 1 : 0;
    }
    return Result;
}

// clang-format off
const Row Rows[] = {
    // Name                                     start     hl     idx  actions                          text        highlighted caret idx changes
    // Completion as the user types.
    {"FirstLetterSelectsFirstInListOrder",      u"",      false, -1, {T(u"k")},                        u"kvinner", u"vinner",  -1,   0, 1},
    {"TypedLetterKeepsItsCase",                 u"",      false, -1, {T(u"K")},                        u"Kvinner", u"vinner",  -1,   0, 1},
    {"NextLetterMovesToAnotherEntry",           u"",      false, -1, {T(u"K"), T(u"A")},               u"KAtter",  u"tter",    -1,   1, 2},
    {"SameEntryAgainFiresNothing",              u"",      false, -1, {T(u"k"), T(u"v"), T(u"i")},      u"kvinner", u"nner",    -1,   0, 1},
    {"SameEntryInOtherLettersFires",            u"",      false, -1, {T(u"K"), T(u"V")},               u"KVinner", u"inner",   -1,   0, 2},
    {"PrefixOfTwoEntriesTakesTheFirst",         u"",      false, -1, {T(u"kvinne")},                   u"kvinner", u"r",       -1,   0, 1},
    {"WholeEntryTypedLeavesNothingHighlighted", u"",      false, -1, {T(u"m"), T(u"e"), T(u"n"), T(u"n")}, u"menn", u"",        -1,   3, 1},
    {"LetterBeyondAnyEntryLeavesNoSelection",   u"",      false, -1, {T(u"k"), T(u"x")},               u"kx",      u"",        -1,  -1, 2},
    {"SameCharacterOverItselfFiresNothing",     u"kx",    false,  1, {CaretTo(1, 2), T(u"x")},         u"kx",      u"",        -1,   1, 0},
    {"NoEntryBeginsWithIt",                     u"",      false, -1, {T(u"x")},                        u"x",       u"",        -1,  -1, 1},
    {"NonAsciiLetterComparedWithoutCase",       u"",      false, -1, {T(u"Å")},                        u"År",      u"r",       -1,   4, 1},
    {"GreekLetterComparedWithoutCase",          u"",      false, -1, {T(u"ω")},                        u"ωμέγα",   u"μέγα",    -1,   6, 1},
    {"HighlightedTextIsReplaced",               u"menn",  true,   3, {T(u"k")},                        u"kvinner", u"vinner",  -1,   0, 1},
    {"CharacterAfterUnhighlightedText",         u"men",   false, -1, {T(u"n")},                        u"menn",    u"",        -1,   3, 1},
    {"CharacterInTheMiddleCompletesTheWhole",   u"kvnner", false, -1, {CaretTo(2, 2), T(u"i")},        u"kvinner", u"",         7,   0, 1},
    {"CharacterInTheMiddleBeginningNoEntry",    u"kvnner", false, -1, {CaretTo(2, 2), T(u"x")},        u"kvxnner", u"",         3,  -1, 1},
    {"SelectAllThenTypeStartsAfresh",           u"menn",  false,  3, {All, T(u"k")},                   u"kvinner", u"vinner",  -1,   0, 1},
    // Backspace.
    {"BackspaceDeletesHighlightedRest",         u"",      false, -1, {T(u"m"), Bs},                    u"m",       u"",        -1,  -1, 2},
    {"BackspaceDeletesCharacterBeforeCaret",    u"menn",  false,  3, {Bs},                             u"men",     u"",        -1,  -1, 1},
    {"BackspaceThenRetypeSelectsAgain",         u"menn",  false,  3, {Bs, T(u"n")},                    u"menn",    u"",        -1,   3, 2},
    {"BackspaceOnEmptyTextKeepsSelection",      u"",      false,  5, {Bs},                             u"",        u"",        -1,   5, 1},
    {"BackspaceAtTheStartStillClears",          u"menn",  false,  3, {CaretTo(0, 0), Bs},              u"menn",    u"",         0,  -1, 1},
    {"BackspaceDeletesASurrogatePairWhole",     u"a\U0001F600", false, -1, {Bs},                       u"a",       u"",        -1,  -1, 1},
    // Other edits.
    {"DeleteAfterCaretClears",                  u"kvinner", false, 0, {CaretTo(0, 0), Del},            u"vinner",  u"",         0,  -1, 1},
    {"DeleteAtTheEndDoesNothing",               u"kvinner", false, 0, {Del},                           u"kvinner", u"",        -1,   0, 0},
    {"DeleteHighlightedPart",                   u"kvinner", true,  0, {Del},                           u"",        u"",        -1,  -1, 1},
    {"PasteReplacesTheHighlightedPart",         u"menn",  true,   3, {PasteOf(u"12")},                 u"12",      u"",        -1,  -1, 1},
    {"PasteOfTheSameTextStillFires",            u"menn",  true,   3, {PasteOf(u"menn")},               u"menn",    u"",        -1,  -1, 1},
    {"PasteNeverCompletes",                     u"",      false, -1, {PasteOf(u"kv")},                 u"kv",      u"",        -1,  -1, 1},
    {"PasteOfNothingOverNothingDoesNothing",    u"menn",  false,  3, {PasteOf(u"")},                   u"menn",    u"",        -1,   3, 0},
    {"CutRemovesTheHighlightedPart",            u"menn",  true,   3, {CutIt},                          u"",        u"",        -1,  -1, 1},
    {"CutWithoutHighlightDoesNothing",          u"menn",  false,  3, {CutIt},                          u"menn",    u"",        -1,   3, 0},
    {"UndoByTheFieldClears",                    u"",      false, -1, {T(u"m"), FieldShows(u"", 0)},    u"",        u"",        -1,  -1, 2},
    // Picks.
    {"PickShowsTheEntryWhollyHighlighted",      u"K",     false, -1, {PickOf(3)},                      u"menn",    u"menn",    -1,   3, 1},
    {"PickOfTheSelectedEntryFiresAgain",        u"menn",  true,   3, {PickOf(3)},                      u"menn",    u"menn",    -1,   3, 1},
    {"PickAfterTypingShowsTheEntrysLetters",    u"",      false, -1, {T(u"K"), PickOf(0)},             u"kvinner", u"kvinner", -1,   0, 2},
    {"TypingOverAPickStartsAfresh",             u"",      false, -1, {PickOf(4), T(u"k")},             u"kvinner", u"vinner",  -1,   0, 2},
};
// clang-format on

TEST(ComboRules, SequencesOfTheUsersActions) {
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Name);
        const Played Result = Play(R);
        const TComboField& Field = Result.Box.Field;
        EXPECT_EQ(Field.Text, R.Text);
        EXPECT_EQ(Field.SelText(), R.Highlighted);
        EXPECT_EQ(Field.Caret, R.Caret < 0 ? static_cast<int>(R.Text.size()) : R.Caret);
        EXPECT_EQ(Result.Box.ItemIndex, R.ItemIndex);
        EXPECT_EQ(Result.Changes, R.Changes);
    }
}

TEST(ComboRules, CompletionLeavesTheCaretAfterTheHighlightedRest) {
    const TComboOutcome Outcome = ComboRules::TypeText({}, u"k", Entries);
    EXPECT_TRUE(Outcome.Completed);
    EXPECT_EQ(Outcome.State.Field, (TComboField{u"kvinner", 1, 7}));

    const TComboOutcome Plain = ComboRules::TypeText({}, u"x", Entries);
    EXPECT_FALSE(Plain.Completed) << "a backend may let its field insert the text";
    EXPECT_EQ(Plain.State.Field, TComboField::At(u"x", 1));
}

TEST(ComboRules, ProgramChangesNeverFireAndKeepTheCaretOfAnUnchangedText) {
    const TComboState Shown{{u"menn", 1, 3}, 3};
    EXPECT_EQ(ComboRules::SetText(Shown, u"menn"), (TComboState{{u"menn", 1, 3}, -1}));
    EXPECT_EQ(ComboRules::SetText(Shown, u"kv"), (TComboState{TComboField::AtEnd(u"kv"), -1}));
    EXPECT_EQ(ComboRules::SetItemIndex(Shown, 2, Entries),
              (TComboState{TComboField::AtEnd(u"Kvinne"), 2}));
    EXPECT_EQ(ComboRules::SetItemIndex(Shown, 3, Entries), (TComboState{{u"menn", 1, 3}, 3}));
    for (const int Outside : {-1, -2, 7, 1000}) {
        EXPECT_EQ(ComboRules::SetItemIndex(Shown, Outside, Entries),
                  (TComboState{TComboField::AtEnd(u""), -1}))
            << Outside;
    }
}

TEST(ComboRules, FirstEntryBeginningWith) {
    struct Case {
        std::u16string Candidate;
        TComboEntries List;
        int Found;
    };
    const Case Cases[] = {
        {u"", Entries, 0},                       // the empty text begins every entry
        {u"", {}, -1},                           // but there is none
        {u"KVINNE", Entries, 0},                 // case aside, first in list order
        {u"kvinnerne", Entries, -1},             // longer than every entry
        {u"ÅR", Entries, 4},                     // beyond ASCII
        {u"straße", {u"STRASSE", u"Straße"}, 1}, // one unit folds to one unit only
        {u"\u1E9E", {u"ß"}, 0},                  // capital sharp s folds to ß
        {u"σ", {u"ς"}, 0},                       // final sigma folds to sigma
        {u"\U00010400", {u"\U00010428"}, -1},    // surrogates compare as they are
        {u"x", {u"a", u"b", u"x1", u"x2"}, 2},
    };
    int Number = 0;
    for (const Case& C : Cases) {
        EXPECT_EQ(ComboRules::FirstEntryBeginningWith(C.Candidate, C.List), C.Found)
            << "case " << Number;
        ++Number;
    }
}

TEST(ComboRules, AnEmptyListNeverSelects) {
    const TComboEntries None;
    TComboState Box;
    for (const char16_t* Typed : {u"k", u"v"}) {
        const TComboOutcome Outcome = ComboRules::TypeText(Box, Typed, None);
        EXPECT_FALSE(Outcome.Completed);
        EXPECT_TRUE(Outcome.Change);
        Box = Outcome.State;
    }
    EXPECT_EQ(Box, (TComboState{TComboField::At(u"kv", 2), -1}));
    EXPECT_FALSE(ComboRules::Pick(Box, 0, None).Change) << "there is nothing to pick";
}

} // namespace

namespace {

using ComboRules::TCompositionEnd;

// A composition's end: what it did, and the box it leaves, for a backend that puts the field
// back and types the committed text (the web's). The rows are the cases that on-screen
// keyboards and input methods sent in Chromium (tests/web/text_input.mjs), over the entries
// "kvinner", "menn".
struct CompositionRow {
    const char* Name;
    // The field as the composition's first edit found it (what that edit replaced
    // highlighted), or as it began when it made none.
    std::u16string Before;
    int Anchor;
    int Caret;
    bool MadeEdits;
    std::u16string Now; // the field when it ended
    std::u16string Committed;
    TCompositionEnd Ends;
    std::u16string Shows; // Typed: the box once the text is typed over the highlight
    int ShowsCaret;
};

// clang-format off
const CompositionRow CompositionRows[] = {
    // name                                              before      anchor caret edits  now          committed ends                       shows        caret
    {"a composition over the word under the caret",      u"menn og", 5, 7,  true,  u"menn ogs",  u"også",  TCompositionEnd::Typed,   u"menn også", 9},
    {"Gboard onto the word, then composing on it",       u"menn og", 5, 7,  true,  u"menn også", u"også",  TCompositionEnd::Typed,   u"menn også", 9},
    {"Gboard onto the word, then deleting in it",        u"menn og", 5, 7,  true,  u"menn o",    u"o",     TCompositionEnd::Typed,   u"menn o",    6},
    {"Gboard onto the word and off it",                  u"menn og", 7, 7,  false, u"menn og",   u"og",    TCompositionEnd::Nothing, u"",          0},
    {"a composition kv into the emptied box",            u"",        0, 0,  true,  u"kv",        u"kv",    TCompositionEnd::Typed,   u"kvinner",   7},
    {"a dead key then a letter: one character",          u"m",       1, 1,  true,  u"mé",        u"é",     TCompositionEnd::Typed,   u"mé",        2},
    {"committing nothing takes away what it covered",    u"menn og", 5, 7,  true,  u"menn ",     u"",      TCompositionEnd::Edited,  u"",          0},
    {"committing nothing over nothing changes nothing",  u"menn",    4, 4,  true,  u"menn",      u"",      TCompositionEnd::Nothing, u"",          0},
    {"text marked and taken as it was, no edit",         u"menn",    0, 4,  false, u"menn",      u"menn",  TCompositionEnd::Nothing, u"",          0},
    // Safari: the field changed though no edit was reported before compositionend.
    {"a change without an edit of its own still types",  u"k",       1, 1,  false, u"kv",        u"v",     TCompositionEnd::Typed,   u"kvinner",   7},
};
// clang-format on

TEST(ComboRules, CompositionEnds) {
    const TComboEntries Words = {u"kvinner", u"menn"};
    for (const CompositionRow& Row : CompositionRows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(ComboRules::CompositionEnd(Row.MadeEdits, Row.Before, Row.Now, Row.Committed),
                  Row.Ends);
        if (Row.Ends != TCompositionEnd::Typed) {
            continue;
        }
        // The committed text typed over the field put back, a character at a time.
        TComboState Box{{Row.Before, Row.Anchor, Row.Caret}, -1};
        for (const char16_t Typed : Row.Committed) {
            Box = ComboRules::TypeText(Box, std::u16string(1, Typed), Words).State;
        }
        EXPECT_EQ(Box.Field.Text, Row.Shows);
        EXPECT_EQ(Box.Field.Caret, Row.ShowsCaret);
    }
}

} // namespace
