#pragma once
// The worked solution of one rule-of-three problem, built from the six boxes' state.

#include "core/exceptions.h"
#include "core/number_text.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

struct ProportionChoice {
    struct Box {
        bool Selected = false;
        std::u16string Text;
    };
    std::array<Box, 6> Boxes; // ComboBox1 .. ComboBox6, in that order
};

struct WorkedSolution {
    std::vector<std::u16string> Lines; // the six solution lines, without line ends
    std::u16string Answer;             // the answer sentence
};

// nullopt when some box has no selection; throws EConvertError, EZeroDivide, EInvalidOp, EOverflow
std::optional<WorkedSolution> SolveProportion(const ProportionChoice& Choice,
                                              const TFormatSettings& Settings);
