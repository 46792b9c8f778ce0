#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <map>

#include "MotionItem.h"

#include "RemoteConsoleKit/Fleet/Greeting.h"

namespace vintrel {

// The decorative band behind the top of the overview, painted in one item:
// the sky of the period of the day, the stars late at night and a glow in
// the upper right corner tinted by the fleet's health, faded out towards the
// bottom. Continuous motion runs while motion is not reduced and the window
// is active; the cross-fades after a change of period or health always run.
class OverviewBackdrop : public MotionItem {
    Q_OBJECT
    QML_ELEMENT
    // "morning", "afternoon", "evening" or "lateNight"
    Q_PROPERTY(QString period READ period WRITE setPeriod NOTIFY changed)
    // "none", "healthy" or "attention"
    Q_PROPERTY(QString health READ health WRITE setHealth NOTIFY changed)
public:
    explicit OverviewBackdrop(QQuickItem* parent = nullptr);

    QString period() const;
    void setPeriod(const QString& period);
    QString health() const;
    void setHealth(const QString& health);
    Q_SIGNAL void changed();

    void paint(QPainter* painter) override;

protected:
    bool fading() const override { return periodFade_.running() || healthFade_.running(); }
    std::uint64_t look(double t) const override;

private:
    struct Fade {
        QElapsedTimer started;
        double seconds = 0;
        double progress() const;
        bool running() const { return progress() < 1; }
    };
    const QImage& stillLayer(const QString& key, QSize size, const std::function<void(QPainter&)>& draw);
    void paintSky(QPainter& painter, Greeting::Period period, bool dark, QSize size);
    void paintWash(QPainter& painter, FleetHealth health, bool dark, double t, QSize size);

    Greeting::Period period_ = Greeting::Period::morning;
    Greeting::Period previousPeriod_ = Greeting::Period::morning;
    FleetHealth health_ = FleetHealth::none;
    FleetHealth previousHealth_ = FleetHealth::none;
    Fade periodFade_;
    Fade healthFade_;
    bool periodSet_ = false;
    bool healthSet_ = false;
    std::map<QString, QImage> layers_;
    QSize layersSize_;
    QString layersPalette_;
};

}  // namespace vintrel
