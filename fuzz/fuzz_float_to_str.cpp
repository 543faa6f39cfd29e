// SPDX-License-Identifier: GPL-3.0-or-later
// FloatToStr on any 80-bit pattern, the ones the hardware calls invalid included.
//
// Input: ten bytes of the value (significand little-endian, then sign and exponent), then one
// byte whose low bit picks the separator (0 ",", 1 "."). Properties:
//   1. The call returns (no exception, no endless loop) a text of at most 23 characters.
//   2. A canonical value writes its 15-digit text: "INF", "-INF", "NAN", "0" for zeros and
//      subnormals, and otherwise the value's correctly rounded 15 digits (half away from zero),
//      where the program's 18-digit approximation may tip a digit that lies within a few units
//      of half way, in fixed notation from 0.0001 up to 10^15 and in scientific outside.
//   3. The encodings the hardware calls invalid are classed by their exponent field, as the
//      core does: a pseudo-denormal (exponent 0, integer bit set) is a subnormal encoding and
//      writes "0", though the x87 unit would compute with it as the normal value of exponent
//      1; an unnormal, a pseudo-infinity and a pseudo-NaN are invalid operands to the x87 unit
//      and write "NAN", as a NaN does.
#include "core/number_text.h"
#include "fuzz_support.h"
#include "number_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    using namespace fuzz;
    if (Size < 11) {
        return 0;
    }
    const TFormatSettings Settings{(Data[10] & 1) != 0 ? u'.' : u','};
    const Extended Value = ExtendedFromTenBytes(Data);
    const ExtendedBits Bits = BitsOf(Value);

    std::u16string Text;
    try {
        Text = FloatToStr(Value, Settings);
    } catch (...) {
        FUZZ_CHECK(false, "FloatToStr threw for %04X:%016llX", ExtendedSignExponent(Value),
                   static_cast<unsigned long long>(Bits.Significand));
    }
    FUZZ_CHECK(Text.size() <= 23, "%zu characters: %s", Text.size(), Show(Text).c_str());

    switch (Classify(Bits)) {
    case Encoding::Unnormal:
    case Encoding::PseudoInfinity:
    case Encoding::PseudoNaN:
        FUZZ_CHECK(Text == u"NAN", "invalid encoding %04X:%016llX wrote %s",
                   ExtendedSignExponent(Value), static_cast<unsigned long long>(Bits.Significand),
                   Show(Text).c_str());
        break;
    case Encoding::PseudoDenormal:
        FUZZ_CHECK(Text == u"0", "pseudo-denormal %016llX wrote %s",
                   static_cast<unsigned long long>(Bits.Significand), Show(Text).c_str());
        break;
    default:
        CheckWritten(ToLongDouble(Value), Text, Settings.DecimalSeparator);
        break;
    }
    return 0;
}
