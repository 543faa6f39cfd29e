// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the user meets it, on every backend: created and filled from the list files
// in a fresh working folder, then driven with real keys and clicks through the backend's input
// driver (window_scenario.h). Compiled into each backend's window test program.

#include "window_scenario.h"

#include <filesystem>
#include <functional>

namespace {

const std::u16string Deed = u"klarer å åpne én pakke i løpet av";

// The text a control's component holds: a box's, an edit's or the memo's text, a button's
// caption.
std::u16string ComponentText(const TControl* Control) {
    if (const auto* Box = dynamic_cast<const TComboBox*>(Control)) {
        return Box->Text();
    }
    if (const auto* Edit = dynamic_cast<const TEdit*>(Control)) {
        return Edit->Text();
    }
    if (const auto* Memo = dynamic_cast<const TMemo*>(Control)) {
        return Memo->Text();
    }
    return dynamic_cast<const TButton&>(*Control).Caption();
}

std::vector<std::u16string> EntriesOf(const TComboBox* Box) {
    std::vector<std::u16string> Entries;
    for (int I = 0; I < Box->Items().Count(); ++I) {
        Entries.push_back(Box->Items()[I]);
    }
    return Entries;
}

// The field's name, for messages; "none" for no field.
std::string NameOf(const TForm1& Form, const TControl* Control) {
    for (const Design::TControl& Designed : Design::Controls) {
        if (Control != nullptr && FieldNamed(Form, Designed.Name) == Control) {
            return Designed.Name;
        }
    }
    return Control == nullptr ? "none" : "another control";
}

// The control shows Text natively, and its component holds the same.
#define EXPECT_SHOWS(Control, Text)                                                                \
    do {                                                                                           \
        EXPECT_EQ(Driver.TextOf(Control), Text) << "shown by " #Control;                           \
        EXPECT_EQ(ComponentText(Control), Text) << "held by " #Control;                            \
    } while (false)

// The box's selection, in its component and in the native list.
#define EXPECT_SELECTED(Box, Index)                                                                \
    do {                                                                                           \
        EXPECT_EQ((Box)->ItemIndex(), Index) << #Box;                                              \
        EXPECT_EQ(Driver.RowOf(Box), Index) << "the native list of " #Box;                         \
    } while (false)

TShownBox ErrorBox(const std::u16string& Text) {
    return {Text, u"kvotarium", 0x10}; // MB_OK with the stop icon, MB_ICONERROR
}

// --- The window as it starts ---

TEST_F(WindowScenario, StartsAsDesignedWithTheDefaultLists) {
    Start();
    for (const char* Name : {"mengde.txt", "enhet.txt", "gjerning.txt", "tidsenhet.txt"}) {
        EXPECT_TRUE(std::filesystem::exists(Name)) << Name;
    }
    ExpectTheDesignedWindow(Driver, *Form);
    const struct {
        TComboBox* Box;
        std::vector<std::u16string> Entries;
    } Lists[] = {
        {Form->ComboBox1, {u"1"}},  {Form->ComboBox2, {u"kvinner"}}, {Form->ComboBox3, {u"1"}},
        {Form->ComboBox4, {u"år"}}, {Form->ComboBox5, {u"1"}},       {Form->ComboBox6, {Deed}},
    };
    for (const auto& Row : Lists) {
        SCOPED_TRACE(NameOf(*Form, Row.Box));
        EXPECT_SELECTED(Row.Box, -1);
        EXPECT_EQ(EntriesOf(Row.Box), Row.Entries);
        EXPECT_EQ(Driver.EntriesOf(Row.Box), Row.Entries);
    }
    EXPECT_EQ(NameOf(*Form, Driver.Focused(*Form)), "ComboBox1");
    EXPECT_TRUE(Form->ComboBox1->Focused());
    EXPECT_TRUE(Boxes.empty());
    EXPECT_TRUE(Failures.empty());
}

TEST_F(WindowScenario, TabVisitsTheControlsInTheirOrderAndNeverReachesButton1) {
    Start();
    std::vector<std::string> Expected;
    for (const Design::TControl& Designed : Design::Controls) {
        if (Designed.AccessibleName != nullptr) {
            Expected.emplace_back(Designed.Name);
        }
    }
    if (Driver.TabLeavesTheWindowAfterTheLast()) {
        Expected.emplace_back("none");
    }
    Expected.push_back(Expected.front());
    std::vector<std::string> Visited{NameOf(*Form, Driver.Focused(*Form))};
    for (std::size_t Step = 1; Step < Expected.size(); ++Step) {
        Driver.Press(TKey::Tab);
        Visited.push_back(NameOf(*Form, Driver.Focused(*Form)));
    }
    EXPECT_EQ(Visited, Expected);
}

// The creation handler's failure is shown; the window is still made, with every box empty
// because no list is filled before all four are loaded.
TEST_F(WindowScenario, FailureInFormCreateIsShownAndLeavesTheBoxesEmpty) {
    ASSERT_TRUE(std::filesystem::create_directory("enhet.txt"));
    Start();
    EXPECT_EQ(Boxes, std::vector<TShownBox>{ErrorBox(u"File access denied.")});
    EXPECT_EQ(Failures, std::vector<std::string>{"Exception"});
    EXPECT_TRUE(std::filesystem::exists("mengde.txt"));
    for (const TComboBox* Box : {Form->ComboBox1, Form->ComboBox2, Form->ComboBox3, Form->ComboBox4,
                                 Form->ComboBox5, Form->ComboBox6}) {
        EXPECT_EQ(Box->Items().Count(), 0) << NameOf(*Form, Box);
        EXPECT_TRUE(Driver.EntriesOf(Box).empty()) << NameOf(*Form, Box);
    }
    EXPECT_SHOWS(Form->ComboBox2, u"enhet");
    EXPECT_TRUE(Form->Showing());
}

// --- Picks and typing ---

TEST_F(WindowScenario, FirstChangeOfComboBox1AsksWithTheInitialTexts) {
    Start();
    Driver.PickWithMouse(Form->ComboBox1, 0);
    EXPECT_SHOWS(Form->ComboBox1, u"1");
    EXPECT_SHOWS(Form->Edit1, u", hvor mange enhet gjerning");
    EXPECT_SHOWS(Form->Edit3, u"");
    EXPECT_SHOWS(Form->Memo1, u"Utregning");
    EXPECT_SHOWS(Form->Edit2, u"");
}

// The one worked solution written out whole: q1 = 2, t1 = 3, t2 = 4 with a decimal comma, all
// picked from the lists with the mouse, then the arrow keys picking too.
TEST_F(WindowScenario, WorkedSolutionAfterPicksFromTheLists) {
    TemporaryWorkingFolder::Write("mengde.txt", "1\r\n2\r\n3\r\n4\r\n");
    FormatSettings.DecimalSeparator = u',';
    Start();
    // Entries in the file's order, never sorted.
    const std::vector<std::u16string> Entries = {u"1", u"2", u"3", u"4"};
    EXPECT_EQ(Driver.EntriesOf(Form->ComboBox1), Entries);

    PickAll(-1, 0, 2, 0, 3, 0);
    EXPECT_SHOWS(Form->Memo1, u"Utregning"); // ComboBox1 has no selection
    EXPECT_SHOWS(Form->Edit2, u"");
    Driver.PickWithMouse(Form->ComboBox1, 1);

    EXPECT_SHOWS(Form->Memo1, u"Utregning:\r\n"
                              u"2 kvinner : 3 år = x kvinner : 4 år\r\n"
                              u"(2 kvinner · 4 år) : 3 år = x kvinner\r\n"
                              u"x kvinner = (2 kvinner · 4 år) : 3 år\r\n"
                              u"x kvinner = 2 kvinner · 1,33333333333333\r\n"
                              u"x kvinner = 2,66666666666667 kvinner\r\n");
    EXPECT_SHOWS(Form->Edit2, u"2,66666666666667 kvinner " + Deed + u" 4 år");
    EXPECT_SHOWS(Form->Edit1, u", hvor mange kvinner " + Deed);
    EXPECT_SHOWS(Form->Edit3, u"år");
    EXPECT_TRUE(Boxes.empty());

    // The arrow keys pick too, from the selected entry: 3 -> 4 -> 3.
    Driver.TabInto(Form->ComboBox3);
    Driver.Press(TKey::Down);
    EXPECT_SELECTED(Form->ComboBox3, 3);
    EXPECT_SHOWS(Form->ComboBox3, u"4");
    EXPECT_SHOWS(Form->Edit2, u"2 kvinner " + Deed + u" 4 år");
    Driver.Press(TKey::Up);
    EXPECT_SELECTED(Form->ComboBox3, 2);
    EXPECT_SHOWS(Form->Edit2, u"2,66666666666667 kvinner " + Deed + u" 4 år");
    EXPECT_TRUE(Failures.empty());
}

TEST_F(WindowScenario, Edit3EchoesEveryKeystrokeInComboBox4) {
    Start();
    Driver.TabInto(Form->ComboBox4);
    // Keys typed, with the echo after each: plain typing, Backspace, a completion with the typed
    // capital kept.
    const struct {
        const char16_t* Typed; // nullptr: Backspace
        const char16_t* Echo;
    } Steps[] = {
        {u"u", u"u"},    {u"k", u"uk"},  {u"e", u"uke"}, {nullptr, u"uk"},
        {nullptr, u"u"}, {nullptr, u""}, {u"Å", u"År"},  {u"R", u"ÅR"},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(Step.Echo)));
        if (Step.Typed != nullptr) {
            Driver.Type(Form->ComboBox4, Step.Typed);
        } else {
            Driver.Press(TKey::Backspace);
        }
        EXPECT_SHOWS(Form->Edit3, Step.Echo);
        EXPECT_SHOWS(Form->ComboBox4, Step.Echo);
    }
    EXPECT_SELECTED(Form->ComboBox4, 0);
    EXPECT_SHOWS(Form->Edit1, u""); // ComboBox4 writes no question line
}

