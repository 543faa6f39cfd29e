// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window tests of every backend share: a fresh working folder per test, the window's
// fields by name, and the design the tests hold (window_design.h, made from tests/e2e/layout.py).
// Toolkit-free; the Qt tests add the platform's control fixture (control_fixture.h).

#include "platform/components/controls.h"
#include "window/Unit1.h"
#include "window_design.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

// Makes a new empty folder the working folder for its lifetime.
class TemporaryWorkingFolder {
public:
    TemporaryWorkingFolder() : FPrevious(std::filesystem::current_path()) {
        std::random_device Seed;
        const auto Now = std::chrono::steady_clock::now().time_since_epoch().count();
        for (int Attempt = 0; Attempt < 100 && FFolder.empty(); ++Attempt) {
            std::filesystem::path Candidate =
                std::filesystem::temp_directory_path() /
                ("kvotarium-window-" + std::to_string(Now) + "-" + std::to_string(Seed()));
            if (std::filesystem::create_directory(Candidate)) {
                FFolder = Candidate;
            }
        }
        EXPECT_FALSE(FFolder.empty()) << "no temporary folder could be made";
        if (!FFolder.empty()) {
            std::filesystem::current_path(FFolder);
        }
    }
    ~TemporaryWorkingFolder() {
        std::error_code Ignored;
        std::filesystem::current_path(FPrevious, Ignored);
        std::filesystem::remove_all(FFolder, Ignored);
    }
    TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
    TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

    // Writes a list file of exactly these bytes into the folder.
    static void Write(const char* Name, std::string_view Bytes) {
        std::ofstream File(Name, std::ios::binary);
        File.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        ASSERT_TRUE(File.good()) << "could not write " << Name;
    }

private:
    std::filesystem::path FPrevious;
    std::filesystem::path FFolder;
};

// The window's field of that name ("ComboBox1"), or nullptr.
inline TControl* FieldNamed(const TForm1& Form, std::string_view Name) {
    const std::pair<std::string_view, TControl*> Fields[] = {
        {"ComboBox1", Form.ComboBox1}, {"Edit1", Form.Edit1},         {"Edit3", Form.Edit3},
        {"ComboBox3", Form.ComboBox3}, {"ComboBox5", Form.ComboBox5}, {"Edit2", Form.Edit2},
        {"ComboBox2", Form.ComboBox2}, {"ComboBox4", Form.ComboBox4}, {"ComboBox6", Form.ComboBox6},
        {"Memo1", Form.Memo1},         {"Button1", Form.Button1},     {"Button2", Form.Button2}};
    for (const auto& [FieldName, Field] : Fields) {
        if (FieldName == Name) {
            return Field;
        }
    }
    return nullptr;
}

inline TRect PlaceOf(const Design::TControl& Designed) {
    return {Designed.Place.Left, Designed.Place.Top, Designed.Place.Width, Designed.Place.Height};
}
