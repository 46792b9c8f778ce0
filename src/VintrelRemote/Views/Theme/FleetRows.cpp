/*
 * Turns alerts, console actions and dates into the texts and role names that QML rows show, and
 * carries out a row's click. Each LocalDates builds its ICU formatters once for one locale and
 * zone, and its methods share them; a date that cannot be written becomes an en dash. An alert row
 * carries its Mac's id as Base64 and its tab as a raw name, the same forms openMacPage turns back
 * before it navigates.
 */
#include "FleetRows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "VintrelCore/Utilities/Base64.h"
#include "VintrelRemote/App/Console/ConsoleModel.h"

namespace vintrel {

namespace {

constexpr const char* enDash = "\u2013";

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The length is passed along because a string view need not end in a null character.
QString rowText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// ICU counts milliseconds since 1970; a date that is no moment has no text.
std::optional<UDate> moment(Date date) {
    // Checked after the multiplication, so a finite date that overflows to infinity in
    // milliseconds is rejected too.
    const double milliseconds = date.unixTime() * 1000;
    if (!std::isfinite(milliseconds)) return std::nullopt;
    return milliseconds;
}

}  // namespace

AlertKindLook alertKindLook(std::string_view kind) {
    if (const auto known = fromRawValue<FleetAlert::Kind>(kind)) {
        switch (*known) {
            case FleetAlert::Kind::cpu: return {"cpu", false};
            case FleetAlert::Kind::memory: return {"memorychip", true};
            case FleetAlert::Kind::disk: return {"internaldrive", false};
            case FleetAlert::Kind::offline: return {"wifi.slash", true};
        }
    }
    return {"exclamationmark.triangle", false};
}

std::string_view alertTint(bool critical) { return critical ? "critical" : "warning"; }

DetailTab activeAlertTab(FleetAlert::Kind kind) {
    return kind == FleetAlert::Kind::offline ? DetailTab::management : DetailTab::dashboard;
}

// Compares the stored text directly, so a kind that no longer parses opens the dashboard.
DetailTab clearedAlertTab(std::string_view kind) { return kind == "offline" ? DetailTab::history : DetailTab::dashboard; }

// ---- Dates

struct LocalDates::Formatters {
    // Kept because duration builds its own measure format from it on every call.
    icu::Locale locale;
    std::unique_ptr<icu::DateFormat> time;
    std::unique_ptr<icu::DateFormat> timeWithSeconds;
    std::unique_ptr<icu::DateFormat> dateTime;
    std::unique_ptr<icu::DateFormat> monthDay;
    std::unique_ptr<icu::DateFormat> monthDayTime;
    std::unique_ptr<icu::Calendar> calendar;

    // Any of these members may end up null when ICU cannot make it; the methods that use them test
    // for that and fall back to a dash, no day or a zero offset.
    Formatters(const icu::Locale& locale, std::unique_ptr<icu::TimeZone> zone) : locale(locale) {
        time.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
        timeWithSeconds.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
        dateTime.reset(icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
        // The locale's own order and hour cycle for these fields: "Jun 5,
        // 3:40 PM" here, "5. Juni, 15:40" in German.
        monthDay = forSkeleton("MMMd", locale);
        monthDayTime = forSkeleton("MMMdjmm", locale);
        // Each format copies the zone, so it must still be owned here. The calendar adopts it
        // afterwards, and releasing it any earlier would leave nothing to copy.
        for (icu::DateFormat* format : {time.get(), timeWithSeconds.get(), dateTime.get(), monthDay.get(), monthDayTime.get()})
            if (format) format->setTimeZone(*zone);
        UErrorCode status = U_ZERO_ERROR;
        calendar.reset(icu::Calendar::createInstance(zone.release(), locale, status));
        if (U_FAILURE(status)) calendar.reset();
    }

    static std::unique_ptr<icu::DateFormat> forSkeleton(const char* skeleton, const icu::Locale& locale) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createInstanceForSkeleton(skeleton, locale, status));
        if (U_FAILURE(status)) format.reset();
        return format;
    }

