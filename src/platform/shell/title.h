// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's default title, built from the running executable's file name.
//
// It is the caption of every error box (never the main window's caption), so renaming the
// executable renames the boxes: "kvotarium" gives "kvotarium", "Kvo.Tarium.bin" gives "Kvo",
// "CALC" gives "Calc", "kvotarium.exe" gives "kvotarium".

#include <string>
#include <string_view>

// The rule, as a pure function of the path, the same for every backend:
//   1. keep the part after the last separator of the system's paths: the backslash on
//      Windows (a "/" there is part of the name: "C:/x/forward.exe" gives "C:/x/forward"), "/"
//      elsewhere (a backslash is part of a Linux file name);
//   2. cut it at its first ".";
//   3. lower-case everything after the first character by Unicode's simple lower-case mapping
//      (platform/components/letter_case.h; a surrogate pair counts as one character); the first
//      character keeps its case.
// A name that starts with "." gives the empty title.
std::u16string TitleFromExecutablePath(std::u16string_view Path);

// Backend: the full path of the running executable (Linux: /proc/self/exe, decoded from the
// file system's encoding; Windows: GetModuleFileNameW); empty when the system cannot tell. The
// whole path is taken, however long: a fixed buffer of 256 units would cut a long path in the
// middle of the file name and so give a mangled title.
std::u16string RunningExecutablePath();
