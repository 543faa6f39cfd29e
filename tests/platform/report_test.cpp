// SPDX-License-Identifier: GPL-3.0-or-later
// The failure report: its text rule, what it drops, what it shows and how, and that failures
// from every catch-all point reach it.
#include "platform/qt/qt_access.h"
#include "platform/shell/application.h"
#include "platform/shell/dispatch.h"
#include "platform/shell/fpu.h"
#include "platform/shell/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cfenv>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// One recorded box. The texts are held as QString so that the tests can compare them with
// QStringLiteral values, while the box function itself receives UTF-16 strings.
struct ShownBox {
    QString Text;
    QString Caption;
    unsigned Flags;
};

// Records the boxes the report would show, in place of the modal box.
class RecordedBoxes {
public:
    // Installs a lambda that captures this and keeps the function it replaces. The recorder
    // therefore has to stay at one address and be alive for as long as the lambda is installed.
    RecordedBoxes() {
        FPrevious = SetMessageBoxFunction(
            [this](const std::u16string& Text, const std::u16string& Caption, unsigned Flags) {
                // The box is stored before OnShow runs, so a hook already finds the current entry
                // in Boxes.
                Boxes.push_back({ToQString(Text), ToQString(Caption), Flags});
                if (OnShow) {
                    OnShow();
                }
                // Answers Ok at once, without waiting for a user or running an event loop.
                return MessageBoxButton::Ok;
            });
    }
    // Puts the earlier function back before the members go, since the lambda would otherwise write
    // to a destroyed Boxes. Nested recorders unwind in reverse order of their construction.
    ~RecordedBoxes() { SetMessageBoxFunction(FPrevious); }
    // A copy would put FPrevious back a second time, while the installed lambda still pointed to
    // the original.
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    std::vector<ShownBox> Boxes;
    // Optional hook, called from inside the box function. It lets a test look at the state of the
    // program at the moment a box would appear.
    std::function<void()> OnShow;

private:
    TMessageBoxFunction FPrevious;
};

// A failure that carries an inner one, as a chained exception would.
class EChained : public Exception {
public:
    EChained(std::u16string Outer, std::u16string Inner)
        : Exception(std::move(Outer)), FInner(std::move(Inner)) {}
    // Returns a reference to a member, valid only while this object lives.
    const Exception& GetBaseException() const noexcept override { return FInner; }

private:
    Exception FInner;
};

// Adds nothing but its own type, so a test can tell whether aborts are recognised through the base
// class and not by exact type.
class EQuietAbort : public EAbort {
public:
    using EAbort::EAbort;
};

} // namespace

// The last UTF-16 unit decides. Units above U+002E get a full stop: the slash, U+002F, is the
// first of them, and "Really?" becomes "Really?.". The full stop itself and lower units, such as
// the hyphen U+002D, the closing parenthesis U+0029 or a line break, leave the message as it is.
// An empty message has no last unit and stays empty.
TEST(ReportText, AppendsAFullStopOnlyAfterAUnitAboveTheFullStop) {
    struct Row {
        const char* Name;
        std::u16string Message;
        std::u16string Shown;
    };
    // Name                  message                      shown
    const Row Rows[] = {
        {"letter", u"Disk full", u"Disk full."},
        {"digit", u"I/O error 32", u"I/O error 32."},
        {"question mark", u"Really?", u"Really?."},
        {"colon", u"Reason:", u"Reason:."},
        {"slash", u"a/b/", u"a/b/."},
        {"non-ASCII letter", u"2 år", u"2 år."},
        {"full stop", u"Done.", u"Done."},
        {"comma", u"a,", u"a,"},
        {"hyphen", u"a-", u"a-"},
        {"closing parenthesis", u"(a)", u"(a)"},
        {"exclamation mark", u"Stop!", u"Stop!"},
        {"quotation mark", u"Cannot open file \"x\"", u"Cannot open file \"x\""},
        {"apostrophe", u"'abc' is not", u"'abc' is not."},
        {"apostrophe at the end", u"is 'abc'", u"is 'abc'"},
        {"space", u"trailing ", u"trailing "},
        {"line break", u"two\nlines\n", u"two\nlines\n"},
        {"carriage return", u"x\r", u"x\r"},
        {"empty", u"", u""},
        {"the empty quantity", u"'' is not a valid floating point value",
         u"'' is not a valid floating point value."},
    };
    for (const Row& R : Rows) {
        EXPECT_EQ(ReportText(Exception(R.Message)), R.Shown) << R.Name;
    }
}

