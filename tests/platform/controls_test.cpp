// SPDX-License-Identifier: GPL-3.0-or-later
// The controls on their own: the combo box's typing, picking and filling, the edit and memo
// texts, and the button's two ways of clicking.

#include "control_fixture.h"
#include "platform/components/forms.h"
#include "platform/components/letter_case.h"

#include <QInputMethodEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QWidget>
#include <memory>
#include <string>

namespace {

struct ChangeSeen {
    int ItemIndex;
    std::u16string Text;
};

// A shown window with one box (entries below) and a second field to take the focus.
class ComboBoxTest : public testing::Test {
protected:
    void SetUp() override {
        Window = std::make_unique<TForm>();
        QtWidget(Window.get())->resize(300, 100);
        Box = new TComboBox(Window.get());
        QtWidget(Box)->setGeometry(8, 8, 150, 21);
        Other = new TEdit(Window.get());
        QtWidget(Other)->setGeometry(8, 40, 150, 21);
        for (const char16_t* Entry : {u"kvinner", u"katter", u"Kvinne", u"menn", u"år", u""}) {
            Box->Items().Add(Entry);
        }
        Box->OnChange = [this](TObject* Sender) {
            EXPECT_EQ(Sender, Box);
            Changes.push_back({Box->ItemIndex(), Box->Text()});
        };
        QtWidget(Window.get())->show();
        QApplication::setActiveWindow(QtWidget(Window.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(QtWidget(Window.get())));
        QtWidget(Box)->setFocus();
    }

    std::unique_ptr<TForm> Window;
    TComboBox* Box = nullptr;
    TEdit* Other = nullptr;
    std::vector<ChangeSeen> Changes;
};

// Keys: each character is typed as it is; '\b' is Backspace.
void Type(QWidget* Target, const QString& Keys) {
    for (const QChar Key : Keys) {
        if (Key == u'\b') {
            QTest::keyClick(Target, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(Target, QString(Key));
        }
    }
}

// The peer's part of typing, step by step: each key reaches the rules with the field's text,
// highlight and caret as Qt shows them, and Qt's field shows the outcome. (What the rules decide
// is combo_rules_test.cpp's table.)
TEST_F(ComboBoxTest, KeysReachTheRulesAndTheFieldShowsTheirOutcome) {
    struct Step {
        const char16_t* Keys;
        const char16_t* Text;        // shown afterwards, caret at its end
        const char16_t* Highlighted; // the highlighted part afterwards
        int ItemIndex;
        std::size_t Changes; // OnChange so far
    };
    // keys  text         highlighted  idx changes
    const Step Steps[] = {
        {u"K", u"Kvinner", u"vinner", 0, 1}, // a key's text completes; the rest highlighted
        {u"A", u"KAtter", u"tter", 1, 2},    // the next key replaces the highlighted rest
        {u"\b", u"KA", u"", -1, 3},          // Backspace is the field's own, on the highlight
        {u"x", u"KAx", u"", -1, 4},          // beginning no entry: the field inserts it
    };
    Box->SetText(u"");
    Changes.clear();
    for (const Step& S : Steps) {
        SCOPED_TRACE(Q(S.Keys).toStdString());
        Type(QtWidget(Box), Q(S.Keys));
        EXPECT_EQ(Box->Text(), Q(S.Text));
        EXPECT_EQ(QtWidget(Box)->lineEdit()->selectedText(), Q(S.Highlighted));
        EXPECT_EQ(QtWidget(Box)->lineEdit()->cursorPosition(), Q(S.Text).size());
        EXPECT_EQ(Box->ItemIndex(), S.ItemIndex);
        ASSERT_EQ(Changes.size(), S.Changes);
        // Each change fires after the text and the selection have become what they are.
        EXPECT_EQ(Changes.back().Text, Q(S.Text));
        EXPECT_EQ(Changes.back().ItemIndex, S.ItemIndex);
    }
    EXPECT_EQ(Box->Items().Count(), 6) << "typing never adds to the list";
}

// A key with Ctrl is no typing, even when it carries text.
TEST_F(ComboBoxTest, AKeyWithCtrlIsNotTyped) {
    Box->SetText(u"");
    Changes.clear();
    QTest::keyClick(QtWidget(Box), Qt::Key_K, Qt::ControlModifier);
    EXPECT_NE(Box->Text(), QStringLiteral("kvinner"));
    EXPECT_EQ(Box->ItemIndex(), -1);
}

TEST_F(ComboBoxTest, ComposedCharacterCompletesLikeATypedOne) {
    Box->SetText(u"");
    QInputMethodEvent Composed;
    Composed.setCommitString(Q(u"Å"));
    QApplication::sendEvent(QtWidget(Box), &Composed);
    EXPECT_EQ(Box->Text(), Q(u"År"));
    EXPECT_EQ(Box->ItemIndex(), 4);
    ASSERT_EQ(Changes.size(), 1U);

    Composed.setCommitString(QStringLiteral("x"));
    QApplication::sendEvent(QtWidget(Box), &Composed);
    EXPECT_EQ(Box->Text(), Q(u"Åx"));
    EXPECT_EQ(Box->ItemIndex(), -1);
    EXPECT_EQ(Changes.size(), 2U);
}

// Several characters at once, as an input method's commit or as one key's text (dictation,
// handwriting, a word picked from a keyboard's suggestions), are typed one by one: each either
// completes or goes in as the field puts a typed character. Taken whole, "mx" before "enn"
// would begin no entry, and "vi" in "knner" would complete "kvinner" without the v's edit.
TEST_F(ComboBoxTest, SeveralCharactersAtOnceAreTypedOneByOne) {
    Box->Items().Add(u"\U0001F600 smil"); // entry 6
    struct Row {
        const char* Name;
        const char16_t* Start; // shown before, nothing highlighted
        int StartCaret;
        const char16_t* Inserted;
        const char16_t* Text; // shown afterwards
        const char16_t* Highlighted;
        int Caret;
        int ItemIndex;
        std::size_t Changes;
    };
    // clang-format off
    const Row Rows[] = {
        // k completes "kvinner"; v and i stay in that entry, firing nothing more.
        {"CompletionThenTheSameEntry",  u"",      0, u"kvi",            u"kvinner", u"nner", 7, 0, 1},
        // m completes "menn" (the whole entry, caret after it); x begins no entry.
        {"CompletionMidWayThenDeclined", u"enn",  0, u"mx",             u"mennx",   u"",     5, -1, 2},
        // v begins no entry ("kvnner") and goes in; i then completes the whole "kvinner".
        {"DeclinedThenCompletion",      u"knner", 1, u"vi",             u"kvinner", u"",     7, 0, 2},
        // The pair completes as one character: split, its halves would go in one by one.
        {"SurrogatePairAsOneCharacter", u"",      0, u"\U0001F600 s",   u"\U0001F600 smil", u"mil", 7, 6, 1},
    };
    // clang-format on
    QLineEdit* Field = QtWidget(Box)->lineEdit();
    for (const bool AsCommit : {true, false}) {
        for (const Row& R : Rows) {
            SCOPED_TRACE(std::string(R.Name) + (AsCommit ? " as a commit" : " as a key's text"));
            Box->SetText(R.Start);
            Field->setCursorPosition(R.StartCaret);
            Changes.clear();
            if (AsCommit) {
                QInputMethodEvent Commit;
                Commit.setCommitString(Q(R.Inserted));
                QApplication::sendEvent(QtWidget(Box), &Commit);
            } else {
                QTest::sendKeyEvent(QTest::Click, QtWidget(Box), Qt::Key_unknown, Q(R.Inserted),
                                    Qt::NoModifier);
            }
            EXPECT_EQ(Box->Text(), Q(R.Text));
            EXPECT_EQ(Field->selectedText(), Q(R.Highlighted));
            EXPECT_EQ(Field->cursorPosition(), R.Caret);
            EXPECT_EQ(Box->ItemIndex(), R.ItemIndex);
            ASSERT_EQ(Changes.size(), R.Changes);
            EXPECT_EQ(Changes.back().Text, Q(R.Text));
        }
    }
    // Declined characters go in as the field's own edits, which its undo history keeps: after
    // "xy" before "enn", Ctrl+Z takes them out again.
    Box->SetText(u"enn");
    Field->setCursorPosition(0);
    QInputMethodEvent Commit;
    Commit.setCommitString(QStringLiteral("xy"));
    QApplication::sendEvent(QtWidget(Box), &Commit);
    ASSERT_EQ(Box->Text(), QStringLiteral("xyenn"));
    QTest::keyClick(QtWidget(Box), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Box->Text(), QStringLiteral("enn"));
    // Text with a line break is no typing: the field takes it whole, as it would a paste, in one
    // edit that completes nothing.
    Box->SetText(u"");
    Changes.clear();
    Commit.setCommitString(QStringLiteral("k\nv"));
    QApplication::sendEvent(QtWidget(Box), &Commit);
    EXPECT_EQ(Box->Text(), QStringLiteral("k\nv"));
    EXPECT_EQ(Box->ItemIndex(), -1);
    EXPECT_EQ(Changes.size(), 1U);
}

TEST_F(ComboBoxTest, EveryPickFiresWithTextAndIndexAlreadyUpdated) {
    Box->SetText(u"K");

    PickWithMouse(Box, 3);
    ASSERT_EQ(Changes.size(), 1U);
    EXPECT_EQ(Changes[0].ItemIndex, 3);
    EXPECT_EQ(Changes[0].Text, QStringLiteral("menn"));
    EXPECT_EQ(QtWidget(Box)->lineEdit()->selectedText(), QStringLiteral("menn"));

    QTest::keyClick(QtWidget(Box), Qt::Key_Down); // closed list: the next entry
    ASSERT_EQ(Changes.size(), 2U);
    EXPECT_EQ(Changes[1].ItemIndex, 4);
    EXPECT_EQ(Changes[1].Text, Q(u"år"));
    EXPECT_EQ(QtWidget(Box)->lineEdit()->selectedText(), Q(u"år"))
        << "typing would not start afresh";

    QTest::keyClick(QtWidget(Box), Qt::Key_Down,
                    Qt::AltModifier); // opens the list on the selected entry
    ASSERT_TRUE(QtWidget(Box)->view()->isVisible());
    QTest::keyClick(QtWidget(Box)->view(), Qt::Key_Up);
    QTest::keyClick(QtWidget(Box)->view(), Qt::Key_Return);
    EXPECT_FALSE(QtWidget(Box)->view()->isVisible());
    ASSERT_EQ(Changes.size(), 3U);
    EXPECT_EQ(Changes[2].ItemIndex, 3);
    EXPECT_EQ(Changes[2].Text, QStringLiteral("menn"));

    // Typing over a picked entry and picking the same entry again shows the entry's text.
    Type(QtWidget(Box), QStringLiteral("x"));
    PickWithMouse(Box, 3);
    EXPECT_EQ(Box->Text(), QStringLiteral("menn"));
    EXPECT_EQ(Changes.back().ItemIndex, 3);
}

// Qt's own box would look the text up on Enter and on leaving the field, select the entry it
// finds there and show it in the entry's letter case.
TEST_F(ComboBoxTest, EnterAndLeavingTheFieldChangeNothing) {
    Type(QtWidget(Box), QStringLiteral("K"));
    QTest::keyClick(QtWidget(Box), Qt::Key_End);
    QTest::keyClick(QtWidget(Box), Qt::Key_Return);
    QtWidget(Other)->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(Box->Text(), QStringLiteral("Kvinner"));
    EXPECT_EQ(Box->ItemIndex(), 0);
    EXPECT_EQ(Changes.size(), 1U);

    QtWidget(Box)->setFocus();
    QtWidget(Box)->lineEdit()->selectAll();
    Type(QtWidget(Box), QStringLiteral("zebra"));
    QTest::keyClick(QtWidget(Box), Qt::Key_Enter);
    QtWidget(Other)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Box->Items().Count(), 6) << "Enter inserted the text into the list";
    EXPECT_EQ(Box->Text(), QStringLiteral("zebra"));
    EXPECT_EQ(Box->ItemIndex(), -1);
}

TEST_F(ComboBoxTest, OtherEditsFireAndLeaveNoSelection) {
    Box->SetItemIndex(0);
    QtWidget(Box)->lineEdit()->home(false);
    QTest::keyClick(QtWidget(Box), Qt::Key_Delete);
    ASSERT_EQ(Changes.size(), 1U);
    EXPECT_EQ(Changes[0].Text, QStringLiteral("vinner"));
    EXPECT_EQ(Changes[0].ItemIndex, -1);

    Box->SetItemIndex(3);
    QtWidget(Box)->lineEdit()->selectAll();
    QTest::keyClick(QtWidget(Box), Qt::Key_X, Qt::ControlModifier); // cut
    ASSERT_EQ(Changes.size(), 2U);
    EXPECT_EQ(Changes[1].Text, QString());
    EXPECT_EQ(Changes[1].ItemIndex, -1);
}

TEST_F(ComboBoxTest, ProgramChangesFireNothing) {
    Box->SetText(u"kv");
    Box->SetItemIndex(2);
    EXPECT_EQ(Box->Text(), QStringLiteral("Kvinne"));
    Box->SetItemIndex(-1);
    EXPECT_EQ(Box->Text(), QString());
    Box->Items().Add(u"kvinnelig");
    QApplication::processEvents();
    EXPECT_TRUE(Changes.empty());
}

TEST(ComboBoxFilling, AddingSelectsNothingFiresNothingAndReachesTheViewInOneBatch) {
    TForm Window;
    auto* Box = new TComboBox(&Window);
    Box->SetText(u"mengde");
    int Fired = 0;
    Box->OnChange = [&Fired](TObject*) { ++Fired; };
    QSignalSpy Inserted(QtWidget(Box)->model(), &QAbstractItemModel::rowsInserted);
    QtWidget(&Window)->show();

    for (int I = 0; I < 1000; ++I) {
        Box->Items().Add(QString::number(I).toStdU16String());
    }
    QApplication::processEvents();

    EXPECT_EQ(Inserted.count(), 1) << "the view was told of entries one by one";
    EXPECT_EQ(QtWidget(Box)->count(), 1000);
    EXPECT_EQ(Box->Items().Count(), 1000);
    EXPECT_EQ(Box->Items()[999], QStringLiteral("999"));
    EXPECT_EQ(Box->Text(), QStringLiteral("mengde"));
    EXPECT_EQ(Box->ItemIndex(), -1);
    EXPECT_EQ(QtWidget(Box)->currentIndex(), -1) << "the view shows an entry as selected";
    EXPECT_EQ(Fired, 0);

    // Entries added while the box is in use reach the view before the key is handled.
    Box->Items().Add(u"zebra");
    QtWidget(Box)->setFocus();
    QtWidget(Box)->lineEdit()->selectAll();
    QTest::keyClicks(QtWidget(Box), QStringLiteral("z"));
    EXPECT_EQ(Box->ItemIndex(), 1000);
    EXPECT_EQ(QtWidget(Box)->currentIndex(), 1000);
    EXPECT_EQ(Box->Text(), QStringLiteral("zebra"));
}

TEST(ComboBoxFilling, FullBoxRaisesOutOfResources) {
    TForm Window;
    auto* Box = new TComboBox(&Window);
    QtWidget(Box)->setMaxCount(2);
    Box->Items().Add(u"a");
    Box->Items().Add(u"b");
    try {
        Box->Items().Add(u"c");
        ADD_FAILURE() << "a full box took another entry";
    } catch (const EOutOfResources& E) {
        EXPECT_EQ(E.Message(), u"Unable to insert a line");
    }
    EXPECT_EQ(Box->Items().Count(), 2);
    QApplication::processEvents();
    EXPECT_EQ(QtWidget(Box)->count(), 2) << "the native list and Items differ";
}

TEST(Edit, SettingTheShownTextDoesNothingAtAll) {
    TForm Window;
    TEdit& Edit = *new TEdit(&Window);
    Edit.SetText(u"a long question line");
    EXPECT_EQ(Edit.Text(), QStringLiteral("a long question line"));
    EXPECT_EQ(QtWidget(&Edit)->cursorPosition(), 0) << "a new text is shown from its start";

    QtWidget(&Edit)->setSelection(2, 4);
    QSignalSpy Changed(QtWidget(&Edit), &QLineEdit::textChanged);
    Edit.SetText(u"a long question line");
    EXPECT_EQ(Changed.count(), 0);
    EXPECT_EQ(QtWidget(&Edit)->selectedText(), QStringLiteral("long"));

    Edit.SetText(u"other");
    EXPECT_EQ(Changed.count(), 1);
    EXPECT_EQ(Edit.Text(), QStringLiteral("other"));
}

TEST(Memo, ShowsCrLfLinesAsLinesAndGivesBackWhatWasSet) {
    TForm Window;
    auto* Other = new TEdit(&Window);
    auto* Memo = new TMemo(&Window);
    QtWidget(Memo)->setGeometry(0, 30, 120, 87);
    QtWidget(&Window)->show();

    const std::u16string Set = u"Utregning:\r\nline one\r\nline two\r\n";
    Memo->SetText(Set);
    EXPECT_EQ(Memo->Text(), Set);
    EXPECT_EQ(QtWidget(Memo)->blockCount(), 4)
        << "three lines and the empty one after the last CR LF";
    EXPECT_EQ(QtWidget(Memo)->document()->findBlockByNumber(1).text(), QStringLiteral("line one"));

    QSignalSpy Changed(QtWidget(Memo), &QPlainTextEdit::textChanged);
    Memo->SetText(Set);
    EXPECT_EQ(Changed.count(), 0);

    // Words wrap at the memo's width; there are no scroll bars to show the rest.
    Memo->SetText(u"many words that will not fit on one line of this memo");
    QApplication::processEvents();
    EXPECT_GT(QtWidget(Memo)->document()->firstBlock().layout()->lineCount(), 1);
    EXPECT_FALSE(QtWidget(Memo)->verticalScrollBar()->isVisible());

    // The user's edit: Text gives the lines shown, joined by CR LF. Tab leaves the memo.
    Memo->SetText(u"a\r\nb");
    QtWidget(Memo)->setFocus();
    QtWidget(Memo)->moveCursor(QTextCursor::End);
    QTest::keyClick(QtWidget(Memo), Qt::Key_Return);
    QTest::keyClicks(QtWidget(Memo), QStringLiteral("c"));
    EXPECT_EQ(Memo->Text(), QStringLiteral("a\r\nb\r\nc"));
    QtWidget(Other)->setFocus();
    QTest::keyClick(QtWidget(Other), Qt::Key_Tab);
    EXPECT_TRUE(QtWidget(Memo)->hasFocus());
    QTest::keyClick(QtWidget(Memo), Qt::Key_Tab);
    EXPECT_FALSE(QtWidget(Memo)->hasFocus()) << "Tab went into the memo's text";
    EXPECT_EQ(Memo->Text(), QStringLiteral("a\r\nb\r\nc"));
}

TEST(Button, ClickRunsOnClickDirectlyEvenDisabledAndHidden) {
    TForm Window;
    auto* Button = new TButton(&Window);
    Button->SetEnabled(false);
    Button->SetVisible(false);
    int Clicks = 0;
    Button->OnClick = [&Clicks](TObject*) {
        ++Clicks;
        throw EConvertError(u"'x' is not a valid floating point value");
    };
    RecordingReport Report;
    EXPECT_THROW(Button->Click(), EConvertError) << "the failure must reach the caller";
    EXPECT_EQ(Clicks, 1);
    EXPECT_TRUE(Report.Failures.empty());
}

TEST(Button, UserClickGoesThroughTheReport) {
    TForm Window;
    auto* Button = new TButton(&Window);
    QtWidget(Button)->setGeometry(0, 0, 60, 23);
    Button->OnClick = [](TObject*) { throw EZeroDivide(); };
    QtWidget(&Window)->show();
    RecordingReport Report;
    QTest::mouseClick(QtWidget(Button), Qt::LeftButton);
    ASSERT_EQ(Report.Failures.size(), 1U);
    EXPECT_EQ(Report.Failures[0].Class, "EZeroDivide");
}

// The letter-case tables against Qt's own mappings (QChar), code point by code point. Debian 12's
// Qt 6.4 has Unicode 14.0 (QChar::currentUnicodeVersion() is QChar::Unicode_14_0), the table
// Debian 12's unicode-data, Unicode 15.0, which changed no case mapping: every code point agrees,
// with no exception. (Qt keeps "İ", U+0130, as the table does; see letter_case.h.)
TEST(LetterCase, AgreesWithQtForEveryCodePoint) {
    // How many code points differ, and the first of them with both mappings.
    struct Mismatches {
        int Count = 0;
        QString First;

        void Note(char32_t CodePoint, char32_t Ours, char32_t Qts) {
            if (Ours != Qts && Count++ == 0) {
                First = QString::asprintf("U+%04X: ours U+%04X, Qt's U+%04X",
                                          static_cast<unsigned>(CodePoint),
                                          static_cast<unsigned>(Ours), static_cast<unsigned>(Qts));
            }
        }
    };
    Mismatches Fold;
    Mismatches Lower;
    for (char32_t C = 0; C < 0x110000; ++C) {
        if (C < 0x10000) {
            const auto Unit = static_cast<char16_t>(C);
            Fold.Note(C, FoldCaseUnit(Unit), QChar(Unit).toCaseFolded().unicode());
        }
        if (C < 0xD800 || C > 0xDFFF) {
            Lower.Note(C, LowerCase(C), QChar::toLower(C));
        }
    }
    const std::string QtsUnicode =
        QChar::currentUnicodeVersion() == QChar::Unicode_14_0
            ? "14.0"
            : "QChar::UnicodeVersion " + std::to_string(QChar::currentUnicodeVersion());
    EXPECT_EQ(Fold.Count, 0) << "case folding; the first: " << Fold.First.toStdString()
                             << " (Qt's Unicode is " << QtsUnicode << ")";
    EXPECT_EQ(Lower.Count, 0) << "lower case; the first: " << Lower.First.toStdString()
                              << " (Qt's Unicode is " << QtsUnicode << ")";
}

} // namespace
