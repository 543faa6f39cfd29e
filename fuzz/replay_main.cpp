// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a fuzz target over its corpus without libFuzzer, so that every compiler builds the
// targets and every test run replays the seeds and the regression rows.
//
// Usage: <replayer> <file or directory>...  Directories are read recursively, in name order.
// Exits non-zero when no input was found (a missing corpus must not pass quietly); a broken
// property aborts, after the name of the input has been printed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

namespace {

std::vector<std::filesystem::path> Inputs(const std::filesystem::path& Path) {
    std::vector<std::filesystem::path> Found;
    if (std::filesystem::is_directory(Path)) {
        for (const auto& Entry : std::filesystem::recursive_directory_iterator(Path)) {
            if (Entry.is_regular_file()) {
                Found.push_back(Entry.path());
            }
        }
    } else if (std::filesystem::is_regular_file(Path)) {
        Found.push_back(Path);
    }
    std::sort(Found.begin(), Found.end());
    return Found;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t Replayed = 0;
    for (int A = 1; A < argc; ++A) {
        for (const std::filesystem::path& Input : Inputs(argv[A])) {
            std::ifstream File(Input, std::ios::binary);
            const std::vector<char> Bytes{std::istreambuf_iterator<char>(File),
                                          std::istreambuf_iterator<char>()};
            std::printf("%s\n", Input.c_str());
            std::fflush(stdout);
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(Bytes.data()),
                                   Bytes.size());
            ++Replayed;
        }
    }
    std::printf("replayed %zu inputs\n", Replayed);
    return Replayed == 0 ? 1 : 0;
}
