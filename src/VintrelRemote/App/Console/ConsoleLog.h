#pragma once

#include <QObject>
#include <QTimeZone>

#include <string>
#include <vector>

#include "VintrelCore/Utilities/Date.h"
#include "VintrelCore/Utilities/RawValues.h"
#include "VintrelCore/Utilities/Uuid.h"
#include "VintrelLive/Clock.h"
#include "VintrelRemote/App/Sessions/MacConnector.h"

namespace vintrel {

template <>
struct RawValues<LogLevel> {
    static constexpr CaseTable<LogLevel, 3> table{{
        {LogLevel::info, "info"},
        {LogLevel::warning, "warning"},
        {LogLevel::error, "error"},
    }};
};

// The connection log: short events about Macs, the network and the account,
// newest last, held in memory only and capped. Every line is also mirrored to
// the "com.vintrel.remote.connections" logging category. Main thread only.
class ConsoleLog final : public QObject {
    Q_OBJECT

public:
    using Level = LogLevel;

    struct Entry {
        Uuid id;
        Date date;
        Level level = Level::info;
        std::string source;   // a Mac's name, "Account" or "Network"
        std::string message;  // one sentence

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static constexpr std::size_t capacity = 1000;

    explicit ConsoleLog(Clock& clock = Clock::system(), ConnectionLogSink mirror = systemConnectionLog(),
                        QObject* parent = nullptr);

    // The one log the whole console writes to.
    static ConsoleLog& shared();

    void add(Level level, const std::string& source, const std::string& message);
    // A sink for sessions and tunnels that writes here.
    ConnectionLogSink sink();

    const std::vector<Entry>& entries() const { return entries_; }
    // Forgets every entry; what was mirrored to the system log stays there.
    void clear();

    // One line per entry, oldest first, joined by line feeds:
    // "2026-03-01 14:05:09 +0100 [info] Account: Live updates connected."
    std::string text(const QTimeZone& zone = QTimeZone::systemTimeZone()) const;
    // "yyyy-MM-dd HH:mm:ss" and the zone's numeric offset at that moment.
    static std::string timestamp(Date date, const QTimeZone& zone = QTimeZone::systemTimeZone());
    // How long a connection lasted: "7s", "4m 5s", "2h 3m".
    static std::string duration(double seconds);

signals:
    void entriesChanged();

private:
    Clock& clock_;
    ConnectionLogSink mirror_;
    std::vector<Entry> entries_;
};

}  // namespace vintrel
