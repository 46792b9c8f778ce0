/*
 * Turns loose QML values into the optionals the shared Format functions take, and their text into
 * QString.
 */
#include "QmlFormat.h"

#include "Format.h"
#include "Theme.h"

namespace vintrel {

namespace {

// Divides as a double to keep the milliseconds: 1500 ms gives 1.5 s.
Date dateOf(const QDateTime& moment) { return Date::fromUnix(static_cast<double>(moment.toMSecsSinceEpoch()) / 1000.0); }

}  // namespace

QString QmlFormat::percent(const QVariant& fraction) const {
    return QString::fromStdString(Format::percent(Theme::fractionOf(fraction)));
}

QString QmlFormat::relative(const QVariant& date, const QDateTime& now) const {
    std::optional<Date> moment;
    if (date.isValid() && !date.isNull() && date.toDateTime().isValid()) moment = dateOf(date.toDateTime());
    return QString::fromStdString(Format::relative(moment, dateOf(now)));
}

}  // namespace vintrel
