// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a screen of twice the usual density (run with QT_SCALE_FACTOR=2): the layout
// keeps its design in logical pixels, and every control's text still fits, now drawn with
// twice the pixels: "mengde" whole in the 62-pixel quantity boxes, the six lines of the worked
// solution all visible in the memo, the question and the answer whole in their fields.
#include "control_fixture.h"
#include "window/Unit1.h"
#include "window_fixture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>

namespace {

// The columns of Image that hold ink: pixels clearly darker than the field's background.
std::pair<int, int> InkColumns(const QImage& Image, const QColor& Background) {
    int Left = Image.width(), Right = -1;
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            if (Background.lightness() - Image.pixelColor(X, Y).lightness() > 96) {
                Left = std::min(Left, X);
                Right = std::max(Right, X);
            }
        }
    }
    return {Left, Right};
}

class ScaleTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm1>();
        Form->AfterConstruction();
        QtWidget(Form.get())->show();
        QApplication::setActiveWindow(QtWidget(Form.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(QtWidget(Form.get())));
        ASSERT_EQ(QtWidget(Form.get())->devicePixelRatioF(), 2.0)
            << "this test runs at QT_SCALE_FACTOR=2 (set by CTest)";
        // No text cursor in the way of the ink: the focus goes to the button.
        QtWidget(Form->Button2)->setFocus();
    }

    // The text of a one-line field is drawn whole: its ink (at two device pixels a logical
    // one) is as wide as the same text drawn on its own, and lies inside the field's text
    // area. A field too narrow for its text scrolls it or cuts it at its edge, and the ink
    // comes out narrower, or touches that edge.
    static void ExpectTextWhole(QLineEdit* Field, const std::string& Name) {
        SCOPED_TRACE(Name + ": \"" + Field->text().toStdString() + "\"");
        const QColor Background = Field->palette().color(QPalette::Active, QPalette::Base);
        const QImage Shot = Field->grab().toImage();
        ASSERT_EQ(Shot.width(), 2 * Field->width());
        const auto [InkLeft, InkRight] = InkColumns(Shot, Background);
        ASSERT_GE(InkRight, 0) << "no text drawn";

        const QFontMetricsF Metrics(Field->font());
        QImage Alone(2 * static_cast<int>(Metrics.horizontalAdvance(Field->text()) + 20),
                     2 * static_cast<int>(Metrics.height() + 4), QImage::Format_RGB32);
        Alone.setDevicePixelRatio(2.0);
        Alone.fill(Background);
        {
            QPainter Painter(&Alone);
            Painter.setFont(Field->font());
            Painter.setPen(Field->palette().color(QPalette::Active, QPalette::Text));
            Painter.drawText(QPointF(10, 2 + Metrics.ascent()), Field->text());
        }
        const auto [AloneLeft, AloneRight] = InkColumns(Alone, Background);
        EXPECT_NEAR(InkRight - InkLeft, AloneRight - AloneLeft, 1);

        const QRect TextArea = Field->contentsRect().marginsRemoved(Field->textMargins());
        EXPECT_GT(InkLeft, 2 * TextArea.left());
        EXPECT_LT(InkRight, 2 * (TextArea.right() + 1) - 1);
    }

    TemporaryWorkingFolder Folder;
    RecordingReport Report;
    std::unique_ptr<TForm1> Form;
};

} // namespace

TEST_F(ScaleTest, DesignSizesStayInLogicalPixelsAndDoubleOnScreen) {
    EXPECT_EQ(QtWidget(Form.get())->size(), QSize(Design::ClientWidth, Design::ClientHeight));
    for (const Design::TControl& Designed : Design::Controls) {
        const Design::TPlace& Place = Designed.Place;
        EXPECT_EQ(QtWidget(FieldNamed(*Form, Designed.Name))->geometry(),
                  QRect(Place.Left, Place.Top, Place.Width, Place.Height))
            << Designed.Name;
    }
    EXPECT_EQ(QtWidget(Form.get())->grab().toImage().size(), QSize(1362, 380));
}

TEST_F(ScaleTest, InitialTextsFitTheirBoxes) {
    const std::pair<TComboBox*, const char*> Boxes[] = {
        {Form->ComboBox1, "ComboBox1"}, {Form->ComboBox2, "ComboBox2"},
        {Form->ComboBox3, "ComboBox3"}, {Form->ComboBox4, "ComboBox4"},
        {Form->ComboBox5, "ComboBox5"}, {Form->ComboBox6, "ComboBox6"}};
    for (const auto& [Box, Name] : Boxes) {
        ExpectTextWhole(QtWidget(Box)->lineEdit(), Name);
    }
    EXPECT_EQ(Form->ComboBox1->Text(), QStringLiteral("mengde"));
    EXPECT_EQ(QtWidget(Form->ComboBox1)->width(), 62);
}

TEST_F(ScaleTest, WorkedSolutionShowsAllSixLinesAndTheFieldsTheirWholeText) {
    for (TComboBox* Box : {Form->ComboBox6, Form->ComboBox5, Form->ComboBox4, Form->ComboBox3,
                           Form->ComboBox2, Form->ComboBox1}) {
        PickWithMouse(Box, 0);
    }
    ASSERT_TRUE(Report.Failures.empty());

    QPlainTextEdit* Memo = QtWidget(Form->Memo1);
    // Six lines, each ended by CR LF: the document has an empty seventh block after them.
    const QStringList Lines = Memo->toPlainText().split(u'\n');
    ASSERT_EQ(Lines.size(), 7) << Memo->toPlainText().toStdString();
    ASSERT_EQ(Lines[6], QString());
    QTextBlock Block = Memo->document()->firstBlock();
    for (int Line = 0; Line < 6; ++Line, Block = Block.next()) {
        SCOPED_TRACE("memo line " + std::to_string(Line + 1) + ": " + Lines[Line].toStdString());
        ASSERT_TRUE(Block.isValid());
        // Not wrapped, and wholly inside the memo's viewport, from its first character to its
        // last.
        EXPECT_EQ(Block.layout()->lineCount(), 1);
        for (const int Position : {Block.position(), Block.position() + Block.length() - 1}) {
            QTextCursor Cursor(Memo->document());
            Cursor.setPosition(Position);
            const QRect Shown = Memo->cursorRect(Cursor);
            EXPECT_GE(Shown.top(), 0);
            EXPECT_LE(Shown.bottom(), Memo->viewport()->height() - 1);
            EXPECT_LE(Shown.right(), Memo->viewport()->width() - 1);
        }
        EXPECT_LE(QFontMetricsF(Memo->font()).horizontalAdvance(Lines[Line]),
                  Memo->viewport()->width());
    }

    ExpectTextWhole(QtWidget(Form->Edit1), "Edit1");
    ExpectTextWhole(QtWidget(Form->Edit2), "Edit2");
    ExpectTextWhole(QtWidget(Form->Edit3), "Edit3");
    QPushButton* Om = QtWidget(Form->Button2);
    const qreal OmAdvance = QFontMetricsF(Om->font()).horizontalAdvance(Om->text());
    EXPECT_LE(OmAdvance, Om->width() - 8);
}
