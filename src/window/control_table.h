// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's controls, one row each, in field order, which is also the order of Tab: where
// each sits (there is no layout, so nothing moves or grows when the window is resized or
// maximised), the text it shows at first and how assistive technology names it. The window is
// built from this table, and the tests read the layout from it.

#include "platform/components/controls.h"

#include <array>

class TForm1;

struct TControlRow {
    const char* Name;                                        // the field's name, "ComboBox1"
    TControl* (*Create)(TForm1& Form, const char16_t* Text); // makes it into its field
    TControl* (*Field)(const TForm1& Form);                  // the control in its field
    TRect Place;
    const char16_t* Text;           // shown at first (nullptr: nothing)
    const char16_t* AccessibleName; // nullptr: the control is never reached
    const char16_t* Description;
};

extern const std::array<TControlRow, 12> ControlTable;
