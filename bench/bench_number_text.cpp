// SPDX-License-Identifier: GPL-3.0-or-later
// StrToFloat against strtold and FloatToStr against snprintf("%.15Lg"), on the same inputs in
// one run. The libc routines are correctly rounded and so do different work; they are the
// yardstick, not a reference for the results.
//
//   bench_number_text --benchmark_min_time=0.5
//
// Each iteration handles one whole input set, so times compare per set.

#include "core/extended_format.h"
#include "core/number_text.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Times number reading and number writing as pairs, one side ours and the other libc's. Builder
// functions make each input set once, in a function-local static, so both sides of a pair walk the
// same values in the same order. The text sets feed ReadOurs and ReadLibc, and the binary values
// feed WriteOurs and WriteLibc. This setting gives our side the decimal point that libc uses in
// the C locale, which the program never changes.
const TFormatSettings Point{u'.'};

struct TextSet {
    std::vector<std::string> Narrow;
    std::vector<std::u16string> Wide;
};

TextSet MakeSet(const std::vector<std::string>& Texts) {
    TextSet Set;
    for (const std::string& T : Texts) {
        Set.Narrow.push_back(T);
        Set.Wide.emplace_back(T.begin(), T.end());
    }
    return Set;
}

std::string RandomDigits(std::mt19937_64& Random, int Count) {
    std::string S;
    for (int I = 0; I < Count; ++I) {
        S += static_cast<char>('0' + Random() % 10);
    }
    // A leading zero would not count as a significant digit, so it becomes 1 and the text keeps
    // its full Count of them.
    if (S[0] == '0') {
        S[0] = '1';
    }
    return S;
}

const TextSet& Short() {
    static const TextSet Set = MakeSet({"12", "2.5", "1", "100", "0.5", "-3", "7.25", "1000", "60",
                                        "24", "0.75", "365", "12.5", "-2", "3.14", "8"});
    return Set;
}

const TextSet& LongDigits() {
    static const TextSet Set = [] {
        // The fixed seed gives the same digits on every run.
        std::mt19937_64 Random(1);
        std::vector<std::string> Texts;
        for (int I = 0; I < 16; ++I) {
            // The first eight texts have 18 digits, the rest 36 (I = 8) to 50 (I = 15).
            const int Count = I < 8 ? 18 : 20 + I * 2;
            std::string Digits = RandomDigits(Random, Count);
            if (I % 2 == 1) {
                // The point lands after one to seven digits: I = 7 puts it after the first, I = 13
                // after the seventh.
                Digits.insert(static_cast<std::size_t>(1 + I % 7), ".");
            }
            Texts.push_back(Digits);
        }
        return MakeSet(Texts);
    }();
    return Set;
}

const TextSet& Exponents() {
    static const TextSet Set = [] {
        std::mt19937_64 Random(2);
        std::vector<std::string> Texts;
        for (int I = 0; I < 16; ++I) {
            // The cast comes before the subtraction because the remainder is unsigned and would
            // wrap below zero. The range is -4500 to 4499, so with at most eight digits before the
            // point the values stay below 10^4507, within the format's limit of about 10^4932.
            const int Exponent = static_cast<int>(Random() % 9000) - 4500;
            Texts.push_back(RandomDigits(Random, 1 + static_cast<int>(Random() % 8)) + "." +
                            RandomDigits(Random, static_cast<int>(Random() % 6) + 1) + "E" +
                            std::to_string(Exponent));
        }
        return MakeSet(Texts);
    }();
    return Set;
}

void ReadOurs(benchmark::State& State, const TextSet& Set) {
    for (auto _ : State) {
        for (const std::u16string& Text : Set.Wide) {
            benchmark::DoNotOptimize(StrToFloat(Text, Point));
        }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(Set.Wide.size()));
}

void ReadLibc(benchmark::State& State, const TextSet& Set) {
    for (auto _ : State) {
        for (const std::string& Text : Set.Narrow) {
            benchmark::DoNotOptimize(std::strtold(Text.c_str(), nullptr));
        }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(Set.Narrow.size()));
}

// The set is ready before the timed loop starts, so building it is not measured.
BENCHMARK_CAPTURE(ReadOurs, Short, Short());
BENCHMARK_CAPTURE(ReadLibc, Short, Short());
BENCHMARK_CAPTURE(ReadOurs, LongDigits, LongDigits());
BENCHMARK_CAPTURE(ReadLibc, LongDigits, LongDigits());
BENCHMARK_CAPTURE(ReadOurs, Exponents, Exponents());
BENCHMARK_CAPTURE(ReadLibc, Exponents, Exponents());

// Random finite values: half across the whole range, half between 10^-5 and 10^20.
const std::vector<Extended>& WriteValues() {
    static const std::vector<Extended> Values = [] {
        std::mt19937_64 Random(3);
        std::vector<Extended> V;
        for (int I = 0; I < 64; ++I) {
            // Even indexes leave out the biased exponents 0 and 32767, which hold zero, denormals,
            // infinities and NaNs.
            const int Low = I % 2 == 0 ? 1 : kvotarium::core::ExtendedFormat::ExponentBias - 16;
            const int High =
                I % 2 == 0 ? 32766 : kvotarium::core::ExtendedFormat::ExponentBias + 66;
            const auto Biased = static_cast<std::uint16_t>(
                Low + static_cast<int>(Random() % static_cast<std::uint64_t>(High - Low + 1)));
            // The format stores its leading one explicitly, so bit 63 must be set for a normal
            // number.
            const std::uint64_t Significand = Random() | (std::uint64_t{1} << 63);
            V.push_back(ExtendedFromBits(Biased, Significand));
        }
        return V;
    }();
    return Values;
}

// The same values as the C library's long double (the x87 format on x86-64, binary128 on arm64
// and s390x; both hold them exactly).
const std::vector<long double>& WriteValuesLibc() {
    static const std::vector<long double> Values = [] {
        std::vector<long double> V;
        for (const Extended Value : WriteValues()) {
            // The significand is taken as a whole number, hence the further 63. For 1.0 the
            // significand is 2^63 and the exponent -63, giving 1.
            const int Exponent = (ExtendedSignExponent(Value) & 0x7FFF) -
                                 kvotarium::core::ExtendedFormat::ExponentBias - 63;
            V.push_back(std::ldexp(static_cast<long double>(ExtendedSignificand(Value)), Exponent));
        }
        return V;
    }();
    return Values;
}

void WriteOurs(benchmark::State& State) {
    for (auto _ : State) {
        for (const Extended Value : WriteValues()) {
            benchmark::DoNotOptimize(FloatToStr(Value, Point));
        }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(WriteValues().size()));
}

void WriteLibc(benchmark::State& State) {
    char Buffer[64];
    for (auto _ : State) {
        for (const long double Value : WriteValuesLibc()) {
            benchmark::DoNotOptimize(std::snprintf(Buffer, sizeof Buffer, "%.15Lg", Value));
            benchmark::ClobberMemory();
        }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(WriteValues().size()));
}

BENCHMARK(WriteOurs);
BENCHMARK(WriteLibc);

} // namespace

BENCHMARK_MAIN();