TEST_F(WindowScenario, TypedCompletionKeepsCaseInTheQuestionLine) {
    Start();
    Driver.TabInto(Form->ComboBox2);
    Driver.Type(Form->ComboBox2, u"K");
    EXPECT_SHOWS(Form->ComboBox2, u"Kvinner");
    EXPECT_SELECTED(Form->ComboBox2, 0);
    EXPECT_SHOWS(Form->Edit1, u", hvor mange Kvinner gjerning");

    Driver.TabInto(Form->ComboBox6);
    Driver.Type(Form->ComboBox6, u"KLAR");
    EXPECT_SHOWS(Form->Edit1, u", hvor mange Kvinner KLAR" + Deed.substr(4));
}

TEST_F(WindowScenario, TypingCompletesFromTheListAndBackspaceTakesTheCompletionBack) {
    TemporaryWorkingFolder::Write("enhet.txt", "kvinner\r\nmenn\r\nkatter\r\n");
    Start();
    int Changes = 0;
    Form->ComboBox2->OnChange = [this, &Changes](TObject* Sender) {
        ++Changes;
        Form->ComboBox2Change(Sender);
    };
    Driver.TabInto(Form->ComboBox2);

    Driver.Type(Form->ComboBox2, u"k");
    EXPECT_SHOWS(Form->ComboBox2, u"kvinner");
    EXPECT_EQ(Driver.HighlightOf(Form->ComboBox2), std::make_pair(1, 7));
    EXPECT_SELECTED(Form->ComboBox2, 0);
    EXPECT_EQ(Changes, 1);

    // "ka" completes to the third entry in the letters typed.
    Driver.Type(Form->ComboBox2, u"A");
    EXPECT_SHOWS(Form->ComboBox2, u"kAtter");
    EXPECT_SELECTED(Form->ComboBox2, 2);
    EXPECT_EQ(Changes, 2);

    Driver.Press(TKey::Backspace); // the completed rest goes
    EXPECT_SHOWS(Form->ComboBox2, u"kA");
    EXPECT_SELECTED(Form->ComboBox2, -1);
    EXPECT_EQ(Changes, 3);
    Driver.Type(Form->ComboBox2, u"x"); // begins no entry: typed as it is, nothing selected
    EXPECT_SHOWS(Form->ComboBox2, u"kAx");
    EXPECT_SELECTED(Form->ComboBox2, -1);
    EXPECT_EQ(Changes, 4);
    EXPECT_SHOWS(Form->Edit1, u", hvor mange kAx gjerning");

    // Ctrl+A highlights all; Delete removes it as an edit of the user's.
    Driver.Press(TKey::A, Ctrl);
    EXPECT_EQ(Driver.HighlightOf(Form->ComboBox2), std::make_pair(0, 3));
    Driver.Press(TKey::Delete);
    EXPECT_SHOWS(Form->ComboBox2, u"");
    EXPECT_EQ(Changes, 5);

    // Program changes fire nothing.
    Form->ComboBox2->SetText(u"menn");
    Form->ComboBox2->SetItemIndex(0);
    Driver.Settle();
    EXPECT_EQ(Changes, 5);
    EXPECT_SHOWS(Form->ComboBox2, u"kvinner");
}

