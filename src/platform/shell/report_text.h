// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text of a failure's error box.

#include "core/exceptions.h"

#include <string>

// Its Message, or that of GetBaseException when that is another exception with a non-empty
// message; then a full stop when the text is not empty and its last UTF-16 unit is above "."
// (so "x" and "?" gain one, while ".", ")", "!", a space and a line break do not).
std::u16string ReportText(const Exception& E);
