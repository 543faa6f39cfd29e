// SPDX-License-Identifier: GPL-3.0-or-later
// The list files through the Win32 seam, on a real file system (under Wine in CI), each test in
// a fresh temporary working directory reached by its wide name.

#include "list_outcome.h"
#include "wordlists/list_files.h"
#include "wordlists/word_lists.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

using namespace kvotarium::wordlists;
using namespace kvotarium_test;

std::u16string FromWide(std::wstring_view Text) {
    return {Text.begin(), Text.end()};
}

// A fresh directory whose name holds æ, ø and å, made the working directory by its wide name.
class ListDirectory : public testing::Test {
protected:
    void SetUp() override {
        wchar_t Temp[MAX_PATH];
        ASSERT_NE(::GetTempPathW(MAX_PATH, Temp), 0u);
        Dir = Temp + std::wstring(L"kvotarium-\u00e6\u00f8\u00e5-") +
              std::to_wstring(::GetCurrentProcessId());
        ASSERT_TRUE(::CreateDirectoryW(Dir.c_str(), nullptr)) << ::GetLastError();
        wchar_t Here[MAX_PATH];
        ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH, Here), 0u);
        Previous = Here;
        ASSERT_TRUE(::SetCurrentDirectoryW(Dir.c_str())) << ::GetLastError();
    }

    void TearDown() override {
        EXPECT_TRUE(::SetCurrentDirectoryW(Previous.c_str()));
        RemoveTree(Dir);
    }

    static void RemoveTree(const std::wstring& Path) {
        ::SetFileAttributesW(Path.c_str(), FILE_ATTRIBUTE_NORMAL);
        WIN32_FIND_DATAW Found;
        const HANDLE Search = ::FindFirstFileW((Path + L"\\*").c_str(), &Found);
        if (Search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring Name = Found.cFileName;
                if (Name == L"." || Name == L"..") {
                    continue;
                }
                const std::wstring Child = Path + L"\\" + Name;
                if ((Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                    RemoveTree(Child);
                } else {
                    ::SetFileAttributesW(Child.c_str(), FILE_ATTRIBUTE_NORMAL);
                    ::DeleteFileW(Child.c_str());
                }
            } while (::FindNextFileW(Search, &Found));
            ::FindClose(Search);
        }
        ::RemoveDirectoryW(Path.c_str());
    }

    static void Write(const wchar_t* Name, const std::string& Bytes) {
        const HANDLE File = ::CreateFileW(Name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(File, INVALID_HANDLE_VALUE) << ::GetLastError();
        DWORD Written = 0;
        ::WriteFile(File, Bytes.data(), static_cast<DWORD>(Bytes.size()), &Written, nullptr);
        ::CloseHandle(File);
        ASSERT_EQ(Written, Bytes.size());
    }

    // The file's bytes, or "<missing>".
    static std::string Read(const wchar_t* Name) {
        const HANDLE File = ::CreateFileW(Name, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (File == INVALID_HANDLE_VALUE) {
            return "<missing>";
        }
        std::string Bytes(4096, '\0');
        DWORD Got = 0;
        ::ReadFile(File, Bytes.data(), static_cast<DWORD>(Bytes.size()), &Got, nullptr);
        ::CloseHandle(File);
        Bytes.resize(Got);
        return Bytes;
    }

    static FILETIME WriteTime(const wchar_t* Name) {
        WIN32_FILE_ATTRIBUTE_DATA Data{};
        EXPECT_TRUE(::GetFileAttributesExW(Name, GetFileExInfoStandard, &Data)) << Name;
        return Data.ftLastWriteTime;
    }

    std::u16string FullPath(const wchar_t* Name) const { return FromWide(Dir + L"\\" + Name); }

    std::wstring Dir;
    std::wstring Previous;
};

bool AnsiIs1252() {
    return ::GetACP() == 1252;
}

// --- The whole start-up sequence ------------------------------------------------------------

TEST_F(ListDirectory, EmptyDirectoryGetsFourFilesAndASecondStartWritesNothing) {
    EXPECT_EQ(LoadOutcome(), "ok: " + DefaultLists);
    // The ANSI code page of GetACP(), CR LF, no byte-order mark.
    EXPECT_EQ(Read(L"mengde.txt"), "1\r\n");
    EXPECT_EQ(Read(L"enhet.txt"), "kvinner\r\n");
    EXPECT_EQ(Read(L"gjerning.txt"), EncodeAnsi(WordListTable[2].DefaultEntry) + "\r\n");
    EXPECT_EQ(Read(L"tidsenhet.txt"), EncodeAnsi(WordListTable[3].DefaultEntry) + "\r\n");
    if (AnsiIs1252()) {
        EXPECT_EQ(Read(L"gjerning.txt"), "klarer \xE5 \xE5pne \xE9n pakke i l\xF8pet av\r\n");
        EXPECT_EQ(Read(L"tidsenhet.txt"), "\xE5r\r\n");
    }
    const FILETIME Before = WriteTime(L"gjerning.txt");
    ::Sleep(20);
    EXPECT_EQ(LoadOutcome(), "ok: " + DefaultLists);
    const FILETIME After = WriteTime(L"gjerning.txt");
    EXPECT_EQ(::CompareFileTime(&Before, &After), 0) << "an existing list was written again";
}

TEST_F(ListDirectory, ExistingListsAreReadWithTheirMarksAndTheAnsiCodePage) {
    Write(L"mengde.txt", "2,5\r\n\r\n3");                            // ANSI, an empty entry
    Write(L"enhet.txt", "\xEF\xBB\xBF\xC3\xA5r\n");                  // UTF-8 with its mark
    Write(L"gjerning.txt", std::string("\xFF\xFE\xE5\x00r\x00", 6)); // UTF-16 LE
    Write(L"tidsenhet.txt", "");                                     // empty: an empty list
    EXPECT_EQ(LoadOutcome(), "ok: [2,5||3] [\u00e5r] [\u00e5r] []");
}

// --- Creating a missing list ---------------------------------------------------------------

TEST_F(ListDirectory, CreateNewLeavesAFileThatAppearedMeanwhileAsItIs) {
    // The existence test said no, then another program made the file: never emptied.
    Write(L"mengde.txt", "7\r\n8");
    const FILETIME Before = WriteTime(L"mengde.txt");
    EXPECT_EQ(Outcome([] {
                  CreateListFile("mengde.txt", u"1");
                  return std::string("created");
              }),
              "ok: created");
    EXPECT_EQ(Read(L"mengde.txt"), "7\r\n8");
    const FILETIME After = WriteTime(L"mengde.txt");
    EXPECT_EQ(::CompareFileTime(&Before, &After), 0);
}

TEST_F(ListDirectory, FolderInAListsPlaceIsMissingAndCannotBeCreated) {
    ASSERT_TRUE(::CreateDirectoryW(L"enhet.txt", nullptr));
    EXPECT_FALSE(FileExists("enhet.txt"));
    // mengde.txt, handled before it, is created; nothing after it is touched.
    EXPECT_EQ(LoadOutcome(), "EInOutError(5): File access denied");
    EXPECT_EQ(Read(L"mengde.txt"), "1\r\n");
    EXPECT_EQ(Read(L"gjerning.txt"), "<missing>");
    EXPECT_EQ(Read(L"tidsenhet.txt"), "<missing>");
}

TEST_F(ListDirectory, FolderThatRefusesNewFilesGivesFileAccessDenied) {
    // The build's immutable folder (tests/wordlists/CMakeLists.txt) when there is one, else a
    // folder of our own marked read-only.
    std::wstring Folder = L"fast";
    if (const wchar_t* Given = ::_wgetenv(L"KVOTARIUM_REFUSING_FOLDER")) {
        Folder = Given;
    } else {
        ASSERT_TRUE(::CreateDirectoryW(Folder.c_str(), nullptr));
        ASSERT_TRUE(::SetFileAttributesW(Folder.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    // Windows keeps the read-only attribute on a folder for the shell only, and Wine run as
    // root writes through the permission bits it maps the attribute to: probe before testing.
    const HANDLE Probe = ::CreateFileW((Folder + L"\\probe").c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD ProbeError = ::GetLastError();
    if (Probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(Probe);
        ::DeleteFileW((Folder + L"\\probe").c_str());
        GTEST_SKIP() << "no folder here refuses new files: Windows lets the user write into a "
                        "read-only folder, Wine run as root does too, and this machine made no "
                        "immutable folder (chattr +i)";
    }
    ASSERT_EQ(ProbeError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(::SetCurrentDirectoryW(Folder.c_str()));
    EXPECT_EQ(LoadOutcome(), "EInOutError(5): File access denied");
    EXPECT_EQ(Read(L"mengde.txt"), "<missing>");
}

TEST_F(ListDirectory, MissingPathNamesTheFileLikeLinux) {
    const std::string Outcome3 = Outcome([] {
        CreateListFile("ingen-mappe\\mengde.txt", u"1");
        return std::string("created");
    });
    EXPECT_EQ(Outcome3, "EInOutError(3): Cannot create file \"" +
                            Utf8(FullPath(L"ingen-mappe\\mengde.txt")) + "\". " +
                            Utf8(SystemErrorText(ERROR_PATH_NOT_FOUND)));
}

// --- Loading -------------------------------------------------------------------------------

TEST_F(ListDirectory, ListHeldOpenForWritingCannotBeReadAndNamesItsFullPath) {
    ASSERT_EQ(LoadOutcome(), "ok: " + DefaultLists);
    // Another program writes the file and lets others read and write it too: our reader lets
    // others read only, so it may not open the file meanwhile.
    const HANDLE Writer =
        ::CreateFileW(L"gjerning.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Writer, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FileExists("gjerning.txt"));
    const std::string Got = LoadOutcome();
    ::CloseHandle(Writer);
    // The folder's æøå come through whole: names are wide from end to end.
    EXPECT_EQ(Got, "EFOpenError: Cannot open file \"" + Utf8(FullPath(L"gjerning.txt")) + "\". " +
                       Utf8(SystemErrorText(ERROR_SHARING_VIOLATION)));
    EXPECT_NE(Got.find("kvotarium-\u00e6\u00f8\u00e5-"), std::string::npos);
}

TEST_F(ListDirectory, ReadOnlyListIsReadNormally) {
    Write(L"mengde.txt", "4\r\n");
    ASSERT_TRUE(::SetFileAttributesW(L"mengde.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(LoadOutcome(), "ok: [4] [kvinner] [klarer \u00e5 \u00e5pne \u00e9n pakke i "
                             "l\u00f8pet av] [\u00e5r]");
}

// --- Existence test ------------------------------------------------------------------------

TEST_F(ListDirectory, ExistenceTest) {
    Write(L"fil.txt", "x");
    ASSERT_TRUE(::CreateDirectoryW(L"mappe.txt", nullptr));
    struct Row {
        const char* Name;
        bool Exists;
    };
    for (const Row& Case : {
             Row{"fil.txt", true}, Row{"mappe.txt", false}, // a folder counts as missing
             Row{"borte.txt", false},                       // error 2
             Row{"borte\\fil.txt", false},                  // error 3
             Row{"ugyldig<navn>.txt", false},               // error 123
             Row{"fil.txt\\", false},                       // a file used as a folder
             Row{"\xC3\xA6\xC3\xB8\xC3\xA5.txt", false},    // a wide name that is not there
         }) {
        EXPECT_EQ(FileExists(Case.Name), Case.Exists) << Case.Name;
    }
    Write(L"\u00e6\u00f8\u00e5.txt", "x");
    EXPECT_TRUE(FileExists("\xC3\xA6\xC3\xB8\xC3\xA5.txt")) << "UTF-8 names reach the wide call";
}

// --- Code page and failure texts ----------------------------------------------------------

TEST(AnsiCodePage, RoundTripOfTheDefaultEntriesAndBestFit) {
    for (const WordListInfo& Info : WordListTable) {
        const std::string Bytes = EncodeAnsi(Info.DefaultEntry) + "\r\n";
        EXPECT_EQ(DecodeWordList(Bytes),
                  std::vector<std::u16string>{std::u16string(Info.DefaultEntry)})
            << Info.FileName;
    }
    if (!AnsiIs1252()) {
        GTEST_SKIP() << "the best-fit rows are Windows-1252's; the ANSI code page is "
                     << ::GetACP();
    }
    // Every byte but NUL, CR and LF reads as one character and writes back as itself.
    std::string Bytes;
    for (int Byte = 1; Byte < 256; ++Byte) {
        if (Byte != 0x0A && Byte != 0x0D) {
            Bytes += static_cast<char>(Byte);
        }
    }
    const auto Decoded = DecodeWordList(Bytes);
    ASSERT_EQ(Decoded.size(), 1u);
    EXPECT_EQ(EncodeAnsi(Decoded[0]), Bytes);
    // The system's conversion, no flags: a best-fit character where it has one (a macron a
    // becomes a), else the default character.
    EXPECT_EQ(EncodeAnsi(u"\u20ac\u0101\u4e00x"), "\x80"
                                                  "a?x");
}

TEST(FailureTexts, InOutErrorByCode) {
    struct Row {
        unsigned long Code;
        const char* Message;
    };
    for (const Row& Case : {
             Row{2, "The specified file was not found"}, Row{4, "Too many open files"},
             Row{5, "File access denied"}, Row{100, "Read beyond end of file"},
             Row{101, "Disk full"}, Row{106, "Invalid numeric input"},
             Row{32, "I/O error 32"},   // a sharing violation
             Row{112, "I/O error 112"}, // a full disk
             Row{19, "I/O error 19"},   // a write-protected medium
         }) {
        const EInOutError Failure = InOutErrorFor(Case.Code, "mengde.txt");
        EXPECT_EQ(Failure.ErrorCode, static_cast<int>(Case.Code));
        EXPECT_STREQ(Failure.what(), Case.Message);
    }
}

TEST(FailureTexts, SystemTextsAreEnglishAndCutAtTheEnd) {
    for (const unsigned long Code : {2ul, 3ul, 5ul, 32ul, 112ul}) {
        const std::u16string Text = SystemErrorText(Code);
        ASSERT_FALSE(Text.empty()) << Code;
        EXPECT_NE(Text.back(), u'.') << Code;
        EXPECT_GT(Text.back(), u' ') << Code;
    }
    // Wine and Windows word it alike for a missing file.
    EXPECT_NE(Utf8(SystemErrorText(2)).find("ile"), std::string::npos) << Utf8(SystemErrorText(2));
    EXPECT_EQ(SystemErrorText(0xDEADBEEF), u"Unknown error 3735928559");
}

} // namespace
