// SPDX-License-Identifier: GPL-3.0-or-later
// The window scenarios' driver in the browser: DOM events on the page's real elements, each
// found by its id (the component's name, PAGE.md), dispatched from inside the test program by
// library_web_window_driver.js, which also plays the browser's default action of each event
// that nobody cancelled. Every event is handled before its dispatch returns, so the tests run
// straight through in one call of main, with no turn of the browser's event loop.
#include "platform/web/web_text.h"
#include "window_scenario.h"

#include <cstdlib>
#include <string>

extern "C" {
// library_web_window_driver.js. The functions that act return nullptr when done, else what
// stopped them, in memory the caller frees.
void kvt_settle();
int kvt_missing(const char* Id);
char* kvt_focus(const char* Id, int HighlightAll);
char* kvt_type(const char16_t* Text, int Length);
// The key by its DOM names and legacy keyCode (TKeyNames).
char* kvt_key(const char* Key, const char* Code, int KeyCode, int Ctrl, int Alt);
char* kvt_click(const char* Id);
char* kvt_wheel(const char* Id, int DeltaY);
char* kvt_pick(const char* Name, int Row);
// The texts come as web_text.h's TextFromPage asks for them.
int kvt_text(const char* Id, char16_t* Buffer, int Capacity);
int kvt_document_title(char16_t* Buffer, int Capacity);
void kvt_place(const char* Id, int* Out);
void kvt_client_size(int* Out);
char* kvt_focused();
char* kvt_list_open(const char* Name, int* Open);
char* kvt_peek(const char* Name);
int kvt_peek_count();
int kvt_peek_entry(int Index, char16_t* Buffer, int Capacity);
int kvt_peek_row();
void kvt_highlight(const char* Id, int* Out);
}

namespace {

// A step the page could not play fails the test, saying why.
void Check(char* Problem, const std::string& Step) {
    if (Problem != nullptr) {
        ADD_FAILURE() << Step << ": " << Problem;
        std::free(Problem);
    }
}

std::string Take(char* Text) {
    std::string Copy(Text);
    std::free(Text);
    return Copy;
}

template <class TWrite> std::u16string Take(TWrite Write) {
    return TextFromPage(Write).value_or(std::u16string());
}

class TWebWindowDriver final : public TWindowDriver {
public:
    void Show(TForm1& Form) override {
        Form.Show();
        Settle();
        ASSERT_TRUE(Form.Showing()) << "the form did not show";
    }

    void Settle() override { kvt_settle(); }

    void TabInto(TControl* Control) override {
        Check(kvt_focus(Id(Control).c_str(), 1), "Tab into " + Id(Control));
        Settle();
    }

    void Type(TControl* Control, std::u16string_view Text) override {
        Check(kvt_focus(Id(Control).c_str(), 0), "focus for typing into " + Id(Control));
        Check(kvt_type(Text.data(), LengthOf(Text)), "typing");
        Settle();
    }

    void Press(TKey Key, unsigned Modifiers) override {
        ASSERT_EQ(Modifiers & ~static_cast<unsigned>(Ctrl | Alt), 0U)
            << "a modifier this driver does not play";
        const TKeyNames Names = NamesOf(Key);
        Check(kvt_key(Names.Key, Names.Code, Names.VirtualKey, (Modifiers & Ctrl) != 0 ? 1 : 0,
                      (Modifiers & Alt) != 0 ? 1 : 0),
              std::string("the key ") + Names.Key);
        Settle();
    }

    // A notch of a mouse wheel in Chromium: 100 pixels, down positive.
    void Wheel(TComboBox* Box, int Notches) override {
        for (int Notch = 0; Notch < (Notches < 0 ? -Notches : Notches); ++Notch) {
            Check(kvt_wheel(Id(Box).c_str(), Notches > 0 ? -100 : 100), "the wheel");
            Settle();
        }
    }

    void PickWithMouse(TComboBox* Box, int Row) override {
        Check(kvt_pick(Id(Box).c_str(), Row),
              "picking row " + std::to_string(Row) + " of " + Id(Box));
        Settle();
    }

    void Click(TButton* Button) override {
        Check(kvt_click(Id(Button).c_str()), "clicking " + Id(Button));
        Settle();
    }

    std::u16string TextOf(const TControl* Control) override {
        const std::string Element = Id(Control);
        return Take([&Element](char16_t* Buffer, int Capacity) {
            return kvt_text(Element.c_str(), Buffer, Capacity);
        });
    }

    // A box's place is its frame's, which holds the field, the arrow and the list.
    TRect PlaceOf(const TControl* Control) override {
        const bool Box = dynamic_cast<const TComboBox*>(Control) != nullptr;
        const std::string Frame = Id(Control) + (Box ? "-box" : "");
        if (kvt_missing(Frame.c_str()) != 0) {
            ADD_FAILURE() << "no element " << Frame;
            return {};
        }
        int Place[4] = {0, 0, 0, 0};
        kvt_place(Frame.c_str(), Place);
        return {Place[0], Place[1], Place[2], Place[3]};
    }

    std::u16string CaptionOf(const TForm1& /*Form*/) override { return Take(kvt_document_title); }

    std::pair<int, int> ClientSizeOf(const TForm1& /*Form*/) override {
        int Size[2] = {0, 0};
        kvt_client_size(Size);
        return {Size[0], Size[1]};
    }

    std::vector<std::u16string> EntriesOf(const TComboBox* Box) override {
        Peek(Box);
        std::vector<std::u16string> Entries;
        for (int Index = 0, Count = kvt_peek_count(); Index < Count; ++Index) {
            Entries.push_back(Take([Index](char16_t* Buffer, int Capacity) {
                return kvt_peek_entry(Index, Buffer, Capacity);
            }));
        }
        return Entries;
    }

    // The highlighted row of the list as it opens (or is open): the page keeps the current
    // row of a closed box nowhere else.
    int RowOf(const TComboBox* Box) override {
        Peek(Box);
        return kvt_peek_row();
    }

    bool ListOpen(const TComboBox* Box) override {
        int Open = 0;
        Check(kvt_list_open(Id(Box).c_str(), &Open), Id(Box) + "'s list");
        return Open != 0;
    }

    std::pair<int, int> HighlightOf(const TComboBox* Box) override {
        int Highlight[2] = {0, 0};
        kvt_highlight(Id(Box).c_str(), Highlight);
        return {Highlight[0], Highlight[1]};
    }

    TControl* Focused(const TForm1& Form) override {
        const std::string Focus = Take(kvt_focused());
        return Focus.empty() ? nullptr : FieldNamed(Form, Focus);
    }

    bool ListKeyAtAnEndHighlightsAll() const override { return false; }
    bool TabLeavesTheWindowAfterTheLast() const override { return true; }

private:
    // The id of the control's main element (a box's text field): its component's name.
    static std::string Id(const TControl* Control) {
        const std::string& Name = Control->Name();
        EXPECT_FALSE(Name.empty()) << "a control without a name has no element to find";
        EXPECT_EQ(kvt_missing(Name.c_str()), 0) << "no element " << Name;
        return Name;
    }

    void Peek(const TComboBox* Box) {
        Check(kvt_peek(Id(Box).c_str()), "reading " + Id(Box) + "'s list");
        Settle();
    }
};

} // namespace

TWindowDriver& WindowDriver() {
    static TWebWindowDriver Driver;
    return Driver;
}
