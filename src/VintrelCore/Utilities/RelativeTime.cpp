/*
 * Caches one formatter per style in thread-local slots, each tagged with the locale name it was
 * built for.
 */
#include "VintrelCore/Utilities/RelativeTime.h"

#include <array>
#include <memory>
#include <string>

#include <unicode/locid.h>

namespace vintrel {

const icu::RelativeDateTimeFormatter* keptRelativeFormatter(UDateRelativeDateTimeFormatterStyle style) {
    struct Kept {
        std::string locale;
        std::unique_ptr<icu::RelativeDateTimeFormatter> formatter;
    };
    thread_local std::array<Kept, UDAT_STYLE_COUNT> kept;
    // Checked before the style is used as an array index.
    if (style < 0 || style >= UDAT_STYLE_COUNT) return nullptr;
    Kept& held = kept[static_cast<std::size_t>(style)];
    const char* locale = icu::Locale::getDefault().getName();
    if (!held.formatter || held.locale != locale) {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale::getDefault(), nullptr, style,
                                                                     UDISPCTX_CAPITALIZATION_NONE, status);
        // Replacing the formatter invalidates pointers returned earlier for this style on this
        // thread. After a failure the slot stays null, so the next call tries again.
        held.locale = locale;
        held.formatter = U_SUCCESS(status) ? std::move(made) : nullptr;
    }
    return held.formatter.get();
}

}  // namespace vintrel
