#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "RemoteConsoleKit/Fleet/ConsoleActivity.h"
#include "VintrelRemote/Views/Theme/CardRows.h"
#include "VintrelRemote/Views/Theme/FleetRows.h"

namespace vintrel {

class ConsoleModel;

// The rows of the activity page: the header, then "Nothing yet" or one card
// of every logged action, newest first, each with its Mac's name.
std::vector<CardRow> activityRows(const std::vector<ConsoleActivity>& entries, const LocalDates& dates);

// The activity page as one list of card rows, rebuilt when the log changes.
class ActivityModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("VintrelRemote/App/Console/ConsoleModel.h")
    Q_PROPERTY(vintrel::ConsoleModel* console READ console WRITE setConsole NOTIFY consoleChanged)
    Q_PROPERTY(vintrel::CardRows* rows READ rows CONSTANT)

public:
    using QObject::QObject;

    ConsoleModel* console() const;
    void setConsole(ConsoleModel* console);
    CardRows* rows() { return &rows_; }

signals:
    void consoleChanged();

private:
    void rebuild();

    QPointer<ConsoleModel> console_;
    CardRows rows_;
    LocalDates dates_;
};

}  // namespace vintrel
