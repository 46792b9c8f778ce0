#pragma once

#include <QElapsedTimer>
#include <QQuickPaintedItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "RemoteConsoleKit/Fleet/Greeting.h"

namespace vintrel {

// The decorative band behind the top of the overview, painted in one item:
// the sky of the period of the day, the stars late at night and a glow in
// the upper right corner tinted by the fleet's health, faded out towards the
// bottom. Continuous motion runs while motion is not reduced and the window
// is active; the cross-fades after a change of period or health always run.
class OverviewBackdrop : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // "morning", "afternoon", "evening" or "lateNight"
    Q_PROPERTY(QString period READ period WRITE setPeriod NOTIFY changed)
    // "none", "healthy" or "attention"
    Q_PROPERTY(QString health READ health WRITE setHealth NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
    Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY changed)
    Q_PROPERTY(bool animating READ animating NOTIFY changed)
public:
    explicit OverviewBackdrop(QQuickItem* parent = nullptr);

    QString period() const;
    void setPeriod(const QString& period);
    QString health() const;
    void setHealth(const QString& health);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);
    bool windowActive() const { return windowActive_; }
    void setWindowActive(bool active);
    bool animating() const { return !reduceMotion_ && windowActive_; }
    Q_SIGNAL void changed();

    void paint(QPainter* painter) override;

private:
    struct Fade {
        QElapsedTimer started;
        double seconds = 0;
        double progress() const;
        bool running() const { return progress() < 1; }
    };
    void restartFrames();
    void paintSky(QPainter& painter, Greeting::Period period, bool dark, double w, double h) const;
    void paintWash(QPainter& painter, FleetHealth health, bool dark, double t, double w, double h) const;

    QTimer frames_;
    Greeting::Period period_ = Greeting::Period::morning;
    Greeting::Period previousPeriod_ = Greeting::Period::morning;
    FleetHealth health_ = FleetHealth::none;
    FleetHealth previousHealth_ = FleetHealth::none;
    Fade periodFade_;
    Fade healthFade_;
    bool periodSet_ = false;
    bool healthSet_ = false;
    bool reduceMotion_ = false;
    bool windowActive_ = false;
};

}  // namespace vintrel