TEST_F(WindowScenario, BackspaceClearsTheSelectionWhileTheLastResultStays) {
    TemporaryWorkingFolder::Write("mengde.txt", "1\r\n2\r\n");
    Start();
    PickAll(0, 0, 0, 0, 1, 0);
    const std::u16string Memo = Form->Memo1->Text();
    const std::u16string Answer = Form->Edit2->Text();
    ASSERT_EQ(Answer, u"2 kvinner " + Deed + u" 2 år");

    Driver.TabInto(Form->ComboBox2);
    Driver.Press(TKey::End);
    Driver.Press(TKey::Backspace);
    EXPECT_SHOWS(Form->ComboBox2, u"kvinne");
    EXPECT_SELECTED(Form->ComboBox2, -1);
    EXPECT_SHOWS(Form->Edit1, u", hvor mange kvinne " + Deed);
    EXPECT_SHOWS(Form->Memo1, Memo);
    EXPECT_SHOWS(Form->Edit2, Answer);
    EXPECT_TRUE(Failures.empty());
}

TEST_F(WindowScenario, ComboBox3AndComboBox5WriteNoField) {
    TemporaryWorkingFolder::Write("mengde.txt", "1\r\n2\r\n");
    Start();
    // The user's own texts in both fields, so that a write of any text would show.
    Driver.Type(Form->Edit1, u"mine");
    Driver.Type(Form->Edit3, u"too");

    Driver.PickWithMouse(Form->ComboBox3, 1);
    Driver.PickWithMouse(Form->ComboBox5, 0);
    Driver.TabInto(Form->ComboBox5);
    Driver.Type(Form->ComboBox5, u"2x");

    EXPECT_SHOWS(Form->Edit1, u"mine");
    EXPECT_SHOWS(Form->Edit3, u"too");
}