    static std::string format(const icu::DateFormat* format, Date date) {
        const auto at = moment(date);
        if (!format || !at) return enDash;
        icu::UnicodeString text;
        format->format(*at, text);
        return utf8(text);
    }

    // The calendar day, as (year, day of the year); none for no moment.
    std::optional<std::pair<std::int32_t, std::int32_t>> day(Date date) const {
        const auto at = moment(date);
        if (!calendar || !at) return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        // This moves the shared calendar although the method is const, so one LocalDates must not
        // be used from two threads at once.
        calendar->setTime(*at, status);
        // The extended year runs on through eras, whereas the plain year restarts and could make
        // days of two eras look equal.
        const std::int32_t year = calendar->get(UCAL_EXTENDED_YEAR, status);
        const std::int32_t dayOfYear = calendar->get(UCAL_DAY_OF_YEAR, status);
        if (U_FAILURE(status)) return std::nullopt;
        return std::pair(year, dayOfYear);
    }
};

// The default locale and zone are read once here; a later change of either needs a new LocalDates.
LocalDates::LocalDates()
    : formatters_(std::make_unique<Formatters>(icu::Locale::getDefault(), std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault()))) {}

// ICU answers an unknown zone name with a zone that behaves like GMT, not with null.
LocalDates::LocalDates(const std::string& locale, const std::string& zone)
    : formatters_(std::make_unique<Formatters>(
          icu::Locale(locale.c_str()),
          std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone))))) {}

// Defined here, where Formatters is complete, because the unique_ptr must be able to delete it.
LocalDates::~LocalDates() = default;

std::string LocalDates::time(Date date) const { return Formatters::format(formatters_->time.get(), date); }
std::string LocalDates::timeWithSeconds(Date date) const {
    return Formatters::format(formatters_->timeWithSeconds.get(), date);
}
std::string LocalDates::dateTime(Date date) const { return Formatters::format(formatters_->dateTime.get(), date); }
std::string LocalDates::monthDay(Date date) const { return Formatters::format(formatters_->monthDay.get(), date); }
std::string LocalDates::monthDayTime(Date date) const { return Formatters::format(formatters_->monthDayTime.get(), date); }

double LocalDates::utcOffset(Date date) const {
    const auto at = moment(date);
    if (!formatters_->calendar || !at) return 0;
    std::int32_t raw = 0;
    std::int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The false says that the moment is in UTC, not local wall time. Both parts come in
    // milliseconds: Berlin in summer gives 3600000 + 3600000, so 7200 seconds.
    formatters_->calendar->getTimeZone().getOffset(*at, false, raw, daylight, status);
    return U_FAILURE(status) ? 0 : (raw + daylight) / 1000.0;
}

bool LocalDates::sameDay(Date a, Date b) const {
    // The first day must exist, since two dates without a day would otherwise compare as equal.
    const auto first = formatters_->day(a);
    return first && first == formatters_->day(b);
}

std::string alertSpan(const LocalDates& dates, Date start, std::optional<Date> end, Date now) {
    std::string span = dates.sameDay(start, now) ? dates.time(start) : dates.dateTime(start);
    if (!end) return span;
    // The end is compared with the start's day, not with today: an alert from 23:50 yesterday to
    // 00:10 today shows the full date on both sides.
    return span + " " + enDash + " " + (dates.sameDay(start, *end) ? dates.time(*end) : dates.dateTime(*end));
}

