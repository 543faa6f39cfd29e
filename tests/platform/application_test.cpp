// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: its default title and the creation of forms.
#include "platform/qt/qt_access.h"
#include "platform/shell/application.h"
#include "platform/shell/message_box.h"
#include "platform/shell/title.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

TEST(Title, ComesFromTheRunningExecutable) {
    // This test program is named shell_application_test: no full stop, already lower case.
    const QString Path = ToQString(RunningExecutablePath());
    EXPECT_TRUE(Path.endsWith(QStringLiteral("/shell_application_test"))) << Path.toStdString();
    EXPECT_EQ(ToQString(Application.Title), QStringLiteral("shell_application_test"));
}

namespace {

// A form whose creation handler is set per test.
class TTestForm : public TForm {
public:
    static inline std::function<void(TTestForm&)> Create;
    TTestForm() {
        OnCreate = [this](TObject*) {
            if (Create) {
                Create(*this);
            }
        };
    }
    int Steps = 0;
};

class TUnbuildableForm : public TTestForm {
public:
    TUnbuildableForm() { throw EOutOfResources(u"Unable to insert a line"); }
};

TTestForm* Form1 = nullptr;
TTestForm* Form2 = nullptr;
TUnbuildableForm* Form3 = nullptr;

} // namespace

TEST(CreateForm, AFailingCreationHandlerIsReportedAtOnceAndTheFormKeepsWhatItDid) {
    std::vector<QString> Shown;
    bool FormVisibleWhileShown = true;
    const auto Previous = SetMessageBoxFunction(
        [&](const std::u16string& Text, const std::u16string& Caption, unsigned Flags) {
            Shown.push_back(ToQString(Text) + u'|' + ToQString(Caption) + u'|' +
                            QString::number(Flags, 16));
            FormVisibleWhileShown = Form1 != nullptr && QtWidget(Form1)->isVisible();
            return MessageBoxButton::Ok;
        });
    TTestForm::Create = [](TTestForm& Form) {
        Form.Steps = 1;
        throw EInOutError(u"File access denied", 5);
    };

    Application.CreateForm(Form1);

    ASSERT_NE(Form1, nullptr);
    EXPECT_EQ(Form1->Steps, 1);
    EXPECT_FALSE(QtWidget(Form1)->isVisible()) << "Run shows the main form, CreateForm does not";
    EXPECT_EQ(Application.MainForm(), Form1);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0], QStringLiteral("File access denied.|shell_application_test|10"));
    EXPECT_FALSE(FormVisibleWhileShown);

    // Only the first form becomes the main form.
    TTestForm::Create = nullptr;
    Application.CreateForm(Form2);
    ASSERT_NE(Form2, nullptr);
    EXPECT_EQ(Application.MainForm(), Form1);

    // A form whose construction fails is reported too, and is not made.
    Application.CreateForm(Form3);
    EXPECT_EQ(Form3, nullptr);
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1], QStringLiteral("Unable to insert a line.|shell_application_test|10"));

    SetMessageBoxFunction(Previous);
}
