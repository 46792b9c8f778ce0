#pragma once

#include <QVariantMap>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RemoteConsoleKit/Fleet/ConsoleActivity.h"
#include "RemoteConsoleKit/Fleet/FleetAlert.h"
#include "VintrelCore/Utilities/Date.h"
#include "VintrelRemote/App/Console/ConsoleNavigation.h"

namespace vintrel {

class ConsoleModel;

// The rows that tell of alerts and of the console's actions, shared by the
// alerts and activity pages and by a Mac's management tab.

// How an alert's kind shows: its symbol and whether it is critical. A stored
// kind this console does not know shows as a plain warning.
struct AlertKindLook {
    std::string_view icon;
    bool critical = false;
    friend bool operator==(const AlertKindLook&, const AlertKindLook&) = default;
};
AlertKindLook alertKindLook(std::string_view kind);
// The theme role an alert is tinted with.
std::string_view alertTint(bool critical);
// The tab of the Mac's page that an active alert opens, and a cleared one.
DetailTab activeAlertTab(FleetAlert::Kind kind);
DetailTab clearedAlertTab(std::string_view kind);

// Dates and durations as the user's calendar and locale read them: a time of
// day alone, or the abbreviated date with the short time. Tests name the
// locale and zone.
class LocalDates {
public:
    LocalDates();
    LocalDates(const std::string& locale, const std::string& zone);
    ~LocalDates();
    LocalDates(const LocalDates&) = delete;
    LocalDates& operator=(const LocalDates&) = delete;

    // The short time, "3:40 PM", and the time with seconds, "3:40:05 PM".
    std::string time(Date date) const;
    std::string timeWithSeconds(Date date) const;
    std::string dateTime(Date date) const;
    // The abbreviated month and the day, "Jun 5", and with the short time,
    // "Jun 5, 3:40 PM".
    std::string monthDay(Date date) const;
    std::string monthDayTime(Date date) const;
    // How far the zone's clock stands ahead of UTC at that moment, in seconds.
    double utcOffset(Date date) const;
    bool sameDay(Date a, Date b) const;
    // How long an alert lasted, in at most two abbreviated units: days, hours
    // and minutes from an hour on, else minutes and seconds; never under 1 s.
    std::string duration(double seconds) const;

private:
    struct Formatters;
    std::unique_ptr<Formatters> formatters_;
};

// When a cleared alert held: the start (a time alone when it lies today),
// then " – " and the end (a time alone on the start's day).
std::string alertSpan(const LocalDates& dates, Date start, std::optional<Date> end, Date now);

// The second line of an action's row.
std::string activityDetail(const ConsoleActivity& entry, bool showMac);

// The last `limit` entries of a log kept oldest first, newest first.
template <class T>
std::vector<T> newestFirst(const std::vector<T>& entries, std::size_t limit) {
    return std::vector<T>(entries.rbegin(), entries.rbegin() + static_cast<std::ptrdiff_t>(std::min(limit, entries.size())));
}

// What AlertRow and ActivityRow show, for QML.
QVariantMap alertRowMap(const FleetAlert& alert, const LocalDates& dates, bool showMac);
QVariantMap activityRowMap(const ConsoleActivity& entry, const LocalDates& dates, bool showMac);

// A row's click: the page of a Mac still paired (Base64 id), on the tab of
// that raw name (the dashboard for a name it does not know).
void openMacPage(ConsoleModel& console, const QString& macID, const QString& tab);

}  // namespace vintrel
