#pragma once

#include <QVariantMap>

#include <optional>
#include <string>

#include "SessionView.h"

namespace vintrel {

// The dashboard's cards, each one map of what it shows, rebuilt whenever
// the session publishes (every reading round).
class DashboardModel : public SessionView {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasVitals READ hasVitals NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY changed)
    Q_PROPERTY(double opacity READ opacity NOTIFY changed)
    Q_PROPERTY(QVariantMap cpu READ cpu NOTIFY changed)
    Q_PROPERTY(QVariantMap gpu READ gpu NOTIFY changed)
    Q_PROPERTY(QVariantMap memory READ memory NOTIFY changed)
    Q_PROPERTY(QVariantMap disk READ disk NOTIFY changed)
    Q_PROPERTY(QVariantMap network READ network NOTIFY changed)
    Q_PROPERTY(QVariantMap top READ top NOTIFY changed)
    // The volume picked in the disk card; it stays picked while the Mac does
    // not report it.
    Q_PROPERTY(QString selectedPath READ selectedPath WRITE setSelectedPath NOTIFY changed)

public:
    using SessionView::SessionView;

    bool hasVitals() const;
    bool waiting() const;
    QString waitingText() const;
    double opacity() const;
    QVariantMap cpu() const;
    QVariantMap gpu() const;
    QVariantMap memory() const;
    QVariantMap disk() const;
    QVariantMap network() const;
    QVariantMap top() const;
    QString selectedPath() const { return selectedPath_ ? qtext(*selectedPath_) : QString(); }
    void setSelectedPath(const QString& path);

protected:
    void watch(MacSession& session) override;

private:
    std::optional<std::string> selectedPath_;
};

}  // namespace vintrel
