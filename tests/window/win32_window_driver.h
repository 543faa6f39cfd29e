// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window scenarios' driver on Win32, under Wine: real window messages to the real standard
// controls (keys and characters posted to the focused field and delivered by a message loop like
// the program's, mouse clicks in the opened list), and the native ways the Win32 window tests
// read and drive them besides.

// The shell's message-box names are included before <windows.h>, which defines some of them as
// macros.
#include "platform/shell/message_box.h"
#include "platform/win32/win32_access.h"
#include "window_scenario.h"

#include <string>
#include <utility>

class TWin32WindowDriver final : public TWindowDriver {
public:
    void Show(TForm1& Form) override;
    void Settle() override { Pump(); }
    void TabInto(TControl* Control) override;
    void Type(TControl* Control, std::u16string_view Text) override;
    void Press(TKey Key, unsigned Modifiers) override;
    void Wheel(TComboBox* Box, int Notches) override;
    void PickWithMouse(TComboBox* Box, int Row) override;
    void Click(TButton* Button) override;
    std::u16string TextOf(const TControl* Control) override;
    TRect PlaceOf(const TControl* Control) override;
    std::u16string CaptionOf(const TForm1& Form) override;
    std::pair<int, int> ClientSizeOf(const TForm1& Form) override;
    std::vector<std::u16string> EntriesOf(const TComboBox* Box) override;
    int RowOf(const TComboBox* Box) override;
    bool ListOpen(const TComboBox* Box) override;
    std::pair<int, int> HighlightOf(const TComboBox* Box) override;
    TControl* Focused(const TForm1& Form) override;
    bool ListKeyAtAnEndHighlightsAll() const override { return true; }
    bool TabLeavesTheWindowAfterTheLast() const override { return false; }

    // --- Native ---
    // The program's own loop: the dialog keys first, then translation into characters.
    void Pump() const;
    // A key down and up, posted to the focused window.
    void Key(WPARAM VirtualKey);
    // Characters posted to the focused window, each as its key's translation gives it.
    void TypeHere(std::u16string_view Text);
    // A click on a box's arrow; Press WM_LBUTTONDBLCLK makes it the second of a double click.
    void ClickArrow(HWND Box, UINT Press = WM_LBUTTONDOWN);
    // The control (a combo box rather than its edit field) that has the focus.
    static HWND FocusedControl();
    // A box's list dropped down (messages only: the caller lets it show), its window and the
    // place of its row Row in it.
    static std::pair<HWND, RECT> DropDownRow(HWND Box, int Row);

    static std::u16string TextOf(HWND Window);
    static std::u16string ClassOf(HWND Window);
    // A place within the parent's client area, in pixels.
    static TRect PlaceOf(HWND Control);
    // The highlighted part of an edit field: its start and end.
    static std::pair<DWORD, DWORD> HighlightOf(HWND Field);

private:
    // The form whose dialog keys the loop handles.
    HWND FForm = nullptr;
};

// The driver of this program, with its native ways.
TWin32WindowDriver& Win32Driver();
