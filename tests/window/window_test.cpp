// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the user meets it: created and filled from the list files in a fresh
// working folder, then driven with real keys and clicks.

#include "platform/shell/format_settings.h"
#include "platform/shell/message_box.h"
#include "window/Unit1.h"
#include "window/control_table.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QFileInfo>
#include <QFontInfo>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <memory>

namespace {

const char* const DeedUtf8 = "klarer å åpne én pakke i løpet av";

class WindowTest : public testing::Test {
protected:
    void TearDown() override { FormatSettings = TFormatSettings{}; }

    // Creates the window as start-up does (constructor, then AfterConstruction), shows it and
    // makes it the active window.
    void Start() {
        Form.reset(new TForm1());
        Form->AfterConstruction();
        QtWidget(Form.get())->show();
        QApplication::setActiveWindow(QtWidget(Form.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(QtWidget(Form.get())));
    }

    // Picks an entry by row in each of the six boxes, ComboBox6 to ComboBox1, so that the pick
    // in ComboBox1 completes the selection; a row of -1 leaves that box alone.
    void PickAll(int Q1, int Unit, int T1, int TUnit, int T2, int Deed) {
        const std::pair<TComboBox*, int> Picks[] = {
            {Form->ComboBox6, Deed}, {Form->ComboBox5, T2},   {Form->ComboBox4, TUnit},
            {Form->ComboBox3, T1},   {Form->ComboBox2, Unit}, {Form->ComboBox1, Q1}};
        for (const auto& [Box, Row] : Picks) {
            if (Row >= 0) {
                PickWithMouse(Box, Row);
            }
        }
    }

    TemporaryWorkingFolder Folder;
    RecordingReport Report;
    std::unique_ptr<TForm1> Form;
};

QString Deed() {
    return QString::fromUtf8(DeedUtf8);
}

QStringList EntriesOf(const TComboBox* Box) {
    QStringList Entries;
    for (int I = 0; I < Box->Items().Count(); ++I) {
        Entries << ToQString(Box->Items()[I]);
    }
    return Entries;
}

// The text a control shows: a box's, an edit's or the memo's text, a button's caption.
QString ShownText(const TControl* Control) {
    if (const auto* Box = dynamic_cast<const TComboBox*>(Control)) {
        return ToQString(Box->Text());
    }
    if (const auto* Edit = dynamic_cast<const TEdit*>(Control)) {
        return ToQString(Edit->Text());
    }
    if (const auto* Memo = dynamic_cast<const TMemo*>(Control)) {
        return ToQString(Memo->Text());
    }
    return ToQString(dynamic_cast<const TButton&>(*Control).Caption());
}

TEST_F(WindowTest, StartsWithDesignedTextsAndTheDefaultLists) {
    Start();
    for (const char* Name : {"mengde.txt", "enhet.txt", "gjerning.txt", "tidsenhet.txt"}) {
        EXPECT_TRUE(QFileInfo::exists(QString::fromLatin1(Name))) << Name;
    }
    // Every control shows the text the window's table gives it at first (the edits none).
    for (const TControlRow& Row : ControlTable) {
        EXPECT_EQ(ShownText(Row.Field(*Form)), Row.Text != nullptr ? Q(Row.Text) : QString())
            << Row.Name;
    }
    const struct {
        TComboBox* Box;
        QStringList Entries;
    } Boxes[] = {
        {Form->ComboBox1, {QStringLiteral("1")}}, {Form->ComboBox2, {QStringLiteral("kvinner")}},
        {Form->ComboBox3, {QStringLiteral("1")}}, {Form->ComboBox4, {Q(u"år")}},
        {Form->ComboBox5, {QStringLiteral("1")}}, {Form->ComboBox6, {Deed()}},
    };
    for (const auto& Row : Boxes) {
        EXPECT_EQ(Row.Box->ItemIndex(), -1);
        EXPECT_EQ(EntriesOf(Row.Box), Row.Entries);
    }
    EXPECT_EQ(QApplication::focusWidget(), QtWidget(Form->ComboBox1));
    EXPECT_TRUE(Report.Failures.empty());
}

// The creation handler's failure goes to the report; the window is still made, with every
// box empty because no list is filled before all four are loaded.
TEST_F(WindowTest, FailureInFormCreateIsReportedAndLeavesTheBoxesEmpty) {
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("enhet.txt")));
    Start();
    ASSERT_EQ(Report.Failures.size(), 1U);
    EXPECT_EQ(Report.Failures[0].Message, u"File access denied");
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("mengde.txt")));
    for (const TComboBox* Box : {Form->ComboBox1, Form->ComboBox2, Form->ComboBox3, Form->ComboBox4,
                                 Form->ComboBox5, Form->ComboBox6}) {
        EXPECT_EQ(Box->Items().Count(), 0);
    }
    EXPECT_EQ(Form->ComboBox2->Text(), QStringLiteral("enhet"));
    EXPECT_TRUE(QtWidget(Form.get())->isVisible());
}

