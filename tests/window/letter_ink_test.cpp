// SPDX-License-Identifier: GPL-3.0-or-later
// The tallest and deepest letters of the design font drawn whole in every field that shows a
// list's text, at the density CTest runs it at (window_letter_ink_tests at one device pixel a
// logical one, window_letter_ink_tests_2x at two).
//
// Tahoma's line metrics do not bound its letters: È reaches 2090 units above the baseline, more
// than even its hhea ascender (2049), Å 1980, against a typographic ascender of 1566. A field
// that sized its line from those metrics and clipped to it would cut the ring off Å or the
// accent off È, so each field's ink is compared with the same text drawn on its own.
#include "control_fixture.h"
#include "tahoma_letters.h"
#include "window/Unit1.h"
#include "window_fixture.h"

#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextLayout>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The first and last rows that hold ink, -1 for none.
struct TInk {
    int Top = -1;
    int Bottom = -1;
    int Height() const { return Top < 0 ? 0 : Bottom - Top + 1; }
};

int Contrast(const QColor& Background, const QColor& Text) {
    return std::abs(Text.lightness() - Background.lightness());
}

// The rows of Area (in Image's device pixels) with a pixel whose lightness differs from
// Reference's pixel at the same place by more than a quarter of Contrast, the text's: the faint
// rows of antialiasing at a letter's top and bottom count, a lighter shade of a background does
// not.
TInk InkRows(const QImage& Image, const QRect& Area, const std::function<int(int, int)>& Reference,
             int Contrast) {
    TInk Ink;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
        for (int X = Area.left(); X <= Area.right(); ++X) {
            if (4 * std::abs(Image.pixelColor(X, Y).lightness() - Reference(X, Y)) > Contrast) {
                Ink.Top = Ink.Top < 0 ? Y : Ink.Top;
                Ink.Bottom = Y;
                break;
            }
        }
    }
    return Ink;
}

// The rows of Area that differ from a plain Background: where the text is all there is to see.
TInk InkRows(const QImage& Image, const QRect& Area, const QColor& Background, const QColor& Text) {
    const int Lightness = Background.lightness();
    return InkRows(
        Image, Area, [Lightness](int, int) { return Lightness; }, Contrast(Background, Text));
}

// The rows of Area (in Widget's logical pixels) that Widget's text inks, and nothing else:
// Widget grabbed as it is and again with its text's colour (Role) made transparent, so that a
// frame, its shading and whatever else the widget draws is the same in both grabs and drops
// out. At two device pixels a logical one the line edits' frames and shading reach into the
// area their text may be drawn in, on every row of it, and a measure of all ink there saw no
// cut.
TInk TextInkRows(QWidget* Widget, QPalette::ColorRole Role, const QRect& Area, qreal Ratio,
                 int Contrast) {
    const QImage Shown = Widget->grab().toImage();
    const QPalette Saved = Widget->palette();
    QPalette Blank = Saved;
    for (const auto Group : {QPalette::Active, QPalette::Inactive}) {
        Blank.setColor(Group, Role, Qt::transparent);
    }
    Widget->setPalette(Blank);
    const QImage Without = Widget->grab().toImage();
    Widget->setPalette(Saved);
    return InkRows(
        Shown, QRect(Area.topLeft() * Ratio, Area.size() * Ratio).intersected(Shown.rect()),
        [&Without](int X, int Y) { return Without.pixelColor(X, Y).lightness(); }, Contrast);
}

// Line layouts drawn with no field around them: each at its place relative to the others, on an
// image tall enough for any letter of the font, in the field's colours and device pixels.
TInk InkAlone(const std::vector<QTextLayout*>& Layouts, const QPointF& Offset, qreal Ratio,
              const QColor& Background, const QColor& Text) {
    QRectF Bounds;
    for (const QTextLayout* Layout : Layouts) {
        Bounds |= Layout->boundingRect().translated(Layout->position());
    }
    const int Margin = 40;
    QImage Alone(static_cast<int>(Ratio * (Bounds.width() + 2 * Margin)),
                 static_cast<int>(Ratio * (Bounds.height() + 2 * Margin)), QImage::Format_RGB32);
    Alone.setDevicePixelRatio(Ratio);
    Alone.fill(Background);
    {
        QPainter Painter(&Alone);
        Painter.setPen(Text);
        for (QTextLayout* Layout : Layouts) {
            Layout->draw(&Painter, QPointF(Margin, Margin) - Bounds.topLeft() + Offset);
        }
    }
    return InkRows(Alone, Alone.rect(), Background, Text);
}

