// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the user meets it: created and filled from the list files in a fresh
// working folder, then driven with real keys and clicks.

#include "platform/format_settings.h"
#include "platform/message_box.h"
#include "window/Unit1.h"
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
        Form->show();
        QApplication::setActiveWindow(Form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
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
        Entries << Box->Items()[I];
    }
    return Entries;
}

TEST_F(WindowTest, StartsWithDesignedTextsAndTheDefaultLists) {
    Start();
    for (const char* Name : {"mengde.txt", "enhet.txt", "gjerning.txt", "tidsenhet.txt"}) {
        EXPECT_TRUE(QFileInfo::exists(QString::fromLatin1(Name))) << Name;
    }
    const struct {
        TComboBox* Box;
        const char16_t* Text;
        QStringList Entries;
    } Boxes[] = {
        {Form->ComboBox1, u"mengde", {QStringLiteral("1")}},
        {Form->ComboBox2, u"enhet", {QStringLiteral("kvinner")}},
        {Form->ComboBox3, u"mengde", {QStringLiteral("1")}},
        {Form->ComboBox4, u"tidsenhet", {Q(u"år")}},
        {Form->ComboBox5, u"mengde", {QStringLiteral("1")}},
        {Form->ComboBox6, u"gjerning", {Deed()}},
    };
    for (const auto& Row : Boxes) {
        EXPECT_EQ(Row.Box->Text(), Q(Row.Text));
        EXPECT_EQ(Row.Box->ItemIndex(), -1);
        EXPECT_EQ(EntriesOf(Row.Box), Row.Entries);
    }
    EXPECT_EQ(Form->Edit1->Text(), QString());
    EXPECT_EQ(Form->Edit2->Text(), QString());
    EXPECT_EQ(Form->Edit3->Text(), QString());
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("Utregning"));
    EXPECT_EQ(QApplication::focusWidget(), Form->ComboBox1);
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
    EXPECT_TRUE(Form->isVisible());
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
        QTest::sendKeyEvent(QTest::Click, Form->ComboBox4, Step.Key, Q(Step.Text), Qt::NoModifier);
        EXPECT_EQ(Form->Edit3->Text(), Q(Step.Echo));
        EXPECT_EQ(Form->ComboBox4->Text(), Q(Step.Echo));
    }
    EXPECT_EQ(Form->ComboBox4->ItemIndex(), 0);
    EXPECT_EQ(Form->Edit1->Text(), QString()) << "ComboBox4 wrote the question line";
}

TEST_F(WindowTest, TypedCompletionKeepsCaseInTheQuestionLine) {
    Start();
    FocusWithAllHighlighted(Form->ComboBox2);
    QTest::keyClicks(Form->ComboBox2, QStringLiteral("K"));
    EXPECT_EQ(Form->ComboBox2->Text(), QStringLiteral("Kvinner"));
    EXPECT_EQ(Form->ComboBox2->ItemIndex(), 0);
    EXPECT_EQ(Form->Edit1->Text(), QStringLiteral(", hvor mange Kvinner gjerning"));

    FocusWithAllHighlighted(Form->ComboBox6);
    QTest::keyClicks(Form->ComboBox6, QStringLiteral("KLAR"));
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
    const QString Memo = Form->Memo1->Text();
    const QString Answer = Form->Edit2->Text();
    ASSERT_TRUE(Memo.startsWith(QStringLiteral("Utregning:\r\n")));

    Form->ComboBox2->setFocus();
    QTest::keyClick(Form->ComboBox2, Qt::Key_End);
    QTest::keyClick(Form->ComboBox2, Qt::Key_Backspace);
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
    QTest::keyClicks(Form->Edit1, QStringLiteral("mine"));
    QTest::keyClicks(Form->Edit3, QStringLiteral("too"));

    PickWithMouse(Form->ComboBox3, 1);
    PickWithMouse(Form->ComboBox5, 0);
    FocusWithAllHighlighted(Form->ComboBox5);
    QTest::keyClicks(Form->ComboBox5, QStringLiteral("2x"));

    EXPECT_EQ(Form->Edit1->Text(), QStringLiteral("mine"));
    EXPECT_EQ(Form->Edit3->Text(), QStringLiteral("too"));
}

TEST_F(WindowTest, BoxWithAnEmptyListTakesTypingButNeverSelects) {
    TemporaryWorkingFolder::Write("enhet.txt", "");
    Start();
    EXPECT_EQ(Form->ComboBox2->Items().Count(), 0);
    PickAll(0, -1, 0, 0, 0, 0);

    FocusWithAllHighlighted(Form->ComboBox2);
    QTest::keyClicks(Form->ComboBox2, QStringLiteral("k"));
    QTest::keyClick(Form->ComboBox2, Qt::Key_Down);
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
    const QString Memo = Form->Memo1->Text();
    const QString Answer = Form->Edit2->Text();
    ASSERT_EQ(Answer, QStringLiteral("2 kvinner ") + Deed() + Q(u" 2 år"));
    QTest::keyClicks(Form->Edit1, QStringLiteral("typed by the user"));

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
    QTest::keyClicks(Form->ComboBox3, QStringLiteral("0"));
    EXPECT_EQ(Form->ComboBox3->ItemIndex(), 3);
    EXPECT_EQ(Form->Memo1->Text(), Memo);
    EXPECT_EQ(Form->Edit2->Text(), Answer);
    ASSERT_EQ(Report.Failures.size(), 2U);
    EXPECT_EQ(Report.Failures[1].Class, "EZeroDivide");
}