TEST_F(WindowTest, FirstChangeOfComboBox1AsksWithTheInitialTexts) {
    Start();
    PickWithMouse(Form->ComboBox1, 0);
    EXPECT_EQ(Form->ComboBox1->Text(), QStringLiteral("1"));
    EXPECT_EQ(Form->Edit1->Text(), QStringLiteral(", hvor mange enhet gjerning"));
    EXPECT_EQ(Form->Edit3->Text(), QString());
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("Utregning"));
    EXPECT_EQ(Form->Edit2->Text(), QString());
}

TEST_F(WindowTest, Edit3EchoesEveryKeystrokeInComboBox4) {
    Start();
    FocusWithAllHighlighted(Form->ComboBox4);
    // Keys typed, with the echo after each: plain typing, Backspace, a completion with the
    // typed capital kept.
    const struct {
        Qt::Key Key;
        const char16_t* Text;
        const char16_t* Echo;
    } Steps[] = {
        {Qt::Key_U, u"u", u"u"},        {Qt::Key_K, u"k", u"uk"},
        {Qt::Key_E, u"e", u"uke"},      {Qt::Key_Backspace, u"", u"uk"},
        {Qt::Key_Backspace, u"", u"u"}, {Qt::Key_Backspace, u"", u""},
        {Qt::Key_Aring, u"Å", u"År"},   {Qt::Key_R, u"R", u"ÅR"},
    };
    for (const auto& Step : Steps) {
        QTest::sendKeyEvent(QTest::Click, QtWidget(Form->ComboBox4), Step.Key, Q(Step.Text),
                            Qt::NoModifier);
        EXPECT_EQ(Form->Edit3->Text(), Q(Step.Echo));
        EXPECT_EQ(Form->ComboBox4->Text(), Q(Step.Echo));
    }
    EXPECT_EQ(Form->ComboBox4->ItemIndex(), 0);
    EXPECT_EQ(Form->Edit1->Text(), QString()) << "ComboBox4 wrote the question line";
}

TEST_F(WindowTest, TypedCompletionKeepsCaseInTheQuestionLine) {
    Start();
    FocusWithAllHighlighted(Form->ComboBox2);
    QTest::keyClicks(QtWidget(Form->ComboBox2), QStringLiteral("K"));
    EXPECT_EQ(Form->ComboBox2->Text(), QStringLiteral("Kvinner"));
    EXPECT_EQ(Form->ComboBox2->ItemIndex(), 0);
    EXPECT_EQ(Form->Edit1->Text(), QStringLiteral(", hvor mange Kvinner gjerning"));

    FocusWithAllHighlighted(Form->ComboBox6);
    QTest::keyClicks(QtWidget(Form->ComboBox6), QStringLiteral("KLAR"));
    EXPECT_EQ(Form->Edit1->Text(), QStringLiteral(", hvor mange Kvinner KLAR") + Deed().mid(4));
}