// One line of Text in Font, drawn on its own.
TInk InkAlone(const QString& Text, const QFont& Font, qreal Ratio, const QColor& Background,
              const QColor& Colour) {
    QTextLayout Layout(Text, Font);
    Layout.beginLayout();
    Layout.createLine();
    Layout.endLayout();
    return InkAlone({&Layout}, {}, Ratio, Background, Colour);
}

// A label's text drawn as the label draws a plain text, with nothing around it: in the label's
// width, alignment and wrapping. The offscreen screen at two device pixels a logical one is
// half as wide, and the message box wraps its text onto two lines there: against one line drawn
// alone, half as tall, a cut of either line went unseen.
TInk InkAlone(const QLabel& Label, qreal Ratio, const QColor& Background, const QColor& Text) {
    const int Flags = static_cast<int>(Label.alignment() & Qt::AlignHorizontal_Mask) |
                      Qt::AlignTop | (Label.wordWrap() ? Qt::TextWordWrap : 0);
    const int Width = Label.contentsRect().width();
    const QRect Lines =
        Label.fontMetrics().boundingRect(QRect(0, 0, Width, 10000), Flags, Label.text());
    const int Margin = 40;
    QImage Alone(static_cast<int>(Ratio * (Width + 2 * Margin)),
                 static_cast<int>(Ratio * (Lines.height() + 2 * Margin)), QImage::Format_RGB32);
    Alone.setDevicePixelRatio(Ratio);
    Alone.fill(Background);
    {
        QPainter Painter(&Alone);
        Painter.setPen(Text);
        Painter.setFont(Label.font());
        Painter.drawText(QRect(Margin, Margin, Width, Lines.height()), Flags, Label.text());
    }
    return InkRows(Alone, Alone.rect(), Background, Text);
}

// One row: the field's pixels fall on whole device pixels while the reference's baseline may
// fall between two, which moves a faint row of antialiasing at the top or the bottom across the
// quarter-contrast line; a letter cut by its field loses more (the ring of Å is two device
// pixels tall at 11 pixels and one device pixel a logical one). The open list's row, a Windows
// row, cuts a quarter pixel off the accent of È and the tail of ý as Windows does, which this
// takes too.
constexpr int Tolerance = 1;

// A list row of Tahoma 8 pt at 96 dpi as Windows draws it: 13 pixels high (GDI's tmHeight: the
// font's usWinAscent 2049 and usWinDescent 423 of 2048 units at 11 pixels, each rounded, 11 and
// 2), its text's baseline 11 pixels below the row's top.
constexpr int WindowsListRowHeight = 13;
constexpr int WindowsListRowBaseline = 11;

// The window on lists of one letter each, but the quantities': three numbers and the letter.
// The numbers make the worked solution that Edit2 and Memo1 show; the letter picked in a
// quantity box is a failure whose message shows it.
class LetterWindow : public testing::Test {
protected:
    void Open(const char16_t* Shown) {
        Letter = Shown;
        const QByteArray Utf8 = QString::fromUtf16(Shown).toUtf8();
        const QByteArray Bom = "\xEF\xBB\xBF";
        TemporaryWorkingFolder::Write("mengde.txt", (Bom + "2\r\n3\r\n4\r\n" + Utf8).toStdString());
        for (const char* Name : {"enhet.txt", "tidsenhet.txt", "gjerning.txt"}) {
            TemporaryWorkingFolder::Write(Name, (Bom + Utf8).toStdString());
        }
        Form = std::make_unique<TForm1>();
        Form->AfterConstruction();
        QtWidget(Form.get())->show();
        QApplication::setActiveWindow(QtWidget(Form.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(QtWidget(Form.get())));
        Ratio = QtWidget(Form.get())->devicePixelRatioF();
    }

    TemporaryWorkingFolder Folder;
    RecordingReport Report;
    std::unique_ptr<TForm1> Form;
    const char16_t* Letter = u"";
    qreal Ratio = 1;
};

class LetterInkTest : public LetterWindow, public testing::WithParamInterface<const char16_t*> {
protected:
    void SetUp() override { Open(GetParam()); }

