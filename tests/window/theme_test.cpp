// SPDX-License-Identifier: GPL-3.0-or-later
// The window under a desktop that switches between light and dark while it runs: the fields
// that take the button face colour follow the new palette at once, and their text stays
// readable on it.
#include "control_fixture.h"
#include "window/Unit1.h"
#include "window_fixture.h"

#include <QImage>
#include <QProxyStyle>
#include <QStyleFactory>
#include <cmath>
#include <memory>

namespace {

// WCAG 2 relative luminance and contrast ratio (1:1 to 21:1).
double Luminance(const QColor& Colour) {
    const auto Linear = [](double C) {
        return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * Linear(Colour.redF()) + 0.7152 * Linear(Colour.greenF()) +
           0.0722 * Linear(Colour.blueF());
}

double Contrast(const QColor& A, const QColor& B) {
    const double La = Luminance(A), Lb = Luminance(B);
    return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

// Palettes as desktops ship them: input fields lighter (light) or darker (dark) than the button
// face, which is what the window replaces.
QPalette Palette(const char* Window, const char* Button, const char* Base, const char* Text) {
    QPalette P;
    for (const auto Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        P.setColor(Group, QPalette::Window, QColor(QLatin1String(Window)));
        P.setColor(Group, QPalette::Button, QColor(QLatin1String(Button)));
        P.setColor(Group, QPalette::Base, QColor(QLatin1String(Base)));
        P.setColor(Group, QPalette::AlternateBase, QColor(QLatin1String(Base)));
        for (const auto Role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            P.setColor(Group, Role, QColor(QLatin1String(Text)));
        }
    }
    return P;
}

const QPalette Light = Palette("#efefef", "#e6e6e6", "#ffffff", "#1a1a1a");
const QPalette Dark = Palette("#2b2b2b", "#3c3f41", "#1e1e1e", "#eeeeee");

// A style that brings its own palette, as a desktop's style does.
class DarkStyle : public QProxyStyle {
public:
    DarkStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QPalette standardPalette() const override { return Dark; }
};

class ThemeTest : public testing::Test {
protected:
    void SetUp() override {
        FSavedPalette = QApplication::palette();
        QApplication::setPalette(Light);
        Form = std::make_unique<TForm1>();
        Form->AfterConstruction();
        QtWidget(Form.get())->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidget(Form.get())));
    }
    void TearDown() override {
        Form.reset();
        QApplication::setPalette(FSavedPalette);
    }

    // The fields that take the button face colour, and the widget each paints its text in.
    std::vector<std::pair<QWidget*, QWidget*>> Fields() const {
        std::vector<std::pair<QWidget*, QWidget*>> Result;
        for (TComboBox* Box : {Form->ComboBox1, Form->ComboBox2, Form->ComboBox3, Form->ComboBox4,
                               Form->ComboBox5, Form->ComboBox6}) {
            Result.emplace_back(QtWidget(Box), QtWidget(Box)->lineEdit());
        }
        for (TEdit* Edit : {Form->Edit1, Form->Edit2, Form->Edit3}) {
            Result.emplace_back(QtWidget(Edit), QtWidget(Edit));
        }
        Result.emplace_back(QtWidget(Form->Memo1), QtWidget(Form->Memo1)->viewport());
        return Result;
    }

    // Every field shows the palette's button face behind readable text; on screen too, for the
    // empty edits (no text in the way of the sampled pixel).
    void ExpectFieldsFollow(const QPalette& Expected, const char* Name) {
        SCOPED_TRACE(Name);
        QCoreApplication::processEvents();
        const QColor Face = Expected.color(QPalette::Active, QPalette::Button);
        for (const auto& [Field, TextArea] : Fields()) {
            SCOPED_TRACE(Field->objectName().isEmpty() ? Field->accessibleName().toStdString()
                                                       : Field->objectName().toStdString());
            for (const auto Group : {QPalette::Active, QPalette::Inactive}) {
                const QPalette& P = TextArea->palette();
                EXPECT_EQ(P.color(Group, QPalette::Base).name().toStdString(),
                          Expected.color(Group, QPalette::Button).name().toStdString());
                EXPECT_GE(Contrast(P.color(Group, QPalette::Text), P.color(Group, QPalette::Base)),
                          4.5);
            }
        }
        // On screen: a pixel of each field where no text is drawn (the edits are empty; a box's
        // text is centred in its height; the memo holds one short line).
        for (const auto& [Field, TextArea] : Fields()) {
            const QImage Shot = TextArea->grab().toImage();
            const QPoint Free = qobject_cast<QLineEdit*>(TextArea) != nullptr &&
                                        !static_cast<QLineEdit*>(TextArea)->text().isEmpty()
                                    ? QPoint(Shot.width() - 2, 0)
                                    : QPoint(Shot.width() - 6, Shot.height() - 6);
            EXPECT_EQ(Shot.pixelColor(Free).name().toStdString(), Face.name().toStdString())
                << Field->accessibleName().toStdString();
        }
    }

    TemporaryWorkingFolder Folder;
    std::unique_ptr<TForm1> Form;

private:
    QPalette FSavedPalette;
};

} // namespace

TEST_F(ThemeTest, FieldsFollowTheApplicationPaletteFromLightToDarkAndBack) {
    ExpectFieldsFollow(Light, "light at creation");
    QApplication::setPalette(Dark);
    ExpectFieldsFollow(Dark, "switched to dark");
    QApplication::setPalette(Light);
    ExpectFieldsFollow(Light, "switched back to light");
}

TEST_F(ThemeTest, FieldsFollowAStyleThatBringsItsOwnPalette) {
    // A desktop's theme brings the style and its palette together; the window has set a palette
    // of its own before (SetUp), so Qt leaves the palette to the caller.
    QApplication::setStyle(new DarkStyle());
    QApplication::setPalette(QApplication::style()->standardPalette());
    ExpectFieldsFollow(Dark, "dark style");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(Light);
    ExpectFieldsFollow(Light, "back to a light style");
}

// Some platform themes (qt6ct) set the new palette on every widget one by one, which gives the
// widgets inside the fields (a box's text field, the memo's viewport) a Base of their own.
TEST_F(ThemeTest, FieldsFollowAThemeThatSetsThePaletteOnEveryWidget) {
    QApplication::setPalette(Dark);
    const QWidgetList All = QApplication::allWidgets();
    for (QWidget* Widget : All) {
        Widget->setPalette(Dark);
    }
    ExpectFieldsFollow(Dark, "dark on every widget");
}

TEST_F(ThemeTest, FieldsFollowAPaletteSetOnTheWindow) {
    // A palette change on the window itself, not the application's: the fields inherit it.
    QPalette WindowPalette = QtWidget(Form.get())->palette();
    WindowPalette.setColor(QPalette::Button, QColor(0x80, 0x20, 0x20));
    WindowPalette.setColor(QPalette::Text, Qt::white);
    QtWidget(Form.get())->setPalette(WindowPalette);
    QCoreApplication::processEvents();
    EXPECT_EQ(QtWidget(Form->Edit1)->palette().color(QPalette::Base).name().toStdString(),
              "#802020");
    EXPECT_EQ(
        QtWidget(Form->ComboBox1)->lineEdit()->palette().color(QPalette::Base).name().toStdString(),
        "#802020");
}