// q1 = 2, t1 = 3, t2 = 4 with a decimal comma, all picked from the lists.
TEST_F(WindowTest, WorkedSolutionAfterPicksFromTheLists) {
    TemporaryWorkingFolder::Write("mengde.txt", "1\r\n2\r\n3\r\n4\r\n");
    FormatSettings.DecimalSeparator = u',';
    Start();

    PickWithMouse(Form->ComboBox6, 0);
    PickWithMouse(Form->ComboBox5, 3);
    PickWithMouse(Form->ComboBox4, 0);
    PickWithMouse(Form->ComboBox3, 2);
    PickWithMouse(Form->ComboBox2, 0);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("Utregning")) << "ComboBox1 has no selection";
    EXPECT_EQ(Form->Edit2->Text(), QString());
    PickWithMouse(Form->ComboBox1, 1);

    const QString Expected = Q(u"Utregning:\r\n"
                               u"2 kvinner : 3 år = x kvinner : 4 år\r\n"
                               u"(2 kvinner · 4 år) : 3 år = x kvinner\r\n"
                               u"x kvinner = (2 kvinner · 4 år) : 3 år\r\n"
                               u"x kvinner = 2 kvinner · 1,33333333333333\r\n"
                               u"x kvinner = 2,66666666666667 kvinner\r\n");
    EXPECT_EQ(Form->Memo1->Text(), Expected);
    EXPECT_EQ(Form->Edit2->Text(),
              QStringLiteral("2,66666666666667 kvinner ") + Deed() + Q(u" 4 år"));
    EXPECT_EQ(Form->Edit1->Text(), QStringLiteral(", hvor mange kvinner ") + Deed());
    EXPECT_EQ(Form->Edit3->Text(), Q(u"år"));
    EXPECT_TRUE(Report.Failures.empty());
}

TEST_F(WindowTest, BackspaceClearsTheSelectionWhileTheLastResultStays) {
    TemporaryWorkingFolder::Write("mengde.txt", "1\r\n2\r\n");
    Start();
    PickAll(0, 0, 0, 0, 1, 0);
    const QString Memo = ToQString(Form->Memo1->Text());
    const QString Answer = ToQString(Form->Edit2->Text());
    ASSERT_TRUE(Memo.startsWith(QStringLiteral("Utregning:\r\n")));

    QtWidget(Form->ComboBox2)->setFocus();
    QTest::keyClick(QtWidget(Form->ComboBox2), Qt::Key_End);
    QTest::keyClick(QtWidget(Form->ComboBox2), Qt::Key_Backspace);
    EXPECT_EQ(Form->ComboBox2->Text(), QStringLiteral("kvinne"));
    EXPECT_EQ(Form->ComboBox2->ItemIndex(), -1);
    EXPECT_EQ(Form->Edit1->Text(), QStringLiteral(", hvor mange kvinne ") + Deed());
    EXPECT_EQ(Form->Memo1->Text(), Memo);
    EXPECT_EQ(Form->Edit2->Text(), Answer);
    EXPECT_TRUE(Report.Failures.empty());
}

TEST_F(WindowTest, ComboBox3AndComboBox5WriteNoField) {
    TemporaryWorkingFolder::Write("mengde.txt", "1\r\n2\r\n");
    Start();
    // The user's own texts in both fields, so that a write of any text would show.
    QTest::keyClicks(QtWidget(Form->Edit1), QStringLiteral("mine"));
    QTest::keyClicks(QtWidget(Form->Edit3), QStringLiteral("too"));

    PickWithMouse(Form->ComboBox3, 1);
    PickWithMouse(Form->ComboBox5, 0);
    FocusWithAllHighlighted(Form->ComboBox5);
    QTest::keyClicks(QtWidget(Form->ComboBox5), QStringLiteral("2x"));

    EXPECT_EQ(Form->Edit1->Text(), QStringLiteral("mine"));
    EXPECT_EQ(Form->Edit3->Text(), QStringLiteral("too"));
}