    // A one-line field's text, within the part of it that the text may be drawn in (inside the
    // frame), with neither the caret (the focus is on the button) nor the highlight of a pick in
    // the way of the letter's own colours.
    void MeasureLine(QLineEdit* Field, const std::string& Name) {
        QtWidget(Form->Button2)->setFocus();
        Field->deselect();
        QApplication::processEvents();
        QStyleOptionFrame Option;
        Option.initFrom(Field);
        Option.rect = Field->rect();
        Option.lineWidth =
            Field->hasFrame()
                ? Field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &Option, Field)
                : 0;
        const QRect TextArea =
            Field->style()->subElementRect(QStyle::SE_LineEditContents, &Option, Field);
        const QColor Background = Field->palette().color(QPalette::Active, QPalette::Base);
        const QColor Text = Field->palette().color(QPalette::Active, QPalette::Text);
        Expect(Name,
               TextInkRows(Field, QPalette::Text, TextArea, Ratio, Contrast(Background, Text)),
               InkAlone(Field->text(), Field->font(), Ratio, Background, Text));
    }

    // The memo's lines: its whole viewport against its own line layouts, as they are placed,
    // drawn with nothing around them.
    void MeasureMemo() {
        QPlainTextEdit* Memo = QtWidget(Form->Memo1);
        QWidget* Viewport = Memo->viewport();
        const QColor Background = Viewport->palette().color(QPalette::Active, QPalette::Base);
        const QColor Text = Viewport->palette().color(QPalette::Active, QPalette::Text);
        // The document lays each block's lines out within the block, and the blocks one below
        // the other: each layout is moved down by the blocks above it while it is drawn alone.
        std::vector<QTextLayout*> Layouts;
        std::vector<QPointF> Saved;
        qreal Top = 0;
        for (QTextBlock Block = Memo->document()->firstBlock(); Block.isValid();
             Block = Block.next()) {
            if (!Block.text().isEmpty()) {
                Layouts.push_back(Block.layout());
                Saved.push_back(Block.layout()->position());
                Block.layout()->setPosition(Saved.back() + QPointF(0, Top));
            }
            Top += Memo->document()->documentLayout()->blockBoundingRect(Block).height();
        }
        const TInk Alone = InkAlone(Layouts, {}, Ratio, Background, Text);
        for (std::size_t I = 0; I < Layouts.size(); ++I) {
            Layouts[I]->setPosition(Saved[I]);
        }
        const QImage Shot = Viewport->grab().toImage();
        Expect("Memo1", InkRows(Shot, Shot.rect(), Background, Text), Alone);
    }

    // The open list's row of the letter, in the colours it is drawn in (the row is current, and
    // highlighted).
    void MeasureListRow(TComboBox* Component, int Row, const std::string& Name) {
        QComboBox* Box = QtWidget(Component);
        Box->showPopup();
        QAbstractItemView* View = Box->view();
        ASSERT_TRUE(View->isVisible());
        const QModelIndex Index = View->model()->index(Row, 0);
        View->setCurrentIndex(Index);
        QApplication::processEvents();
        const QRect Place = View->visualRect(Index);
        const QImage Shot = View->viewport()->grab().toImage();
        const QColor Background =
            Shot.pixelColor(Shot.width() - 2, qRound(Ratio * Place.center().y()));
        const QColor Text = View->palette().color(QPalette::Active, QPalette::HighlightedText);
        // The row and as far as the rows on either side of it: a letter drawn beyond its row but
        // not cut shows there.
        const QRect Around = Place.adjusted(0, -Place.height(), 0, Place.height())
                                 .intersected(View->viewport()->rect());
        const QRect Area(Around.topLeft() * Ratio, Around.size() * Ratio);
        const TInk Shown = InkRows(Shot, Area, Background, Text);
        Box->hidePopup();
        Expect(Name, Shown,
               InkAlone(Index.data().toString(), View->font(), Ratio, Background, Text));
    }

    // The message box that shows the failure's text, made as the backend makes it.
    void MeasureMessageBox(const std::u16string& Message) {
        auto Box = CreateSystemMessageBox(QString::fromStdU16String(Message),
                                          QStringLiteral("kvotarium"), 0x10, nullptr);
        Box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Box.get()));
        auto* Label = Box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(Label, nullptr);
        const QColor Background = Label->palette().color(QPalette::Active, QPalette::Window);
        const QColor Text = Label->palette().color(QPalette::Active, QPalette::WindowText);
        Expect("message box",
               TextInkRows(Label, QPalette::WindowText, Label->rect(), Ratio,
                           Contrast(Background, Text)),
               InkAlone(*Label, Ratio, Background, Text));
    }

    void Expect(const std::string& Field, const TInk& Shown, const TInk& Alone) {
        std::printf("ink U+%04X %-12s x%.0f: shown rows %d-%d (%d), alone %d\n",
                    static_cast<unsigned>(Letter[0]), Field.c_str(), Ratio, Shown.Top, Shown.Bottom,
                    Shown.Height(), Alone.Height());
        EXPECT_GT(Alone.Height(), 0) << Field << ": the reference drew nothing";
        EXPECT_GE(Shown.Height(), Alone.Height() - Tolerance)
            << Field << ": the letter's ink is " << Shown.Height() << " device pixels tall (rows "
            << Shown.Top << " to " << Shown.Bottom << "), drawn on its own " << Alone.Height();
    }
};