std::string LocalDates::duration(double seconds) const {
    if (std::isnan(seconds)) return enDash;
    // Fractions are cut, and anything below one second, negative values included, counts as 1, so
    // at least one part below is above zero.
    const double whole = std::max(1.0, std::floor(seconds));
    // Stays just under the largest 64-bit integer, about 9.22e18, because converting a larger
    // value or infinity is undefined.
    if (whole >= 9.2e18) return enDash;
    const auto total = static_cast<std::int64_t>(whole);

    UErrorCode status = U_ZERO_ERROR;
    struct Part {
        std::int64_t count;
        icu::MeasureUnit* (*unit)(UErrorCode&);
    };
    std::vector<Part> parts;
    if (total >= 3600) {
        parts = {{total / 86400, &icu::MeasureUnit::createDay},
                 {total % 86400 / 3600, &icu::MeasureUnit::createHour},
                 {total % 3600 / 60, &icu::MeasureUnit::createMinute}};
    } else {
        parts = {{total / 60, &icu::MeasureUnit::createMinute}, {total % 60, &icu::MeasureUnit::createSecond}};
    }
    // The two largest units from the first that counts; a zero among them is left out.
    const auto first = std::find_if(parts.begin(), parts.end(), [](const Part& part) { return part.count > 0; });
    std::vector<icu::Measure> measures;
    // A zero uses up one of the two places: 86460 s is 1 day, 0 hours and 1 minute, and shows the
    // day alone. 90061 s shows 1 day and 1 hour.
    for (auto part = first; part != parts.end() && part - first < 2; ++part) {
        if (part->count == 0) continue;
        // The create function returns a new unit, which the Measure adopts and frees.
        measures.emplace_back(icu::Formattable(part->count), part->unit(status), status);
    }
    const icu::MeasureFormat format(formatters_->locale, UMEASFMT_WIDTH_NARROW, status);
    icu::UnicodeString text;
    icu::FieldPosition position;
    // ICU calls leave a failed status as it is, so an error from any unit or from the format
    // itself surfaces here and ends in the dash.
    if (U_SUCCESS(status)) format.formatMeasures(measures.data(), static_cast<std::int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status) || text.isEmpty()) return enDash;
    return utf8(text);
}

std::string activityDetail(const ConsoleActivity& entry, bool showMac) {
    return showMac ? entry.macName + " \u00B7 " + entry.outcome : entry.outcome;
}

// ---- Rows for QML

QVariantMap alertRowMap(const FleetAlert& alert, const LocalDates& dates, bool showMac) {
    const AlertKindLook look = alertKindLook(rawValue(alert.kind));
    return {{QStringLiteral("id"), rowText(alert.id())},
            {QStringLiteral("macID"), rowText(base64::encode(alert.macID))},
            {QStringLiteral("macName"), rowText(alert.macName)},
            {QStringLiteral("message"), rowText(alert.message)},
            {QStringLiteral("since"), rowText("since " + dates.time(alert.since))},
            {QStringLiteral("icon"), rowText(look.icon)},
            {QStringLiteral("tint"), rowText(alertTint(alert.isCritical()))},
            {QStringLiteral("tab"), rowText(rawValue(activeAlertTab(alert.kind)))},
            {QStringLiteral("showMac"), showMac}};
}

QVariantMap activityRowMap(const ConsoleActivity& entry, const LocalDates& dates, bool showMac) {
    // One test drives the flag, the icon and the tint, so the three cannot disagree.
    const bool success = succeeded(entry);
    return {{QStringLiteral("id"), rowText(entry.id.text())},
            {QStringLiteral("event"), rowText(entry.event)},
            {QStringLiteral("detail"), rowText(activityDetail(entry, showMac))},
            {QStringLiteral("date"), rowText(dates.dateTime(entry.date))},
            {QStringLiteral("succeeded"), success},
            {QStringLiteral("icon"), success ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.circle.fill")},
            {QStringLiteral("tint"), success ? QStringLiteral("good") : QStringLiteral("warning")}};
}

void openMacPage(ConsoleModel& console, const QString& macID, const QString& tab) {
    const auto id = base64::decode(macID.toStdString());
    // Both checks come before any change, so a row whose id does not decode or whose Mac is gone
    // leaves the route and tab untouched.
    if (!id || !console.paired().mac(*id)) return;
    console.setRoute(Route::mac(*id));
    console.setDetailTab(fromRawValue<DetailTab>(tab.toStdString()).value_or(DetailTab::dashboard));
}

}  // namespace vintrel