TEST_F(WindowTest, BoxWithAnEmptyListTakesTypingButNeverSelects) {
    TemporaryWorkingFolder::Write("enhet.txt", "");
    Start();
    EXPECT_EQ(Form->ComboBox2->Items().Count(), 0);
    PickAll(0, -1, 0, 0, 0, 0);

    FocusWithAllHighlighted(Form->ComboBox2);
    QTest::keyClicks(QtWidget(Form->ComboBox2), QStringLiteral("k"));
    QTest::keyClick(QtWidget(Form->ComboBox2), Qt::Key_Down);
    EXPECT_EQ(Form->ComboBox2->Text(), QStringLiteral("k"));
    EXPECT_EQ(Form->ComboBox2->ItemIndex(), -1);
    EXPECT_EQ(Form->Edit1->Text(), QStringLiteral(", hvor mange k ") + Deed());
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("Utregning"));
    EXPECT_EQ(Form->Edit2->Text(), QString());
}

TEST_F(WindowTest, FailingRecalculationLeavesTheQuestionLineUpdatedAndTheResultAsItWas) {
    TemporaryWorkingFolder::Write("mengde.txt", "1\r\n2\r\nabc\r\n0\r\n");
    Start();
    PickAll(0, 0, 0, 0, 1, 0);
    const QString Memo = ToQString(Form->Memo1->Text());
    const QString Answer = ToQString(Form->Edit2->Text());
    ASSERT_EQ(Answer, QStringLiteral("2 kvinner ") + Deed() + Q(u" 2 år"));
    QTest::keyClicks(QtWidget(Form->Edit1), QStringLiteral("typed by the user"));

    // A pick in the list whose recalculation fails.
    PickWithMouse(Form->ComboBox1, 2);
    EXPECT_EQ(Form->Edit1->Text(), QStringLiteral(", hvor mange kvinner ") + Deed());
    EXPECT_EQ(Form->Memo1->Text(), Memo);
    EXPECT_EQ(Form->Edit2->Text(), Answer);
    ASSERT_EQ(Report.Failures.size(), 1U);
    EXPECT_EQ(Report.Failures[0].Class, "EConvertError");
    EXPECT_EQ(Report.Failures[0].Message, u"'abc' is not a valid floating point value");

    // A key typed into a box whose recalculation fails: a zero given time.
    FocusWithAllHighlighted(Form->ComboBox3);
    QTest::keyClicks(QtWidget(Form->ComboBox3), QStringLiteral("0"));
    EXPECT_EQ(Form->ComboBox3->ItemIndex(), 3);
    EXPECT_EQ(Form->Memo1->Text(), Memo);
    EXPECT_EQ(Form->Edit2->Text(), Answer);
    ASSERT_EQ(Report.Failures.size(), 2U);
    EXPECT_EQ(Report.Failures[1].Class, "EZeroDivide");
}

