// SPDX-License-Identifier: GPL-3.0-or-later
// The core's worked solution as a line-by-line service, for the end-to-end tests' oracle
// (monkey.py): the expected answer and memo come from the same SolveProportion the program
// links, applied to the texts and selections the oracle says the boxes have.
//
// Each request is one line: the decimal separator, then six pairs "selected text" (selected is
// 0 or 1), every text and the separator in hexadecimal UTF-8, separated by spaces. Each answer
// is one line: "none" (some box has no selection), "ok <answer> <line0> ... <line5>" or
// "fail <message>", texts in hexadecimal UTF-8.

#include "core/worked_solution.h"

#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string FromHex(const std::string& Hex) {
    std::string Bytes;
    for (std::size_t I = 0; I + 1 < Hex.size(); I += 2) {
        Bytes += static_cast<char>(std::stoi(Hex.substr(I, 2), nullptr, 16));
    }
    return Bytes;
}

std::string ToHex(const std::string& Bytes) {
    static const char Digits[] = "0123456789abcdef";
    std::string Hex;
    for (const unsigned char Byte : Bytes) {
        Hex += Digits[Byte >> 4];
        Hex += Digits[Byte & 15];
    }
    return Hex.empty() ? "-" : Hex;
}

std::u16string Utf16(const std::string& Utf8) {
    std::u16string Out;
    for (std::size_t I = 0; I < Utf8.size();) {
        const auto Lead = static_cast<unsigned char>(Utf8[I]);
        const int Length = Lead < 0x80 ? 1 : Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : 4;
        char32_t C = Length == 1   ? Lead
                     : Length == 2 ? Lead & 0x1Fu
                     : Length == 3 ? Lead & 0x0Fu
                                   : Lead & 0x07u;
        for (int K = 1; K < Length && I + static_cast<std::size_t>(K) < Utf8.size(); ++K) {
            C = (C << 6) |
                (static_cast<unsigned char>(Utf8[I + static_cast<std::size_t>(K)]) & 0x3Fu);
        }
        I += static_cast<std::size_t>(Length);
        if (C >= 0x10000) {
            C -= 0x10000;
            Out += static_cast<char16_t>(0xD800 + (C >> 10));
            Out += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
        } else {
            Out += static_cast<char16_t>(C);
        }
    }
    return Out;
}

std::string Field(std::istringstream& In) {
    std::string Hex;
    In >> Hex;
    return Hex == "-" ? std::string() : FromHex(Hex);
}

} // namespace

int main() {
    std::string Request;
    while (std::getline(std::cin, Request)) {
        std::istringstream In(Request);
        TFormatSettings Settings;
        Settings.DecimalSeparator = Utf16(Field(In)).at(0);
        ProportionChoice Choice;
        for (auto& Box : Choice.Boxes) {
            int Selected = 0;
            In >> Selected;
            Box.Selected = Selected != 0;
            Box.Text = Utf16(Field(In));
        }
        try {
            const auto Solution = SolveProportion(Choice, Settings);
            if (!Solution) {
                std::cout << "none\n";
            } else {
                std::cout << "ok " << ToHex(kvotarium_detail::Utf16ToUtf8(Solution->Answer));
                for (const std::u16string& Line : Solution->Lines) {
                    std::cout << ' ' << ToHex(kvotarium_detail::Utf16ToUtf8(Line));
                }
                std::cout << '\n';
            }
        } catch (const Exception& E) {
            std::cout << "fail " << ToHex(E.what()) << '\n';
        }
        std::cout.flush();
    }
    return 0;
}
