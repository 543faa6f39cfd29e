// SPDX-License-Identifier: GPL-3.0-or-later
// Loading one list of 1,000,000 entries, in each encoding a list file can have, against the
// baseline of reading the same file with std::getline into a std::vector<std::string> that
// keeps every line and decodes nothing. The goal is a ratio of at most 1.5.
//
// At the end the program prints, for each file, both speeds and the ratio of the two times.

#include "wordlists/list_files.h"
#include "wordlists/word_lists.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kvotarium::wordlists;

namespace fs = std::filesystem;

constexpr int EntryCount = 1'000'000;

// One Norwegian entry with a running number, about 30 characters: "0000042 klarer å åpne én
// pakke". Mostly ASCII with three non-ASCII letters, as real lists are.
std::u16string Entry(int Number) {
    std::u16string Digits;
    for (int I = 0, N = Number; I < 7; ++I, N /= 10) {
        Digits.insert(Digits.begin(), static_cast<char16_t>(u'0' + N % 10));
    }
    return Digits + u" klarer \u00e5 \u00e5pne \u00e9n pakke";
}

struct ListFile {
    const char* Label;
    fs::path Path;
    std::size_t Size = 0;
};

class Files {
public:
    Files() {
        std::string Template = (fs::temp_directory_path() / "kvotarium-bench-XXXXXX").string();
        if (::mkdtemp(Template.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        Dir = Template;
        std::string Ansi;
        std::string Utf8 = "\xEF\xBB\xBF";
        std::string Utf16 = "\xFF\xFE";
        for (int I = 0; I < EntryCount; ++I) {
            const std::u16string Text = Entry(I) + u"\r\n";
            Ansi += EncodeWindows1252(Text);
            Utf8 += kvotarium_detail::Utf16ToUtf8(Text);
            for (char16_t Unit : Text) {
                Utf16 += static_cast<char>(Unit & 0xFF);
                Utf16 += static_cast<char>(Unit >> 8);
            }
        }
        All = {Make("windows-1252", Ansi), Make("utf-8-bom", Utf8), Make("utf-16-le", Utf16)};
    }
    ~Files() { fs::remove_all(Dir); }

    std::vector<ListFile> All;

private:
    ListFile Make(const char* Label, const std::string& Bytes) {
        ListFile File{Label, Dir / (std::string(Label) + ".txt"), Bytes.size()};
        std::ofstream(File.Path, std::ios::binary) << Bytes;
        return File;
    }
    fs::path Dir;
};

Files& TheFiles() {
    static Files Instance;
    return Instance;
}

void LoadListFileBench(benchmark::State& State, const ListFile* File) {
    const std::string Path = File->Path.string();
    for (auto _ : State) {
        std::vector<std::u16string> Entries = LoadListFile(Path);
        if (Entries.size() != EntryCount) {
            State.SkipWithError("wrong number of entries");
            break;
        }
        benchmark::DoNotOptimize(Entries.data());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * File->Size));
}

void GetlineBaseline(benchmark::State& State, const ListFile* File) {
    for (auto _ : State) {
        std::ifstream In(File->Path, std::ios::binary);
        std::vector<std::string> Lines;
        std::string Line;
        while (std::getline(In, Line)) {
            Lines.push_back(Line);
        }
        benchmark::DoNotOptimize(Lines.data());
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * File->Size));
}

// Remembers each benchmark's time per iteration (the median when repeated), wall clock and
// processor, to print the ratios when all have run. The processor time is the steadier figure
// on a shared machine.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double Real = 0;
        double Cpu = 0;
    };
    void ReportRuns(const std::vector<Run>& Runs) override {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            const bool Single = R.run_type == Run::RT_Iteration && !R.error_occurred;
            const bool Median = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
            if (Single || Median) {
                ByName[R.run_name.function_name] = {R.GetAdjustedRealTime(),
                                                    R.GetAdjustedCPUTime()};
            }
        }
    }
    std::map<std::string, Times> ByName; // in the benchmarks' unit (ms)
};

} // namespace

int main(int argc, char** argv) {
    // glibc adapts its trim threshold to the largest block freed so far. Here it settles
    // between the two sides' footprints (about 48 MB of short strings for getline, 80 MB of
    // UTF-16 strings for the loader), so the loader's heap is handed back to the system and
    // faulted in again on every iteration while the baseline's is kept: a difference in the
    // allocator's bookkeeping, not in the work. Fixed thresholds let both sides run warm.
    // KVOTARIUM_BENCH_GLIBC_DEFAULTS=1 keeps glibc's own behaviour, for comparison.
    const char* Defaults = std::getenv("KVOTARIUM_BENCH_GLIBC_DEFAULTS");
    if (Defaults == nullptr || std::string(Defaults) != "1") {
        ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
        ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    for (const ListFile& File : TheFiles().All) {
        benchmark::RegisterBenchmark((std::string("LoadListFile/") + File.Label).c_str(),
                                     LoadListFileBench, &File)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("GetlineBaseline/") + File.Label).c_str(),
                                     GetlineBaseline, &File)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);

    std::printf("\n%-14s %7s %11s %14s %11s %10s\n", "file", "MB", "load MB/s", "getline MB/s",
                "ratio wall", "ratio cpu");
    for (const ListFile& File : TheFiles().All) {
        const auto Load = Reporter.ByName.find(std::string("LoadListFile/") + File.Label);
        const auto Base = Reporter.ByName.find(std::string("GetlineBaseline/") + File.Label);
        if (Load == Reporter.ByName.end() || Base == Reporter.ByName.end()) {
            continue;
        }
        const double Megabytes = static_cast<double>(File.Size) / 1e6;
        std::printf("%-14s %7.1f %11.0f %14.0f %11.2f %10.2f\n", File.Label, Megabytes,
                    Megabytes / (Load->second.Real / 1e3), Megabytes / (Base->second.Real / 1e3),
                    Load->second.Real / Base->second.Real, Load->second.Cpu / Base->second.Cpu);
    }
    benchmark::Shutdown();
    return 0;
}