TEST_F(WindowTest, LayoutOfTheTwelveControls) {
    Start();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Kvotarium"));
    EXPECT_EQ(Form->size(), QSize(681, 190));
    EXPECT_EQ(Form->font().pixelSize(), 11);
    if (QFileInfo::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"))) {
        EXPECT_EQ(QFontInfo(Form->font()).family(), QStringLiteral("Tahoma"));
    }
    const struct {
        const char* Name;
        QWidget* Control;
        QRect Place;
        bool Shown;
    } Controls[] = {
        {"ComboBox1", Form->ComboBox1, {8, 8, 62, 21}, true},
        {"Edit1", Form->Edit1, {8, 37, 434, 21}, true},
        {"Edit3", Form->Edit3, {516, 37, 157, 21}, true},
        {"ComboBox3", Form->ComboBox3, {448, 8, 62, 21}, true},
        {"ComboBox5", Form->ComboBox5, {448, 37, 62, 21}, true},
        {"Edit2", Form->Edit2, {8, 159, 601, 21}, true},
        {"ComboBox2", Form->ComboBox2, {76, 8, 81, 21}, true},
        {"ComboBox4", Form->ComboBox4, {516, 8, 157, 21}, true},
        {"ComboBox6", Form->ComboBox6, {163, 8, 279, 21}, true},
        {"Memo1", Form->Memo1, {8, 66, 665, 87}, true},
        {"Button1", Form->Button1, {296, 208, 75, 25}, false},
        {"Button2", Form->Button2, {615, 159, 58, 23}, true},
    };
    for (const auto& Row : Controls) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(Row.Control->parentWidget(), Form.get());
        EXPECT_EQ(Row.Control->geometry(), Row.Place);
        EXPECT_EQ(Row.Control->isVisible(), Row.Shown);
        EXPECT_EQ(Row.Control->isEnabled(), Row.Shown);
    }
    EXPECT_EQ(Form->Button1->text(), QStringLiteral("Button1"));
    EXPECT_EQ(Form->Button2->text(), QStringLiteral("Om"));
    // The boxes, fields and memo have the face colour of buttons, not the white of an input.
    const QColor Face = Form->palette().color(QPalette::Button);
    for (QWidget* Input :
         std::initializer_list<QWidget*>{Form->ComboBox1, Form->Edit1, Form->Memo1}) {
        EXPECT_EQ(Input->palette().color(QPalette::Base), Face);
    }
}

TEST_F(WindowTest, EveryReachableControlIsNamedForAssistiveTechnology) {
    Start();
    // The window has no labels: each control the user can reach says what it is, and a box's
    // text field says the same as the box.
    QSet<QString> Descriptions;
    for (QWidget* Control : Form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(Control->metaObject()->className());
        if (Control == Form->Button1) {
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
    EXPECT_EQ(Form->ComboBox3->accessibleName(), QStringLiteral("gitt tid"));
    EXPECT_EQ(Form->ComboBox5->accessibleName(), QStringLiteral("spurt tid"));
}

TEST_F(WindowTest, TabOrderFollowsTheFieldsAndNeverReachesButton1) {
    Start();
    const std::vector<QWidget*> Order = {Form->ComboBox1, Form->Edit1,     Form->Edit3,
                                         Form->ComboBox3, Form->ComboBox5, Form->Edit2,
                                         Form->ComboBox2, Form->ComboBox4, Form->ComboBox6,
                                         Form->Memo1,     Form->Button2,   Form->ComboBox1};
    ASSERT_EQ(QApplication::focusWidget(), Order[0]);
    for (std::size_t I = 1; I < Order.size(); ++I) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Order[I]) << "after Tab number " << I;
    }
}

TEST_F(WindowTest, ResizingAndMaximisingKeepEveryControlInPlace) {
    Start();
    std::vector<QRect> Before;
    const QList<QWidget*> Controls = Form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* Control : Controls) {
        Before.push_back(Control->geometry());
    }
    Form->resize(1000, 700);
    QApplication::processEvents();
    Form->showMaximized();
    QApplication::processEvents();
    Form->resize(300, 100);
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
    QTest::mouseClick(Form->Button2, Qt::LeftButton);
    EXPECT_EQ(Title, QStringLiteral("Om Kvotarium"));
    EXPECT_TRUE(Text.contains(QStringLiteral("Kvotarium " KVOTARIUM_VERSION)));
    EXPECT_TRUE(Modal);
    // Like every other box of the program: plain text, and Ctrl+C copies caption and text.
    EXPECT_EQ(Format, Qt::PlainText);
    EXPECT_EQ(Copied, MessageBoxClipboardText(Text, Title));
    EXPECT_TRUE(Report.Failures.empty());
}

TEST_F(WindowTest, OmGoesThroughThePlatformsMessageBox) {
    Start();
    QStringList Shown;
    const TMessageBoxFunction Previous = SetMessageBoxFunction(
        [&Shown](const QString& Text, const QString& Caption, unsigned Flags) {
            Shown << Caption << Text << QString::number(Flags, 16);
            return IDOK;
        });
    QTest::mouseClick(Form->Button2, Qt::LeftButton);
    SetMessageBoxFunction(Previous);
    ASSERT_EQ(Shown.size(), 3);
    EXPECT_EQ(Shown[0], QStringLiteral("Om Kvotarium"));
    EXPECT_TRUE(Shown[1].startsWith(QStringLiteral("Kvotarium " KVOTARIUM_VERSION "\n\n")));
    EXPECT_EQ(Shown[2], QString::number(MB_OK | MB_ICONASTERISK, 16));
}

} // namespace
