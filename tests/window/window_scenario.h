// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's scenarios for every backend (window_scenarios.cpp): what they ask of a backend's
// input driver, and the fixture they start from.
//
// A driver plays the user's keys and mouse on the backend's real native controls, as the system
// delivers them, and reads back what the native controls show. The scenarios use the window's
// components only to name a control and to read what the program knows; every expectation of
// what the user sees is checked on the native control too. One driver per backend
// (qt_window_driver.cpp, win32_window_driver.cpp, web_window_driver.cpp); a new backend needs
// only its own.
//
// Does not: call a component's user-action entry points (UserTyped, UserPicked ...), which are
// what the driver's events must reach by themselves.

#include "core/exceptions.h"
#include "platform/shell/application.h"
#include "platform/shell/format_settings.h"
#include "platform/shell/message_box.h"
#include "window_fixture.h"

#include <exception>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The keys the scenarios press, with or without modifiers.
enum class TKey { Tab, Return, Escape, Backspace, Delete, Up, Down, PageDown, End, F4, A };

// A key as each driver names it, in one place for them all: the DOM's KeyboardEvent key and
// code, the Windows virtual-key code (which is also the DOM's legacy keyCode), and the name
// that Qt's QKeySequence::fromString reads.
struct TKeyNames {
    const char* Key;
    const char* Code;
    int VirtualKey;
    const char* Qt;
};

constexpr TKeyNames NamesOf(TKey Key) {
    switch (Key) {
    case TKey::Tab:
        return {"Tab", "Tab", 0x09, "Tab"};
    case TKey::Return:
        return {"Enter", "Enter", 0x0D, "Return"};
    case TKey::Escape:
        return {"Escape", "Escape", 0x1B, "Esc"};
    case TKey::Backspace:
        return {"Backspace", "Backspace", 0x08, "Backspace"};
    case TKey::Delete:
        return {"Delete", "Delete", 0x2E, "Del"};
    case TKey::Up:
        return {"ArrowUp", "ArrowUp", 0x26, "Up"};
    case TKey::Down:
        return {"ArrowDown", "ArrowDown", 0x28, "Down"};
    case TKey::PageDown:
        return {"PageDown", "PageDown", 0x22, "PgDown"};
    case TKey::End:
        return {"End", "End", 0x23, "End"};
    case TKey::F4:
        return {"F4", "F4", 0x73, "F4"};
    case TKey::A:
        return {"a", "KeyA", 0x41, "A"};
    }
    return {"", "", 0, ""};
}
enum TModifiers : unsigned { NoModifier = 0, Ctrl = 1, Alt = 2 };

class TWindowDriver {
public:
    virtual ~TWindowDriver() = default;

    // Shows the form and makes it the active window, as start-up does, and waits until it is.
    virtual void Show(TForm1& Form) = 0;
    // Lets the window handle everything pending (posted messages, queued events).
    virtual void Settle() = 0;

    // --- The user's actions ---
    // Gives the control the focus with its whole text highlighted, as Tab into it does.
    virtual void TabInto(TControl* Control) = 0;
    // Types Text, one key a character, into Control; gives it the focus first (with no
    // highlight) unless it has it.
    virtual void Type(TControl* Control, std::u16string_view Text) = 0;
    // Presses and releases Key, with Modifiers held, in the control that has the focus.
    virtual void Press(TKey Key, unsigned Modifiers = NoModifier) = 0;
    // Turns the mouse wheel over the box by Notches (positive: away from the user, up).
    virtual void Wheel(TComboBox* Box, int Notches) = 0;
    // Opens the box's list and clicks its entry Row.
    virtual void PickWithMouse(TComboBox* Box, int Row) = 0;
    virtual void Click(TButton* Button) = 0;

    // --- What the native controls show ---
    // A box's or an edit's text, the memo's (its line ends as the component gives them), a
    // button's caption.
    virtual std::u16string TextOf(const TControl* Control) = 0;
    // Where the control sits in the form's client area.
    virtual TRect PlaceOf(const TControl* Control) = 0;
    virtual std::u16string CaptionOf(const TForm1& Form) = 0;
    // The client area's width and height.
    virtual std::pair<int, int> ClientSizeOf(const TForm1& Form) = 0;
    // The native list's entries and its selected (current) row, -1 for none.
    virtual std::vector<std::u16string> EntriesOf(const TComboBox* Box) = 0;
    virtual int RowOf(const TComboBox* Box) = 0;
    virtual bool ListOpen(const TComboBox* Box) = 0;
    // The highlighted part of a box's text field: its start and end (equal: none).
    virtual std::pair<int, int> HighlightOf(const TComboBox* Box) = 0;
    // The field that has the focus (a box for its text field), or nullptr.
    virtual TControl* Focused(const TForm1& Form) = 0;

    // --- Where the backends' native controls differ, and the scenarios allow it ---
    // Whether a list key that moves nothing (Up on the first entry, Down on the last, the wheel
    // beyond either) highlights the box's whole text, as Windows' own box does; otherwise the
    // highlight stays as it was.
    virtual bool ListKeyAtAnEndHighlightsAll() const = 0;
    // Whether Tab on the last control takes the focus out of the window, to the controls of
    // the program around it (a browser's address bar), before the next Tab brings it back to
    // the first; a desktop window's Tab goes round within the window.
    virtual bool TabLeavesTheWindowAfterTheLast() const = 0;
};

