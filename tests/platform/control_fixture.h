// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the tests of controls and of the window share: a recording failure report, the user's
// ways of picking from a box's list, and comparing a component's text with a widget's.

#include "core/exceptions.h"
#include "platform/components/controls.h"
#include "platform/qt/qt_access.h"
#include "platform/shell/dispatch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Stands in for the failure report: records each failure's class and message.
class RecordingReport {
public:
    struct Failure {
        std::string Class;
        std::u16string Message;
    };

    RecordingReport()
        : FPrevious(SetExceptionReport([this](std::exception_ptr Raised) { Record(Raised); })) {}
    ~RecordingReport() { SetExceptionReport(FPrevious); }
    RecordingReport(const RecordingReport&) = delete;
    RecordingReport& operator=(const RecordingReport&) = delete;

    std::vector<Failure> Failures;

private:
    void Record(const std::exception_ptr& Raised) {
        try {
            std::rethrow_exception(Raised);
        } catch (const EConvertError& E) {
            Failures.push_back({"EConvertError", E.Message()});
        } catch (const EZeroDivide& E) {
            Failures.push_back({"EZeroDivide", E.Message()});
        } catch (const Exception& E) {
            Failures.push_back({"Exception", E.Message()});
        } catch (...) {
            Failures.push_back({"unknown", u""});
        }
    }

    TExceptionReport FPrevious;
};

// Opens the box's list and clicks entry Row with the mouse, as a user does.
inline void PickWithMouse(TComboBox* Component, int Row) {
    QComboBox* Box = QtWidget(Component);
    Box->showPopup();
    QAbstractItemView* View = Box->view();
    ASSERT_TRUE(View->isVisible()) << "the list did not open";
    const QModelIndex Index = View->model()->index(Row, 0);
    View->scrollTo(Index);
    const QPoint Where = View->visualRect(Index).center();
    QTest::mouseMove(View->viewport(), Where);
    QTest::mouseClick(View->viewport(), Qt::LeftButton, Qt::NoModifier, Where);
    ASSERT_FALSE(View->isVisible()) << "the list stayed open";
}

// Gives the box the focus with its whole text highlighted, as Tab into it does.
inline void FocusWithAllHighlighted(TComboBox* Box) {
    QtWidget(Box)->setFocus(Qt::TabFocusReason);
    QtWidget(Box)->lineEdit()->selectAll();
}

inline QString Q(const char16_t* Text) {
    return QString::fromUtf16(Text);
}

// The components' texts are UTF-16 strings, the widgets' are QStrings: the tests compare the two
// as they compare two QStrings. (Found by argument-dependent lookup, as QString is global.)
inline bool operator==(const std::u16string& Text, const QString& Shown) {
    return QString::fromStdU16String(Text) == Shown;
}
