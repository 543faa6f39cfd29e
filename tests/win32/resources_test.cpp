// SPDX-License-Identifier: GPL-3.0-or-later
// Kvotarium's Windows resources, read back from this test program, which carries the same
// ones as kvotarium.exe (kvotarium_windows_resources): the manifest and what it does, the icon
// MAINICON at every size, and the version record.

#include <gtest/gtest.h>
#include <string>
#include <vector>

// windows.h before the headers that build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

namespace {

std::string ResourceBytes(const wchar_t* Name, const wchar_t* Type) {
    const HRSRC Found = ::FindResourceW(nullptr, Name, Type);
    if (Found == nullptr) {
        return {};
    }
    const HGLOBAL Loaded = ::LoadResource(nullptr, Found);
    return {static_cast<const char*>(::LockResource(Loaded)), ::SizeofResource(nullptr, Found)};
}

TEST(Resources, ManifestAsksForCommonControls6AsInvokerAndNoDpiAwareness) {
    const std::string Manifest = ResourceBytes(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(Manifest.empty()) << "no RT_MANIFEST 1";
    for (const char* Needed : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
                               "level=\"asInvoker\" uiAccess=\"false\""}) {
        EXPECT_NE(Manifest.find(Needed), std::string::npos) << Needed;
    }
    // No DPI awareness of any kind: Windows scales the 96-dpi window as a whole.
    EXPECT_EQ(Manifest.find("dpiAware"), std::string::npos);
    EXPECT_EQ(Manifest.find("dpiAwareness"), std::string::npos);
}

TEST(Resources, ManifestGivesTheProcessCommonControls6) {
    // The loader reads the manifest when the process starts and loads the comctl32 that it
    // names, the side-by-side assembly of version 6, not the system folder's version 5. (Its
    // DllGetVersion would say so on Windows; Wine's answers 5 for both.)
    INITCOMMONCONTROLSEX Classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    ASSERT_TRUE(::InitCommonControlsEx(&Classes));
    const HMODULE Controls = ::GetModuleHandleW(L"comctl32.dll");
    ASSERT_NE(Controls, nullptr);
    wchar_t Path[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(Controls, Path, MAX_PATH), 0u);
    std::wstring Lower = Path;
    ::CharLowerBuffW(Lower.data(), static_cast<DWORD>(Lower.size()));
    EXPECT_NE(Lower.find(L"\\winsxs\\"), std::wstring::npos) << Lower;
    EXPECT_NE(Lower.find(L"common-controls_6595b64144ccf1df_6."), std::wstring::npos) << Lower;
}

TEST(Resources, MainIconHoldsEverySize) {
    // The icon group: its directory lists one image per rendered size.
    const std::string Group = ResourceBytes(L"MAINICON", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_GE(Group.size(), 6u) << "no icon group MAINICON";
    const auto Count = static_cast<std::size_t>(static_cast<unsigned char>(Group[4]) |
                                                static_cast<unsigned char>(Group[5]) << 8);
    std::vector<int> Sizes;
    for (std::size_t I = 0; I < Count && 6 + 14 * (I + 1) <= Group.size(); ++I) {
        const int Width = static_cast<unsigned char>(Group[6 + 14 * I]);
        Sizes.push_back(Width == 0 ? 256 : Width);
    }
    EXPECT_EQ(Sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
    // And the system can load it at the sizes a window and its taskbar button ask for.
    for (const int Size : {16, 32, 48, 256}) {
        const HANDLE Icon = ::LoadImageW(::GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, Size,
                                         Size, LR_DEFAULTCOLOR);
        EXPECT_NE(Icon, nullptr) << Size;
        if (Icon != nullptr) {
            ::DestroyIcon(static_cast<HICON>(Icon));
        }
    }
}

TEST(Resources, VersionRecordIs1000InEnglishUnitedStatesAndNothingElse) {
    wchar_t Path[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(nullptr, Path, MAX_PATH), 0u);
    DWORD Ignored = 0;
    const DWORD Size = ::GetFileVersionInfoSizeW(Path, &Ignored);
    ASSERT_GT(Size, 0u);
    std::vector<char> Data(Size);
    ASSERT_TRUE(::GetFileVersionInfoW(Path, 0, Size, Data.data()));

    VS_FIXEDFILEINFO* Fixed = nullptr;
    UINT Length = 0;
    ASSERT_TRUE(::VerQueryValueW(Data.data(), L"\\", reinterpret_cast<void**>(&Fixed), &Length));
    EXPECT_EQ(Fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(Fixed->dwFileVersionLS, 0x00000000u);
    EXPECT_EQ(Fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(Fixed->dwProductVersionLS, 0x00000000u);

    WORD* Translation = nullptr;
    ASSERT_TRUE(::VerQueryValueW(Data.data(), L"\\VarFileInfo\\Translation",
                                 reinterpret_cast<void**>(&Translation), &Length));
    ASSERT_EQ(Length, 4u) << "one language only";
    EXPECT_EQ(Translation[0], 0x0409);
    EXPECT_EQ(Translation[1], 1252);

    for (const wchar_t* Name : {L"FileVersion", L"ProductVersion"}) {
        wchar_t* Value = nullptr;
        ASSERT_TRUE(::VerQueryValueW(Data.data(),
                                     (std::wstring(L"\\StringFileInfo\\040904E4\\") + Name).c_str(),
                                     reinterpret_cast<void**>(&Value), &Length));
        EXPECT_EQ(std::wstring(Value), L"1.0.0.0");
    }
    for (const wchar_t* Absent : {L"CompanyName", L"FileDescription", L"ProductName",
                                  L"LegalCopyright", L"OriginalFilename", L"InternalName"}) {
        wchar_t* Value = nullptr;
        EXPECT_FALSE(::VerQueryValueW(
            Data.data(), (std::wstring(L"\\StringFileInfo\\040904E4\\") + Absent).c_str(),
            reinterpret_cast<void**>(&Value), &Length))
            << "no other entries";
    }
}

} // namespace