TEST_F(WindowTest, LayoutOfTheTwelveControls) {
    Start();
    QWidget* Window = QtWidget(Form.get());
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Kvotarium"));
    EXPECT_EQ(Window->size(), QSize(681, 190));
    EXPECT_EQ(Window->font().pixelSize(), 11);
    if (QFileInfo::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"))) {
        EXPECT_EQ(QFontInfo(Window->font()).family(), QStringLiteral("Tahoma"));
    }
    // Each control at its place from the window's own table; all but Button1 shown and enabled.
    for (const TControlRow& Row : ControlTable) {
        SCOPED_TRACE(Row.Name);
        QWidget* Control = QtWidget(Row.Field(*Form));
        const bool Shown = Row.Field(*Form) != Form->Button1;
        EXPECT_EQ(Control->parentWidget(), Window);
        EXPECT_EQ(Control->geometry(),
                  QRect(Row.Place.Left, Row.Place.Top, Row.Place.Width, Row.Place.Height));
        EXPECT_EQ(Control->isVisible(), Shown);
        EXPECT_EQ(Control->isEnabled(), Shown);
    }
    // The table's rows are the fields in their declared order, and its places keep the shape of
    // the sentence: the question line ends under the deed's right edge, the asked time sits
    // under the given time and the echo under the time unit, the memo and the Om button end at
    // the right margin, and Button1 lies below the client area.
    const char* const Fields[] = {"ComboBox1", "Edit1", "Edit3",     "ComboBox3",
                                  "ComboBox5", "Edit2", "ComboBox2", "ComboBox4",
                                  "ComboBox6", "Memo1", "Button1",   "Button2"};
    for (std::size_t I = 0; I < ControlTable.size(); ++I) {
        EXPECT_STREQ(ControlTable[I].Name, Fields[I]);
    }
    const auto Place = [](const TControl* Control) { return QtWidget(Control)->geometry(); };
    EXPECT_EQ(Place(Form->Edit1).right(), Place(Form->ComboBox6).right());
    EXPECT_EQ(Place(Form->ComboBox5).left(), Place(Form->ComboBox3).left());
    EXPECT_EQ(Place(Form->ComboBox5).width(), Place(Form->ComboBox3).width());
    EXPECT_EQ(Place(Form->Edit3).left(), Place(Form->ComboBox4).left());
    EXPECT_EQ(Place(Form->Edit3).width(), Place(Form->ComboBox4).width());
    EXPECT_EQ(Place(Form->Memo1).left(), 8);
    EXPECT_EQ(Place(Form->Memo1).right() + 1, 673);
    EXPECT_EQ(Place(Form->Button2).right(), Place(Form->Memo1).right());
    EXPECT_GE(Place(Form->Button1).top(), 190);
    EXPECT_EQ(QtWidget(Form->Button1)->text(), Q(ControlTable[10].Text));
    EXPECT_EQ(QtWidget(Form->Button2)->text(), Q(ControlTable[11].Text));
    // The boxes, fields and memo have the face colour of buttons, not the white of an input.
    const QColor Face = Window->palette().color(QPalette::Button);
    for (QWidget* Input : std::initializer_list<QWidget*>{
             QtWidget(Form->ComboBox1), QtWidget(Form->Edit1), QtWidget(Form->Memo1)}) {
        EXPECT_EQ(Input->palette().color(QPalette::Base), Face);
    }
}

TEST_F(WindowTest, EveryReachableControlIsNamedForAssistiveTechnology) {
    Start();
    // The window has no labels: each control the user can reach says what it is, and a box's
    // text field says the same as the box.
    QSet<QString> Descriptions;
    for (QWidget* Control :
         QtWidget(Form.get())->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(Control->metaObject()->className());
        if (Control == QtWidget(Form->Button1)) {
            continue;
        }
        EXPECT_FALSE(Control->accessibleName().isEmpty());
        EXPECT_FALSE(Control->accessibleDescription().isEmpty());
        Descriptions.insert(Control->accessibleDescription());
        if (auto* Box = qobject_cast<QComboBox*>(Control)) {
            EXPECT_EQ(Box->lineEdit()->accessibleName(), Box->accessibleName());
            EXPECT_EQ(Box->lineEdit()->accessibleDescription(), Box->accessibleDescription());
        }
    }
    EXPECT_EQ(Descriptions.size(), 11) << "every reachable control has a description of its own";
    // The two time amounts look alike; their names tell them apart.
    EXPECT_EQ(QtWidget(Form->ComboBox3)->accessibleName(), QStringLiteral("gitt tid"));
    EXPECT_EQ(QtWidget(Form->ComboBox5)->accessibleName(), QStringLiteral("spurt tid"));
}