TEST_F(WindowScenario, BoxWithAnEmptyListTakesTypingButNeverSelects) {
    TemporaryWorkingFolder::Write("enhet.txt", "");
    Start();
    EXPECT_TRUE(Driver.EntriesOf(Form->ComboBox2).empty());
    PickAll(0, -1, 0, 0, 0, 0);

    Driver.TabInto(Form->ComboBox2);
    Driver.Type(Form->ComboBox2, u"k");
    Driver.Press(TKey::Down);
    EXPECT_SHOWS(Form->ComboBox2, u"k");
    EXPECT_SELECTED(Form->ComboBox2, -1);
    EXPECT_SHOWS(Form->Edit1, u", hvor mange k " + Deed);
    EXPECT_SHOWS(Form->Memo1, u"Utregning");
    EXPECT_SHOWS(Form->Edit2, u"");
}

// --- The list's keys and the wheel ---

// Each picks from the selected entry; the opened list starts at the selected entry.
TEST_F(WindowScenario, ListKeysAndTheWheelPickFromTheSelectedEntry) {
    TemporaryWorkingFolder::Write("mengde.txt",
                                  "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n");
    Start();
    TComboBox* Box = Form->ComboBox1;
    int Changes = 0;
    Box->OnChange = [&Changes](TObject*) { ++Changes; };
    Driver.TabInto(Box);

    Driver.Press(TKey::Down); // from no selection to the first entry, then the next
    Driver.Press(TKey::Down);
    EXPECT_SELECTED(Box, 1);
    Driver.Press(TKey::PageDown); // on the closed box
    const int AfterPageDown = Box->ItemIndex();
    EXPECT_GT(AfterPageDown, 1);
    EXPECT_EQ(Driver.RowOf(Box), AfterPageDown);
    EXPECT_SHOWS(Box, Box->Items()[AfterPageDown]);
    EXPECT_EQ(Changes, 3);
    Driver.Wheel(Box, 1); // one notch up
    EXPECT_SELECTED(Box, AfterPageDown - 1);
    EXPECT_EQ(Changes, 4);

    Driver.Type(Box, u"1"); // "1" completes to the first entry, "1"
    ASSERT_EQ(Box->ItemIndex(), 0);
    Driver.Type(Box, u"0"); // "10"
    ASSERT_EQ(Box->ItemIndex(), 9);
    Driver.Press(TKey::Backspace); // "1", nothing selected
    ASSERT_EQ(Box->ItemIndex(), -1);
    const int Before = Changes;

    Driver.Press(TKey::F4); // opens the list with no row current, although "1" begins entries
    EXPECT_TRUE(Driver.ListOpen(Box));
    EXPECT_EQ(Driver.RowOf(Box), -1);
    EXPECT_EQ(Changes, Before);
    Driver.Press(TKey::Escape); // closes it without a pick
    EXPECT_FALSE(Driver.ListOpen(Box));
    EXPECT_SHOWS(Box, u"1");
    EXPECT_SELECTED(Box, -1);
    EXPECT_EQ(Changes, Before);

    Driver.Press(TKey::Down); // from no selection to the first entry again
    EXPECT_SELECTED(Box, 0);
    EXPECT_EQ(Changes, Before + 1);

    // Alt+Down opens the list at the selected entry; Down and Enter there pick the next.
    Driver.Press(TKey::Down, Alt);
    EXPECT_TRUE(Driver.ListOpen(Box));
    EXPECT_EQ(Driver.RowOf(Box), 0);
    Driver.Press(TKey::Down);
    Driver.Press(TKey::Return);
    EXPECT_FALSE(Driver.ListOpen(Box));
    EXPECT_SELECTED(Box, 1);
    EXPECT_SHOWS(Box, u"2");
    EXPECT_GT(Changes, Before + 1);
}

