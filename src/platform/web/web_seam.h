// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seam between the web backend's C++ and the page's JavaScript (library_*.js): every number
// that crosses it is named once, here, in components/list_rules.h or, for the list set's
// exports, in wordlists/list_set.h. A seam enum is one that crosses: the line before it says
// "seam", and seam.cmake writes it into the build's library_seam.js as KvSeam.<its name without
// the T>.<member>: the page says KvSeam.ControlKind.ComboBox where C++ says
// TControlKind::ComboBox, and a value changed here changes there at the next build. A seam enum
// that seam.cmake cannot read stops the configuration.
//
// Texts cross as web_text.h says.

#include "platform/web/web_text.h"

// What a control's elements are (kv_control_create).
// seam
enum class TControlKind : int { ComboBox = 1, Edit = 2, Memo = 3, Button = 4 };

// The input types of a box's beforeinput that its rules take over (kv_combo_before_input);
// every other one is the field's own edit.
// seam
enum class TInputType : int { Other = 0, InsertText = 1, DeleteBackward = 2 };

// The picture of a message box (kv_shell_show_message_box).
// seam
enum class TBoxIcon : int { None = 0, Stop = 1, Information = 2 };

// What the user or the page did to a box's list besides its keys and wheel
// (kv_combo_list_event), each going to the ListRules function of its name: a press on the
// arrow, a click on a row, the mouse over a row, and something that may close the list (its
// cause a ListRules::TListDismissal).
// seam
enum class TListEvent : int { Arrow = 0, Click = 1, Hover = 2, Dismiss = 3 };

// What the page does with a key or wheel turn the list's rules have seen, as bits (ListRules'
// TListOutcome): Taken, the element's own action is cancelled; Contained, the event goes no
// further up the page.
// seam
enum class TListAnswer : int { Taken = 1, Contained = 2 };