TEST_F(WindowTest, TabOrderFollowsTheFieldsAndNeverReachesButton1) {
    Start();
    const std::vector<QWidget*> Order = {
        QtWidget(Form->ComboBox1), QtWidget(Form->Edit1),     QtWidget(Form->Edit3),
        QtWidget(Form->ComboBox3), QtWidget(Form->ComboBox5), QtWidget(Form->Edit2),
        QtWidget(Form->ComboBox2), QtWidget(Form->ComboBox4), QtWidget(Form->ComboBox6),
        QtWidget(Form->Memo1),     QtWidget(Form->Button2),   QtWidget(Form->ComboBox1)};
    ASSERT_EQ(QApplication::focusWidget(), Order[0]);
    for (std::size_t I = 1; I < Order.size(); ++I) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Order[I]) << "after Tab number " << I;
    }
}

TEST_F(WindowTest, ResizingAndMaximisingKeepEveryControlInPlace) {
    Start();
    std::vector<QRect> Before;
    QWidget* Window = QtWidget(Form.get());
    const QList<QWidget*> Controls = Window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* Control : Controls) {
        Before.push_back(Control->geometry());
    }
    Window->resize(1000, 700);
    QApplication::processEvents();
    Window->showMaximized();
    QApplication::processEvents();
    Window->resize(300, 100);
    QApplication::processEvents();
    for (qsizetype I = 0; I < Controls.size(); ++I) {
        EXPECT_EQ(Controls[I]->geometry(), Before[static_cast<std::size_t>(I)])
            << Controls[I]->metaObject()->className();
    }
}

TEST_F(WindowTest, OmShowsASmallModalBoxAboutTheProgram) {
    Start();
    QString Title;
    QString Text;
    bool Modal = false;
    Qt::TextFormat Format = Qt::AutoText;
    QString Copied;
    QTimer::singleShot(0, [&] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(Box, nullptr);
        Title = Box->windowTitle();
        Text = Box->text();
        Modal = Box->isModal();
        Format = Box->textFormat();
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(Box, Qt::Key_C, Qt::ControlModifier);
        Copied = QGuiApplication::clipboard()->text();
        Box->accept();
    });
    QTest::mouseClick(QtWidget(Form->Button2), Qt::LeftButton);
    EXPECT_EQ(Title, QStringLiteral("Om Kvotarium"));
    EXPECT_TRUE(Text.contains(QStringLiteral("Kvotarium " KVOTARIUM_VERSION)));
    EXPECT_TRUE(Modal);
    // Like every other box of the program: plain text, and Ctrl+C copies caption and text.
    EXPECT_EQ(Format, Qt::PlainText);
    EXPECT_EQ(Copied,
              ToQString(MessageBoxClipboardText(Text.toStdU16String(), Title.toStdU16String())));
    EXPECT_TRUE(Report.Failures.empty());
}

TEST_F(WindowTest, OmGoesThroughThePlatformsMessageBox) {
    Start();
    QStringList Shown;
    const TMessageBoxFunction Previous = SetMessageBoxFunction(
        [&Shown](const std::u16string& Text, const std::u16string& Caption, unsigned Flags) {
            Shown << ToQString(Caption) << ToQString(Text) << QString::number(Flags, 16);
            return MessageBoxButton::Ok;
        });
    QTest::mouseClick(QtWidget(Form->Button2), Qt::LeftButton);
    SetMessageBoxFunction(Previous);
    ASSERT_EQ(Shown.size(), 3);
    EXPECT_EQ(Shown[0], QStringLiteral("Om Kvotarium"));
    EXPECT_TRUE(Shown[1].startsWith(QStringLiteral("Kvotarium " KVOTARIUM_VERSION "\n\n")));
    EXPECT_EQ(Shown[2],
              QString::number(MessageBoxFlag::OkButton | MessageBoxFlag::IconAsterisk, 16));
}

} // namespace
