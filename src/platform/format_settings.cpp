/*
 * Provides the single storage behind the header's extern number format.
 */
#include "platform/format_settings.h"

// Holds the type's defaults until a refresh fills it.
TFormatSettings FormatSettings;
