#pragma once
// The process-wide number format. The conversions read only its decimal separator.

#include "core/number_text.h"

extern TFormatSettings FormatSettings;
