#pragma once

#include <unicode/reldatefmt.h>

namespace vintrel {

// A relative date and time formatter for the default locale in `style`, or
// none when the locale has none. Making one costs far more than using it,
// and a fleet's cards each word how long ago their Mac was paired, so one per
// style is kept per thread and made again once the default locale changes.
const icu::RelativeDateTimeFormatter* keptRelativeFormatter(UDateRelativeDateTimeFormatterStyle style);

}  // namespace vintrel