// An empty inner message falls back to the outer one. The full stop rule applies to whichever
// message was chosen.
TEST(ReportText, TakesTheBaseExceptionsMessageUnlessItIsEmpty) {
    EXPECT_EQ(ReportText(EChained(u"outer", u"inner")), u"inner.");
    EXPECT_EQ(ReportText(EChained(u"outer", u"")), u"outer.");
}

TEST(HandleException, ShowsTheTextWithTheTitleOneOkButtonAndTheStopIcon) {
    RecordedBoxes Recorded;
    Application.HandleException(std::make_exception_ptr(EConvertError(u"'abc' is not a valid "
                                                                      u"floating point value")));
    ASSERT_EQ(Recorded.Boxes.size(), 1u);
    EXPECT_EQ(Recorded.Boxes[0].Text, QStringLiteral("'abc' is not a valid floating point value."));
    // Compared with the live title and not with a fixed word, so the test does not depend on what
    // the program is called.
    EXPECT_EQ(Recorded.Boxes[0].Caption, ToQString(Application.Title));
    // Compared as a plain number and not through the MessageBoxFlag names, so the value that
    // reaches the box function is itself pinned.
    EXPECT_EQ(Recorded.Boxes[0].Flags, 0x10u);
}

TEST(HandleException, DropsAbortsAndTheirSubclassesSilently) {
    RecordedBoxes Recorded;
    Application.HandleException(std::make_exception_ptr(EAbort()));
    Application.HandleException(std::make_exception_ptr(EQuietAbort(u"quiet")));
    EXPECT_TRUE(Recorded.Boxes.empty());
}

// Three routes to a text: a standard exception gives its what(), std::bad_alloc gets a fixed
// sentence of its own, and a thrown int, which has no message to ask for, gets the sentence for
// unknown types.
TEST(HandleException, ShowsFailuresThatAreNotOursByTheirText) {
    RecordedBoxes Recorded;
    Application.HandleException(std::make_exception_ptr(std::runtime_error("boom")));
    Application.HandleException(std::make_exception_ptr(std::bad_alloc()));
    Application.HandleException(std::make_exception_ptr(42));
    ASSERT_EQ(Recorded.Boxes.size(), 3u);
    EXPECT_EQ(Recorded.Boxes[0].Text, QStringLiteral("boom."));
    EXPECT_EQ(Recorded.Boxes[1].Text, QStringLiteral("Out of memory."));
    EXPECT_EQ(Recorded.Boxes[2].Text, QStringLiteral("Exception of unknown type."));
}

TEST(HandleException, DispatchHandsFailuresToTheReportAndKeepsWhatTheHandlerDid) {
    RecordedBoxes Recorded;
    int Done = 0;
    // Dispatch has to swallow the exception, or the test would end here. The assignment made
    // before the throw stays, as nothing is rolled back.
    Dispatch([&Done] {
        Done = 1;
        throw EZeroDivide();
    });
    EXPECT_EQ(Done, 1);
    ASSERT_EQ(Recorded.Boxes.size(), 1u);
    EXPECT_EQ(Recorded.Boxes[0].Text, QStringLiteral("Floating point division by zero."));
}