// The driver of the backend this program is built for.
TWindowDriver& WindowDriver();

// A box the program showed, as ShowMessageBox was asked for it.
struct TShownBox {
    std::u16string Text;
    std::u16string Caption;
    unsigned Flags;

    bool operator==(const TShownBox&) const = default;
};

inline void PrintTo(const TShownBox& Box, std::ostream* Out) {
    *Out << "box " << testing::PrintToString(Box.Caption) << ": "
         << testing::PrintToString(Box.Text) << ", flags 0x" << std::hex << Box.Flags << std::dec;
}

// gtest prints places in its failure messages through this.
inline void PrintTo(const TRect& Place, std::ostream* Out) {
    *Out << "(" << Place.Left << ", " << Place.Top << ", " << Place.Width << ", " << Place.Height
         << ")";
}

// Each test starts in a fresh working folder, with every message box recorded rather than shown
// and every failure's class noted on its way to the application's report (which shows it in a
// box captioned with the title, here "kvotarium").
class WindowScenario : public testing::Test {
protected:
    WindowScenario()
        : FPreviousBoxes(SetMessageBoxFunction(
              [this](const std::u16string& Text, const std::u16string& Caption, unsigned Flags) {
                  Boxes.push_back({Text, Caption, Flags});
                  return MessageBoxButton::Ok;
              })),
          FPreviousReport(SetExceptionReport([this](const std::exception_ptr& Failure) {
              Failures.push_back(ClassOf(Failure));
              if (FPreviousReport) {
                  FPreviousReport(Failure);
              }
          })),
          FPreviousTitle(std::exchange(Application.Title, u"kvotarium")) {}

    ~WindowScenario() override {
        Form.reset();
        Driver.Settle();
        Application.Title = FPreviousTitle;
        SetExceptionReport(FPreviousReport);
        SetMessageBoxFunction(FPreviousBoxes);
        FormatSettings = TFormatSettings{};
    }

    // Creates the window as start-up does (constructor, then AfterConstruction) and shows it as
    // the active window.
    void Start() {
        Form = std::make_unique<TForm1>();
        Form->AfterConstruction();
        Driver.Show(*Form);
    }

    // Picks an entry by row in each of the six boxes, ComboBox6 to ComboBox1, so that the pick
    // in ComboBox1 completes the selection; a row of -1 leaves that box alone.
    void PickAll(int Quantity, int Unit, int Given, int TimeUnit, int Asked, int Deed) {
        const std::pair<TComboBox*, int> Picks[] = {
            {Form->ComboBox6, Deed},  {Form->ComboBox5, Asked}, {Form->ComboBox4, TimeUnit},
            {Form->ComboBox3, Given}, {Form->ComboBox2, Unit},  {Form->ComboBox1, Quantity}};
        for (const auto& [Box, Row] : Picks) {
            if (Row >= 0) {
                Driver.PickWithMouse(Box, Row);
            }
        }
    }

    TWindowDriver& Driver = WindowDriver();
    TemporaryWorkingFolder Folder;
    std::unique_ptr<TForm1> Form;
    std::vector<TShownBox> Boxes;
    // The class of each failure reported, in order.
    std::vector<std::string> Failures;

private:
    static std::string ClassOf(const std::exception_ptr& Failure) {
        try {
            std::rethrow_exception(Failure);
        } catch (const EConvertError&) {
            return "EConvertError";
        } catch (const EZeroDivide&) {
            return "EZeroDivide";
        } catch (const Exception&) {
            return "Exception";
        } catch (...) {
            return "unknown";
        }
    }

    TMessageBoxFunction FPreviousBoxes;
    TExceptionReport FPreviousReport;
    std::u16string FPreviousTitle;
};

// Every control at its designed place, natively and as its component knows it, and showing its
// first text; the window with its caption and client size.
inline void ExpectTheDesignedWindow(TWindowDriver& Driver, const TForm1& Form) {
    EXPECT_EQ(Driver.CaptionOf(Form), Design::Caption);
    EXPECT_EQ(Form.Caption(), Design::Caption);
    EXPECT_EQ(Driver.ClientSizeOf(Form), std::make_pair(Design::ClientWidth, Design::ClientHeight));
    EXPECT_EQ(Form.ClientWidth(), Design::ClientWidth);
    EXPECT_EQ(Form.ClientHeight(), Design::ClientHeight);
    for (const Design::TControl& Designed : Design::Controls) {
        SCOPED_TRACE(Designed.Name);
        const TControl* Control = FieldNamed(Form, Designed.Name);
        ASSERT_NE(Control, nullptr);
        EXPECT_EQ(Driver.PlaceOf(Control), PlaceOf(Designed));
        EXPECT_EQ(Control->BoundsRect(), PlaceOf(Designed));
        EXPECT_EQ(Driver.TextOf(Control), Designed.Text);
    }
}
