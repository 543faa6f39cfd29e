// SPDX-License-Identifier: GPL-3.0-or-later
// The recalculation's multiply and divide in integer arithmetic against the x87 unit's own
// long double operations, on the same operands in one run. The unit is the yardstick (and
// exists only on x86); the program never computes on it.
//
//   bench_extended_arithmetic --benchmark_min_time=0.5
//
// Each iteration handles one whole set of operand pairs, so times compare per set.

#include "core/extended_arithmetic.h"
#include "core/extended_format.h"
#include "core/x87_unit.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using kvotarium::core::DivideExtended;
using kvotarium::core::ExtendedFaults;
using kvotarium::core::MultiplyExtended;

constexpr std::size_t SetSize = 256;

struct OperandSet {
    std::vector<Extended> Left;
    std::vector<Extended> Right;
};

// Finite values whose products and quotients stay well inside the range, as the program's are:
// exponents within 2^-64 to 2^64, random significands and signs.
const OperandSet& Operands() {
    static const OperandSet Set = [] {
        std::mt19937_64 Random(5);
        OperandSet S;
        const auto Value = [&Random] {
            const auto SignExponent = static_cast<std::uint16_t>(
                (Random() & 0x8000) |
                (kvotarium::core::ExtendedFormat::ExponentBias - 64 + Random() % 129));
            return ExtendedFromBits(SignExponent, Random() | (std::uint64_t{1} << 63));
        };
        for (std::size_t I = 0; I < SetSize; ++I) {
            S.Left.push_back(Value());
            S.Right.push_back(Value());
        }
        return S;
    }();
    return Set;
}

template <bool Divide> void Ours(benchmark::State& State) {
    const OperandSet& Set = Operands();
    std::vector<Extended> Results(SetSize);
    for (auto _ : State) {
        for (std::size_t I = 0; I < SetSize; ++I) {
            ExtendedFaults Faults;
            Results[I] = Divide ? DivideExtended(Set.Left[I], Set.Right[I], Faults)
                                : MultiplyExtended(Set.Left[I], Set.Right[I], Faults);
            benchmark::DoNotOptimize(Faults);
        }
        benchmark::DoNotOptimize(Results.data());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(SetSize));
}

BENCHMARK_TEMPLATE(Ours, false)->Name("Multiply/Ours");
BENCHMARK_TEMPLATE(Ours, true)->Name("Divide/Ours");

#if KVOTARIUM_HAVE_X87
// long double is the x87 format here: the ten bytes of the value, little-endian.
std::vector<long double> ToUnit(const std::vector<Extended>& Values) {
    std::vector<long double> Out;
    for (const Extended V : Values) {
        const std::uint64_t Significand = ExtendedSignificand(V);
        const std::uint16_t SignExponent = ExtendedSignExponent(V);
        unsigned char Bytes[sizeof(long double)] = {};
        std::memcpy(Bytes, &Significand, 8);
        std::memcpy(Bytes + 8, &SignExponent, 2);
        long double L;
        std::memcpy(&L, Bytes, sizeof L);
        Out.push_back(L);
    }
    return Out;
}

template <bool Divide> void Unit(benchmark::State& State) {
    const std::vector<long double> Left = ToUnit(Operands().Left);
    const std::vector<long double> Right = ToUnit(Operands().Right);
    std::vector<long double> Results(SetSize);
    for (auto _ : State) {
        for (std::size_t I = 0; I < SetSize; ++I) {
            Results[I] = Divide ? Left[I] / Right[I] : Left[I] * Right[I];
        }
        benchmark::DoNotOptimize(Results.data());
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(SetSize));
}

BENCHMARK_TEMPLATE(Unit, false)->Name("Multiply/X87");
BENCHMARK_TEMPLATE(Unit, true)->Name("Divide/X87");
#endif

} // namespace

BENCHMARK_MAIN();
