#pragma once

#include <memory>

#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace vintrel::testing {

// ICU's default locale and time zone for as long as it lives, the machine's
// again afterwards: texts of dates and times read the same everywhere.
class LocalClockScope {
public:
    LocalClockScope(const char* locale, const char* zone)
        : savedLocale_(icu::Locale::getDefault()), savedZone_(icu::TimeZone::createDefault()) {
        use(locale, zone);
    }
    ~LocalClockScope() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(savedLocale_, status);
        icu::TimeZone::setDefault(*savedZone_);
    }
    LocalClockScope(const LocalClockScope&) = delete;
    LocalClockScope& operator=(const LocalClockScope&) = delete;

    // Another locale or zone while the scope lasts.
    static void use(const char* locale, const char* zone) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale), status);
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    }

private:
    icu::Locale savedLocale_;
    std::unique_ptr<icu::TimeZone> savedZone_;
};

}  // namespace vintrel::testing
