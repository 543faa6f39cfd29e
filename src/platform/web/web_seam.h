// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seam between the web backend's C++ and the page's JavaScript (library_*.js): every number
// that crosses it is named once, here, in components/list_rules.h or, for the list set's
// exports, in wordlists/list_set.h. seam.cmake writes each enum of these three headers that
// states its underlying type into the build's library_seam.js, as KvSeam.<its name without the
// T>.<member>: the page says KvSeam.ControlKind.ComboBox where C++ says
// TControlKind::ComboBox, and a value changed here changes there at the next build.
//
// Texts cross as UTF-16 units with their count (LengthOf here; KvText, library_text.js, there).

#include <cstddef>
#include <limits>
#include <string_view>

// What a control's elements are (kv_control_create).
enum class TControlKind : int { ComboBox = 1, Edit = 2, Memo = 3, Button = 4 };

// The input types of a box's beforeinput that its rules take over (kv_combo_before_input);
// every other one is the field's own edit.
enum class TInputType : int { Other = 0, InsertText = 1, DeleteBackward = 2 };

// The picture of a message box (kv_shell_show_message_box).
enum class TBoxIcon : int { None = 0, Stop = 1, Information = 2 };

// What the page does with a key or wheel turn the list's rules have seen, as bits (ListRules'
// TListOutcome): Taken, the element's own action is cancelled; Contained, the event goes no
// further up the page.
enum class TListAnswer : int { Taken = 1, Contained = 2 };

// A text's length as it crosses: as long as an int can say; a longer one (never made by the
// program) is cut there rather than handed over with a length that has wrapped.
inline int LengthOf(std::u16string_view Text) {
    constexpr auto Most = static_cast<std::size_t>(std::numeric_limits<int>::max());
    return static_cast<int>(Text.size() < Most ? Text.size() : Most);
}
