// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on Qt, for what is Qt's own: the widgets' font, colours and accessible names,
// the layout kept through resizing, the real message box. What the user does in the window is
// in window_scenarios.cpp, run on every backend.

#include "control_fixture.h"
#include "window_scenario.h"

#include <QClipboard>
#include <QFileInfo>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QSet>
#include <QTimer>

namespace {

using WindowTest = WindowScenario;

TEST_F(WindowTest, LayoutOfTheTwelveControls) {
    Start();
    QWidget* Window = QtWidget(Form.get());
    ExpectTheDesignedWindow(Driver, *Form);
    EXPECT_EQ(Window->font().pixelSize(), Design::FontPixels);
    // Wine's own Tahoma (fonts-wine) is the program's font on Linux too; without it another sans
    // would stand in, and the window would not look as designed.
    const QString Tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
    ASSERT_TRUE(QFileInfo::exists(Tahoma))
        << Tahoma.toStdString() << " is missing: install the package fonts-wine";
    EXPECT_EQ(QFontInfo(Window->font()).family(), QString::fromStdU16String(Design::FontFace));
    // Every control on the window itself; all but Button1 shown and enabled.
    for (const Design::TControl& Designed : Design::Controls) {
        SCOPED_TRACE(Designed.Name);
        QWidget* Control = QtWidget(FieldNamed(*Form, Designed.Name));
        const bool Shown = Designed.AccessibleName != nullptr;
        // Named after its field, and the widget after its component.
        EXPECT_EQ(FieldNamed(*Form, Designed.Name)->Name(), Designed.Name);
        EXPECT_EQ(Control->objectName().toStdString(), Designed.Name);
        EXPECT_EQ(Control->parentWidget(), Window);
        EXPECT_EQ(Control->isVisible(), Shown);
        EXPECT_EQ(Control->isEnabled(), Shown);
    }
    // The places keep the shape of the sentence: the question line ends under the deed's right
    // edge, the asked time sits under the given time and the echo under the time unit, the memo
    // and the Om button end at the right margin, and Button1 lies below the client area.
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
    for (const Design::TControl& Designed : Design::Controls) {
        SCOPED_TRACE(Designed.Name);
        QWidget* Control = QtWidget(FieldNamed(*Form, Designed.Name));
        if (Designed.AccessibleName == nullptr) {
            EXPECT_TRUE(Control->accessibleName().isEmpty());
            continue;
        }
        EXPECT_EQ(Control->accessibleName(), Q(Designed.AccessibleName));
        EXPECT_EQ(Control->accessibleDescription(), Q(Designed.Description));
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

// An input method's commit of several characters (handwriting, a word from the suggestions) is
// typed one character at a time, as in the browser: the text is the browser's for the same
// input (tests/web/text_input.mjs). "enn" begins no entry; Home; m: "menn" is the whole entry,
// caret after it; x begins no entry: "mennx". Taken whole, "mxenn" would begin no entry.
TEST_F(WindowTest, AWordCommittedAtOnceIsTypedCharacterByCharacter) {
    TemporaryWorkingFolder::Write("enhet.txt", "kvinner\r\nmenn\r\n");
    Start();
    TComboBox* Box = Form->ComboBox2;
    Driver.TabInto(Box);
    Driver.Press(TKey::Backspace);
    Driver.Type(Box, u"enn");
    QTest::keyClick(QtWidget(Box), Qt::Key_Home);
    QInputMethodEvent Commit;
    Commit.setCommitString(QStringLiteral("mx"));
    QApplication::sendEvent(QtWidget(Box), &Commit);
    Driver.Settle();
    EXPECT_EQ(Driver.TextOf(Box), u"mennx");
    EXPECT_EQ(Driver.HighlightOf(Box), std::make_pair(5, 5));
    EXPECT_EQ(Box->ItemIndex(), -1);
    EXPECT_EQ(Driver.TextOf(Form->Edit1), u", hvor mange mennx gjerning");

    // Dictation of "kvi" into the emptied box: k completes "kvinner", v and i type on in it.
    Driver.TabInto(Box);
    Driver.Press(TKey::Backspace);
    Commit.setCommitString(QStringLiteral("kvi"));
    QApplication::sendEvent(QtWidget(Box), &Commit);
    Driver.Settle();
    EXPECT_EQ(Driver.TextOf(Box), u"kvinner");
    EXPECT_EQ(Driver.HighlightOf(Box), std::make_pair(3, 7));
    EXPECT_EQ(Box->ItemIndex(), 0);
    EXPECT_TRUE(Failures.empty());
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
    SetMessageBoxFunction({});
    QTest::mouseClick(QtWidget(Form->Button2), Qt::LeftButton);
    const QString About = QStringLiteral("Kvotarium " KVOTARIUM_VERSION "\n\n") +
                          Q(u"Setter opp og løser reguladetri-oppgaver på norsk, med utregningen "
                            u"steg for steg.");
    EXPECT_EQ(Title, QStringLiteral("Om Kvotarium"));
    EXPECT_EQ(Text, About);
    EXPECT_TRUE(Modal);
    // Like every other box of the program: plain text, and Ctrl+C copies caption and text.
    EXPECT_EQ(Format, Qt::PlainText);
    EXPECT_EQ(Copied, QStringLiteral("---------------------------\n"
                                     "Om Kvotarium\n"
                                     "---------------------------\n") +
                          About +
                          QStringLiteral("\n---------------------------\n"
                                         "OK\n"
                                         "---------------------------\n"));
    EXPECT_TRUE(Failures.empty());
}

} // namespace