TEST(HandleException, CatchesFailuresOutOfQtsOwnEventDeliveryAndTheLoopGoesOn) {
    RecordedBoxes Recorded;
    bool RanAfterTheFailures = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("from a timer"); });
    QTimer::singleShot(0, [] { throw EOverflow(); });
    // Due after the two zero timers, so the flag is set only if the loop outlived both failures.
    // This exit is also what lets exec return.
    QTimer::singleShot(10, [&RanAfterTheFailures] {
        RanAfterTheFailures = true;
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    EXPECT_TRUE(RanAfterTheFailures);
    ASSERT_EQ(Recorded.Boxes.size(), 2u);
    EXPECT_EQ(Recorded.Boxes[0].Text, QStringLiteral("from a timer."));
    EXPECT_EQ(Recorded.Boxes[1].Text, QStringLiteral("Floating point overflow."));
}

TEST(HandleException, ClosesAnOpenDropDownListBeforeAnythingElse) {
    QComboBox Box;
    Box.addItems({QStringLiteral("1"), QStringLiteral("5")});
    Box.show();
    RecordedBoxes Recorded;
    // Starts as true so that the last check fails if the hook never runs.
    bool PopupOpenWhileShown = true;
    Recorded.OnShow = [&PopupOpenWhileShown] {
        PopupOpenWhileShown = QApplication::activePopupWidget() != nullptr;
    };
    // The abort shows no box yet must still close the list, so the two rounds together leave
    // exactly one recorded box.
    for (const bool Abort : {true, false}) {
        Box.showPopup();
        // Without an open list to begin with, the check after HandleException would prove nothing.
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        Application.HandleException(Abort ? std::make_exception_ptr(EAbort())
                                          : std::make_exception_ptr(EInvalidOp()));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << (Abort ? "EAbort" : "EInvalidOp");
    }
    ASSERT_EQ(Recorded.Boxes.size(), 1u);
    EXPECT_FALSE(PopupOpenWhileShown);
}

// Round-to-nearest is the process default, so the reset is checked from each other mode. On
// x86-64 fegetround reads only the x87 control word, which Set8087CW sets as well, so the
// rounding of double arithmetic (the SSE unit there) is checked too.
TEST(FloatingPointEnvironment, RoundingToNearest) {
    for (const int Mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        SCOPED_TRACE(Mode);
        ASSERT_EQ(std::fesetround(Mode), 0);
        ResetFloatingPointUnit();
        EXPECT_EQ(std::fegetround(), FE_TONEAREST);
        // 1 + 2^-60 is nearest to 1 (upward gives the next double); 1 + 1.5 * 2^-52 lies
        // halfway and goes to the even 1 + 2^-51 (downward and toward zero give 1 + 2^-52).
        volatile double One = 1.0;
        // The operands are volatile so that the additions happen at run time, in the current
        // rounding mode, and are not folded by the compiler.
        volatile double Tiny = 0x1p-60;
        volatile double OneAndAHalfUnits = 0x1.8p-52;
        EXPECT_EQ(One + Tiny, 1.0);
        EXPECT_EQ(One + OneAndAHalfUnits, 1.0 + 0x1p-51);
    }
}

TEST(X87ControlWord, IsExtendedPrecisionWithAllFaultsMasked) {
    if (!HasX87Unit) {
        GTEST_SKIP() << "this machine has no x87 unit, so there is no control word to check";
    }
    // Both sides are masked, so differences in the remaining bits of the control word do not
    // count.
    EXPECT_EQ(Get8087CW() & ControlWordMeaningfulBits, Default8087CW & ControlWordMeaningfulBits);
    // 1 + 2^-63 needs the full 64-bit significand; with a 53-bit precision control it rounds
    // back to 1.
    volatile long double One = 1.0L;
    volatile long double Tiny = 0x1p-63L;
    EXPECT_NE(One + Tiny, One);
}

TEST(FloatingPointEnvironment, AReportedFailureLeavesNoPendingFlagBehind) {
    RecordedBoxes Recorded;
    volatile double Zero = 0.0;
    volatile double Quotient = 1.0 / Zero; // masked: only sets the zero-divide flag
    (void)Quotient;
    // Makes sure a flag really is pending, so that the cleared flags below are the work of
    // HandleException.
    ASSERT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
    std::fesetround(FE_UPWARD);
    Application.HandleException(std::make_exception_ptr(EZeroDivide()));
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(X87ControlWord, IsRestoredByAReportedFailure) {
    if (!HasX87Unit) {
        GTEST_SKIP() << "this machine has no x87 unit, so there is no control word to restore";
    }
    RecordedBoxes Recorded;
    // Moves away from the default word first. Otherwise the final comparison would hold even if
    // the report restored nothing.
    Set8087CW(kvotarium::x87::DoublePrecisionControlWord);
    volatile long double Zero = 0.0L;
    volatile long double Quotient = 1.0L / Zero; // masked: only sets the x87 zero-divide flag
    (void)Quotient;
    ASSERT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
    Application.HandleException(std::make_exception_ptr(EZeroDivide()));
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    EXPECT_EQ(Get8087CW() & ControlWordMeaningfulBits, Default8087CW & ControlWordMeaningfulBits);
}

TEST(SystemMessageBox, HasTheCaptionPlainTextOneOkButtonTheStopIconAndAppModality) {
    // The box is created but never run, so its properties can be read without a modal loop. The
    // text contains tags on purpose: they must be shown as typed, which the plain text format
    // ensures.
    const auto Box =
        CreateSystemMessageBox(QStringLiteral("<b>x</b> is not."), QStringLiteral("kvotarium"),
                               MessageBoxFlag::OkButton | MessageBoxFlag::IconError, nullptr);
    EXPECT_EQ(Box->windowTitle(), QStringLiteral("kvotarium"));
    EXPECT_EQ(Box->text(), QStringLiteral("<b>x</b> is not."));
    EXPECT_EQ(Box->textFormat(), Qt::PlainText);
    EXPECT_EQ(Box->icon(), QMessageBox::Critical);
    EXPECT_EQ(Box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(Box->buttons().size(), 1);
    EXPECT_EQ(Box->windowModality(), Qt::ApplicationModal);
}

TEST(SystemMessageBox, RunsModallyOverTheActiveWindowCopiesOnCtrlCAndReturnsOnOk) {
    QWidget Window;
    Window.show();
    Window.activateWindow();
    // activateWindow only asks the platform for activation. Setting the active window directly
    // makes sure there is one for the box to take as its parent.
    QApplication::setActiveWindow(&Window);

    QMessageBox* Seen = nullptr;
    bool WindowBlocked = false;
    // Queued before the call below, because that call blocks until the box closes. The lambda then
    // runs inside the box's own event loop, while the captured locals are still alive.
    QTimer::singleShot(0, [&] {
        Seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (Seen == nullptr) {
            return;
        }
        // While the box is up, input to the window is refused.
        WindowBlocked = Seen->isModal() && Seen->windowModality() == Qt::ApplicationModal &&
                        Seen->parentWidget() == &Window;
        QKeyEvent Copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        // sendEvent delivers at once, so the copy is done before the click on the next line closes
        // the box. That click is also what lets ShowSystemMessageBox return.
        QApplication::sendEvent(Seen, &Copy);
        Seen->button(QMessageBox::Ok)->click();
    });
    const int Result = ShowSystemMessageBox(u"Floating point division by zero.", u"kvotarium",
                                            MessageBoxFlag::OkButton | MessageBoxFlag::IconError);
    // The box may already be destroyed here, so the pointer is only compared with null and not
    // followed.
    ASSERT_NE(Seen, nullptr) << "no modal box was up";
    EXPECT_TRUE(WindowBlocked);
    EXPECT_EQ(Result, MessageBoxButton::Ok);
    EXPECT_EQ(
        QGuiApplication::clipboard()->text(),
        ToQString(MessageBoxClipboardText(u"Floating point division by zero.", u"kvotarium")));
    // The check above relies on MessageBoxClipboardText for the expected value. This one spells
    // out part of the layout, so a change in that function is noticed as well.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(
        QStringLiteral("\nkvotarium\n---------------------------\nFloating point division by "
                       "zero.\n")));
}
