// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's default title, built from the running executable's file name.
//
// It is the caption of every error box (never the main window's caption), so renaming the
// executable renames the boxes: "kvotarium" gives "kvotarium", "Kvo.Tarium.bin" gives "Kvo",
// "CALC" gives "Calc", "kvotarium.exe" gives "kvotarium".

#include <string>
#include <string_view>

// The rule, as a pure function of the path:
//   1. keep the part after the last path separator ("/"; on Windows "\" as well);
//   2. cut it at its first ".";
//   3. lower-case everything after the first character (a surrogate pair counts as one
//      character), which keeps its case.
// A name that starts with "." gives the empty title.
std::u16string TitleFromExecutablePath(std::u16string_view Path);

// Backend: the full path of the running executable (Linux: /proc/self/exe, decoded from the
// file system's encoding; Windows: GetModuleFileNameW); empty when the system cannot tell. The
// whole path is taken, however long: a fixed buffer of 256 units would cut a long path in the
// middle of the file name and so give a mangled title.
std::u16string RunningExecutablePath();