// Up on the first entry, Down or Page Down on the last, and the wheel beyond either move nothing
// and pick nothing: the field keeps its text, in the letters typed, and its highlight, or on a
// backend whose native box does so, highlights it whole.
TEST_F(WindowScenario, AListKeyAtEitherEndPicksNothing) {
    TemporaryWorkingFolder::Write("enhet.txt", "kvinner\r\nmenn\r\n");
    Start();
    TComboBox* Box = Form->ComboBox2;
    int Changes = 0;
    Box->OnChange = [&Changes](TObject*) { ++Changes; };
    const struct {
        const char* Name;
        std::u16string Typed;
        std::function<void(TWindowDriver&, TComboBox*)> Press;
        std::u16string Text;
        int Index;
    } Cases[] = {
        {"Up on the first", u"KV", [](TWindowDriver& D, TComboBox*) { D.Press(TKey::Up); },
         u"KVinner", 0},
        {"Down on the last", u"ME", [](TWindowDriver& D, TComboBox*) { D.Press(TKey::Down); },
         u"MEnn", 1},
        {"Page Down on the last", u"m",
         [](TWindowDriver& D, TComboBox*) { D.Press(TKey::PageDown); }, u"menn", 1},
        {"the wheel up on the first", u"K", [](TWindowDriver& D, TComboBox* B) { D.Wheel(B, 1); },
         u"Kvinner", 0},
        {"the wheel down on the last", u"M", [](TWindowDriver& D, TComboBox* B) { D.Wheel(B, -1); },
         u"Menn", 1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Driver.TabInto(Box);
        Driver.Type(Box, Case.Typed);
        ASSERT_EQ(Driver.TextOf(Box), Case.Text);
        ASSERT_EQ(Box->ItemIndex(), Case.Index);
        const int Before = Changes;
        const auto HighlightBefore = Driver.HighlightOf(Box);
        Case.Press(Driver, Box);
        EXPECT_SHOWS(Box, Case.Text);
        EXPECT_SELECTED(Box, Case.Index);
        EXPECT_EQ(Driver.HighlightOf(Box),
                  Driver.ListKeyAtAnEndHighlightsAll()
                      ? std::make_pair(0, static_cast<int>(Case.Text.size()))
                      : HighlightBefore);
        EXPECT_EQ(Changes, Before);
    }
}

// --- Failures and boxes ---

// A failing recalculation is shown in the error box; the question line is updated all the same,
// the last result stays, and the window carries on.
TEST_F(WindowScenario, FailingRecalculationLeavesTheQuestionLineUpdatedAndTheResultAsItWas) {
    TemporaryWorkingFolder::Write("mengde.txt", "1\r\n2\r\nabc\r\n4\r\n0\r\n");
    Start();
    PickAll(0, 0, 0, 0, 1, 0);
    ASSERT_EQ(Form->Edit2->Text(), u"2 kvinner " + Deed + u" 2 år");
    Driver.Type(Form->Edit1, u"typed by the user");

    // A pick in the list whose recalculation fails.
    const std::u16string Memo = Form->Memo1->Text();
    Driver.PickWithMouse(Form->ComboBox1, 2);
    EXPECT_SHOWS(Form->Edit1, u", hvor mange kvinner " + Deed);
    EXPECT_SHOWS(Form->Memo1, Memo);
    EXPECT_SHOWS(Form->Edit2, u"2 kvinner " + Deed + u" 2 år");
    EXPECT_EQ(Failures, std::vector<std::string>{"EConvertError"});
    EXPECT_EQ(Boxes,
              std::vector<TShownBox>{ErrorBox(u"'abc' is not a valid floating point value.")});

    // A key typed into a box whose recalculation fails: a zero given time.
    Driver.PickWithMouse(Form->ComboBox1, 1);
    const std::u16string Answer = u"4 kvinner " + Deed + u" 2 år";
    ASSERT_EQ(Form->Edit2->Text(), Answer);
    Driver.TabInto(Form->ComboBox3);
    Driver.Type(Form->ComboBox3, u"0");
    EXPECT_SELECTED(Form->ComboBox3, 4);
    EXPECT_SHOWS(Form->Edit2, Answer);
    ASSERT_EQ(Failures.size(), 2U);
    EXPECT_EQ(Failures[1], "EZeroDivide");
    ASSERT_EQ(Boxes.size(), 2U);
    EXPECT_EQ(Boxes[1], ErrorBox(u"Floating point division by zero."));

    Driver.Press(TKey::Up); // and the window goes on: t1 = 4
    EXPECT_SELECTED(Form->ComboBox3, 3);
    EXPECT_SHOWS(Form->Edit2, u"1 kvinner " + Deed + u" 2 år");
    EXPECT_EQ(Boxes.size(), 2U);
}

TEST_F(WindowScenario, OmShowsTheProgramsNameAndVersionInAnInformationBox) {
    Start();
    Driver.Click(Form->Button2);
    const TShownBox About = {u"Kvotarium " KVOTARIUM_VERSION u"\n\nSetter opp og løser "
                             u"reguladetri-oppgaver på norsk, med utregningen steg for steg.",
                             u"Om Kvotarium", 0x40}; // MB_OK with the information icon
    EXPECT_EQ(Boxes, std::vector<TShownBox>{About});
    EXPECT_TRUE(Failures.empty());
}

} // namespace
