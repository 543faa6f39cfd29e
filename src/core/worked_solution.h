// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The worked solution of one rule-of-three problem, built from the six boxes' state.

#include "core/exceptions.h"
#include "core/number_text.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The six roles of a problem, in the order of ProportionChoice::Boxes below. The problem's
// sentence puts them in another order: "<Quantity> <Unit> <Deed> <GivenTime> <TimeUnit>; how
// many <Unit> <Deed> <AskedTime> <TimeUnit>". Which control shows which role is the window's
// business.
enum class ProportionRole : std::size_t { Quantity, Unit, GivenTime, TimeUnit, AskedTime, Deed };
inline constexpr std::size_t ProportionRoleCount = 6;

struct ProportionChoice {
    struct Box {
        bool Selected = false;
        std::u16string Text;
    };
    std::array<Box, ProportionRoleCount> Boxes; // indexed by ProportionRole

    Box& operator[](ProportionRole Role) { return Boxes[static_cast<std::size_t>(Role)]; }
    const Box& operator[](ProportionRole Role) const {
        return Boxes[static_cast<std::size_t>(Role)];
    }
};

struct WorkedSolution {
    std::vector<std::u16string> Lines; // the six solution lines, without line ends
    std::u16string Answer;             // the answer sentence
};

// nullopt when some box has no selection; throws EConvertError, EZeroDivide, EInvalidOp, EOverflow
std::optional<WorkedSolution> SolveProportion(const ProportionChoice& Choice,
                                              const TFormatSettings& Settings);
