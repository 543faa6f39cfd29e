// SPDX-License-Identifier: GPL-3.0-or-later
// The design font's tallest and deepest letters drawn whole in every field of the Win32 window
// that shows a list's text, under Wine at 96 dpi: each field's pixels, as the X display shows
// them, against the same text drawn with DrawTextW in the field's own font on a bitmap tall
// enough for any letter.
//
// Tahoma's line metrics do not bound its letters: È reaches 2090 units above the baseline, more
// than its Windows ascent (usWinAscent 2049), and a field or a list row that clips to its line
// would cut the top off it.
#include "tahoma_letters.h"
#include "win32_window_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// An area's pixels, read back from the screen or drawn in memory, as 0x00RRGGBB.
struct TPixels {
    int Width = 0;
    int Height = 0;
    std::vector<DWORD> Rgb;
};

// The first and last rows that hold ink, -1 for none.
struct TInk {
    int Top = -1;
    int Bottom = -1;
    int Height() const { return Top < 0 ? 0 : Bottom - Top + 1; }
};

int Lightness(DWORD Rgb) {
    const int R = static_cast<int>((Rgb >> 16) & 0xFF);
    const int G = static_cast<int>((Rgb >> 8) & 0xFF);
    const int B = static_cast<int>(Rgb & 0xFF);
    return (std::max({R, G, B}) + std::min({R, G, B})) / 2;
}

// The background is the area's commonest colour, the text's the one farthest from it in
// lightness; a pixel is ink when it differs from the background by more than a quarter of that
// contrast, so the faint rows of antialiasing at a letter's top and bottom count and a lighter
// shade of a frame does not.
TInk InkRows(const TPixels& Pixels) {
    std::map<DWORD, int> Counts;
    for (const DWORD Rgb : Pixels.Rgb) {
        ++Counts[Rgb];
    }
    const DWORD Background =
        std::max_element(Counts.begin(), Counts.end(), [](const auto& A, const auto& B) {
            return A.second < B.second;
        })->first;
    int Contrast = 0;
    for (const DWORD Rgb : Pixels.Rgb) {
        Contrast = std::max(Contrast, std::abs(Lightness(Rgb) - Lightness(Background)));
    }
    TInk Ink;
    for (int Y = 0; Y < Pixels.Height; ++Y) {
        for (int X = 0; X < Pixels.Width; ++X) {
            const DWORD Rgb =
                Pixels.Rgb[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Pixels.Width) +
                           static_cast<std::size_t>(X)];
            if (4 * std::abs(Lightness(Rgb) - Lightness(Background)) > Contrast) {
                Ink.Top = Ink.Top < 0 ? Y : Ink.Top;
                Ink.Bottom = Y;
                break;
            }
        }
    }
    return Ink;
}

// A 32-bit top-down bitmap selected into a memory DC for its lifetime.
class TBitmap {
public:
    TBitmap(int Width, int Height) : FWidth(Width), FHeight(Height) {
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof Info.bmiHeader;
        Info.bmiHeader.biWidth = Width;
        Info.bmiHeader.biHeight = -Height;
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        Info.bmiHeader.biCompression = BI_RGB;
        FDc = ::CreateCompatibleDC(nullptr);
        FBitmap = ::CreateDIBSection(FDc, &Info, DIB_RGB_COLORS, &FBits, nullptr, 0);
        FOld = ::SelectObject(FDc, FBitmap);
    }
    ~TBitmap() {
        ::SelectObject(FDc, FOld);
        ::DeleteObject(FBitmap);
        ::DeleteDC(FDc);
    }
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    HDC Dc() const { return FDc; }
    TPixels Pixels() const {
        ::GdiFlush();
        const auto* Bits = static_cast<const DWORD*>(FBits);
        TPixels Result{FWidth, FHeight, {}};
        for (int I = 0; I < FWidth * FHeight; ++I) {
            Result.Rgb.push_back(Bits[I] & 0xFFFFFF);
        }
        return Result;
    }

private:
    int FWidth;
    int FHeight;
    HDC FDc = nullptr;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOld = nullptr;
    void* FBits = nullptr;
};

