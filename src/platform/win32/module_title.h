// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's default title on Windows, built from the running executable's file name
// (module_title.cpp). It is the caption of every error box, never the main window's caption:
// kvotarium.exe gives "kvotarium", Kvo.Tarium.bin gives "Kvo", CALC.EXE gives "Calc".

#include <string>
#include <string_view>

// The rule, as a pure function of the path:
//   1. keep the part after the last backslash;
//   2. cut it at its first full stop;
//   3. turn everything after the first character into lower case by the system's mapping
//      (CharLowerBuffW); the first character keeps its case.
// A name that starts with a full stop gives the empty title.
std::u16string TitleFromModulePath(std::u16string_view Path);

// The full path of the running executable (GetModuleFileNameW). The whole path is taken,
// however long, as on Linux: a fixed buffer of 256 units would cut a long path inside the file
// name and so give a mangled title. Empty when the system cannot tell.
std::u16string RunningModulePath();

// TitleFromModulePath(RunningModulePath()): "kvotarium" for kvotarium.exe.
std::u16string ApplicationTitleFromModule();