TEST_P(LetterInkTest, DrawnWholeInEveryFieldThatShowsAList) {
    // The worked solution: every sentence field shows the letter.
    for (TComboBox* Box : {Form->ComboBox6, Form->ComboBox5, Form->ComboBox4, Form->ComboBox3,
                           Form->ComboBox2, Form->ComboBox1}) {
        PickWithMouse(Box, 0);
    }
    ASSERT_TRUE(Report.Failures.empty());
    const QString Shown = QString::fromUtf16(Letter);
    ASSERT_TRUE(QtWidget(Form->Edit2)->text().contains(Shown));
    MeasureLine(QtWidget(Form->ComboBox2)->lineEdit(), "ComboBox2");
    MeasureLine(QtWidget(Form->ComboBox4)->lineEdit(), "ComboBox4");
    MeasureLine(QtWidget(Form->ComboBox6)->lineEdit(), "ComboBox6");
    MeasureLine(QtWidget(Form->Edit1), "Edit1");
    MeasureLine(QtWidget(Form->Edit3), "Edit3");
    MeasureLine(QtWidget(Form->Edit2), "Edit2");
    MeasureMemo();
    MeasureListRow(Form->ComboBox2, 0, "list row");

    // The letter in the quantity boxes: each pick fails, and the last failure's message is shown.
    const std::pair<TComboBox*, const char*> Quantities[] = {{Form->ComboBox1, "ComboBox1"},
                                                             {Form->ComboBox3, "ComboBox3"},
                                                             {Form->ComboBox5, "ComboBox5"}};
    for (const auto& [Box, Name] : Quantities) {
        PickWithMouse(Box, 3);
        ASSERT_EQ(QtWidget(Box)->lineEdit()->text(), Shown);
        MeasureLine(QtWidget(Box)->lineEdit(), Name);
    }
    ASSERT_FALSE(Report.Failures.empty());
    ASSERT_TRUE(QString::fromStdU16String(Report.Failures.back().Message).contains(Shown));
    MeasureMessageBox(Report.Failures.back().Message);
}

// The open list's rows where Windows puts them, and their text's baseline: H, flat on the
// baseline, inks down to the row of pixels just above it.
using ListRowTest = LetterWindow;

TEST_F(ListRowTest, RowsAndBaselineAsWindowsDrawsThem) {
    Open(u"H");
    QComboBox* Box = QtWidget(Form->ComboBox1);
    Box->showPopup();
    QAbstractItemView* View = Box->view();
    ASSERT_TRUE(View->isVisible());
    ASSERT_EQ(View->model()->rowCount(), 4);
    for (int Row = 0; Row < 4; ++Row) {
        const QRect Place = View->visualRect(View->model()->index(Row, 0));
        EXPECT_EQ(Place.top(), Row * WindowsListRowHeight) << "row " << Row;
        EXPECT_EQ(Place.height(), WindowsListRowHeight) << "row " << Row;
    }
    // The row of H, not the current one, in the list's own colours.
    const QRect Place = View->visualRect(View->model()->index(3, 0));
    const QImage Shot = View->viewport()->grab().toImage();
    const QColor Background = View->palette().color(QPalette::Active, QPalette::Base);
    const QColor Text = View->palette().color(QPalette::Active, QPalette::Text);
    const TInk Ink =
        InkRows(Shot, QRect(Place.topLeft() * Ratio, Place.size() * Ratio), Background, Text);
    Box->hidePopup();
    std::printf("list row x%.0f: rows %d-%d of %d device pixels, H inked in %d-%d\n", Ratio,
                qRound(Place.top() * Ratio), qRound((Place.bottom() + 1) * Ratio) - 1,
                qRound(Place.height() * Ratio), Ink.Top, Ink.Bottom);
    EXPECT_EQ(Ink.Bottom, qRound((Place.top() + WindowsListRowBaseline) * Ratio) - 1)
        << "H ends on device row " << Ink.Bottom << ", its row starts at " << Place.top() * Ratio;
}

INSTANTIATE_TEST_SUITE_P(TahomasLetters, LetterInkTest, testing::ValuesIn(TahomasLetters),
                         LetterCaseName);

} // namespace