// What the screen shows of Area of the window's client area, once the window has painted.
TPixels Shown(HWND Window, const RECT& Area) {
    ::RedrawWindow(Window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Win32Driver().Pump();
    ::GdiFlush();
    const int Width = Area.right - Area.left;
    const int Height = Area.bottom - Area.top;
    TBitmap Copy(Width, Height);
    HDC Screen = ::GetDC(Window);
    ::BitBlt(Copy.Dc(), 0, 0, Width, Height, Screen, Area.left, Area.top, SRCCOPY);
    ::ReleaseDC(Window, Screen);
    return Copy.Pixels();
}

TPixels ShownClient(HWND Window) {
    RECT Client{};
    ::GetClientRect(Window, &Client);
    return Shown(Window, Client);
}

// Text (lines ended by CR LF, as the memo holds them) drawn in Font with no field around it,
// black on white, with a margin of a whole line above and below.
TPixels Alone(const std::u16string& Text, HFONT Font) {
    TBitmap Page(1600, 400);
    RECT All{0, 0, 1600, 400};
    ::FillRect(Page.Dc(), &All, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    HGDIOBJ Old = ::SelectObject(Page.Dc(), Font);
    ::SetTextColor(Page.Dc(), RGB(0, 0, 0));
    ::SetBkMode(Page.Dc(), TRANSPARENT);
    RECT Place{40, 40, 1560, 360};
    ::DrawTextW(Page.Dc(), reinterpret_cast<const wchar_t*>(Text.c_str()),
                static_cast<int>(Text.size()), &Place, DT_LEFT | DT_TOP | DT_NOPREFIX | DT_NOCLIP);
    ::SelectObject(Page.Dc(), Old);
    return Page.Pixels();
}

HFONT FontOf(HWND Window) {
    // WM_GETFONT answers with the font's handle in its result.
    return reinterpret_cast<HFONT>( // NOLINT(performance-no-int-to-ptr)
        ::SendMessageW(Window, WM_GETFONT, 0, 0));
}

// One row, as on Qt: whether Wine smooths the font's edges is the prefix's setting, and a
// smoothed edge's faintest row may fall on either side of the quarter-contrast line. A letter
// cut by its field loses more: a box field made 8 pixels high by hand showed 8 rows of È's 11.
constexpr int Tolerance = 1;

class Win32LetterInkTest : public WindowScenario,
                           public testing::WithParamInterface<const char16_t*> {
protected:
    void SetUp() override {
        // As on Qt: numbers and the letter in the quantities' list, the letter alone in the
        // others, in UTF-8 with its byte-order mark.
        std::string Letter;
        for (const char16_t C : std::u16string(GetParam())) {
            if (C < 0x80) {
                Letter += static_cast<char>(C);
            } else if (C < 0x800) {
                Letter += static_cast<char>(0xC0 | (C >> 6));
                Letter += static_cast<char>(0x80 | (C & 0x3F));
            }
        }
        ASSERT_FALSE(Letter.empty());
        const std::string Bom = "\xEF\xBB\xBF";
        TemporaryWorkingFolder::Write("mengde.txt", Bom + "2\r\n3\r\n4\r\n" + Letter);
        for (const char* Name : {"enhet.txt", "tidsenhet.txt", "gjerning.txt"}) {
            TemporaryWorkingFolder::Write(Name, Bom + Letter);
        }
        Start();
    }

    void Expect(const std::string& Field, const TPixels& OnScreen, const TPixels& Reference) {
        const TInk Ink = InkRows(OnScreen);
        const TInk AloneInk = InkRows(Reference);
        std::printf("ink U+%04X %-12s: shown rows %d-%d (%d) of %d, alone %d\n",
                    static_cast<unsigned>(GetParam()[0]), Field.c_str(), Ink.Top, Ink.Bottom,
                    Ink.Height(), OnScreen.Height, AloneInk.Height());
        EXPECT_GT(AloneInk.Height(), 0) << Field << ": the reference drew nothing";
        EXPECT_GE(Ink.Height(), AloneInk.Height() - Tolerance)
            << Field << ": the letter's ink is " << Ink.Height() << " pixels tall (rows " << Ink.Top
            << " to " << Ink.Bottom << "), drawn on its own " << AloneInk.Height();
    }

    // A field's client area: inside its border, where the control draws its text.
    void MeasureField(HWND Field, const std::string& Name) {
        ::SetFocus(Win32Window(Form->Button2));
        Driver.Settle();
        Expect(Name, ShownClient(Field), Alone(TWin32WindowDriver::TextOf(Field), FontOf(Field)));
    }

    // The open list's row, highlighted as the selected entry is.
    void MeasureListRow(TComboBox* Box, int Row, const std::string& Name) {
        HWND Combo = Win32Window(Box);
        const auto [List, Item] = TWin32WindowDriver::DropDownRow(Combo, Row);
        Driver.Settle();
        const TPixels OnScreen = Shown(List, Item);
        const auto Length = static_cast<std::size_t>(
            ::SendMessageW(Combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(Row), 0));
        std::u16string Entry(Length + 1, u'\0');
        Entry.resize(
            static_cast<std::size_t>(::SendMessageW(Combo, CB_GETLBTEXT, static_cast<WPARAM>(Row),
                                                    reinterpret_cast<LPARAM>(Entry.data()))));
        ::SendMessageW(Combo, CB_SHOWDROPDOWN, FALSE, 0);
        Driver.Settle();
        Expect(Name, OnScreen, Alone(Entry, FontOf(List)));
    }
};

TEST_P(Win32LetterInkTest, DrawnWholeInEveryFieldThatShowsAList) {
    PickAll(0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(Failures.empty());
    const std::u16string Letter = GetParam();
    ASSERT_NE(Driver.TextOf(Form->Edit2).find(Letter), std::u16string::npos);
    MeasureField(Win32EditField(Form->ComboBox2), "ComboBox2");
    MeasureField(Win32EditField(Form->ComboBox4), "ComboBox4");
    MeasureField(Win32EditField(Form->ComboBox6), "ComboBox6");
    MeasureField(Win32Window(Form->Edit1), "Edit1");
    MeasureField(Win32Window(Form->Edit3), "Edit3");
    MeasureField(Win32Window(Form->Edit2), "Edit2");
    MeasureField(Win32Window(Form->Memo1), "Memo1");
    MeasureListRow(Form->ComboBox2, 0, "list row");

    // The letter in the quantity boxes: each pick fails (and its box is recorded).
    const std::pair<TComboBox*, const char*> Quantities[] = {{Form->ComboBox1, "ComboBox1"},
                                                             {Form->ComboBox3, "ComboBox3"},
                                                             {Form->ComboBox5, "ComboBox5"}};
    for (const auto& [Box, Name] : Quantities) {
        Driver.PickWithMouse(Box, 3);
        ASSERT_EQ(Driver.TextOf(Box), Letter);
        MeasureField(Win32EditField(Box), Name);
    }
    ASSERT_FALSE(Boxes.empty());
    ASSERT_NE(Boxes.back().Text.find(Letter), std::u16string::npos);
}

INSTANTIATE_TEST_SUITE_P(TahomasLetters, Win32LetterInkTest, testing::ValuesIn(TahomasLetters),
                         LetterCaseName);

} // namespace
