#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "VintrelRemote/Views/Theme/PropertyChange.h"

namespace vintrel {

// The animated picture behind the welcome screen, in the fixed colours of one
// colour theme: drifting blurred glows at the top, a faint rising grid and
// three wave lines near the bottom. Its frame clock runs at 30 frames a
// second while `running`; stopped, it shows the still frame of t = 0.
class WelcomeBackdrop : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QString colorTheme READ colorTheme WRITE setColorTheme NOTIFY changed)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY changed)
    Q_PROPERTY(double time READ time NOTIFY changed)
public:
    explicit WelcomeBackdrop(QQuickItem* parent = nullptr);

    bool dark() const { return dark_; }
    void setDark(bool dark) { if (changeValue(dark_, dark)) emit changed(); }
    QString colorTheme() const { return colorTheme_; }
    void setColorTheme(const QString& name) { if (changeValue(colorTheme_, name)) emit changed(); }
    bool running() const { return running_; }
    void setRunning(bool running);
    double time() const { return time_; }
    Q_SIGNAL void changed();

    void paint(QPainter* painter) override;

private:
    void tick();

    QTimer frames_;
    bool dark_ = false;
    QString colorTheme_;
    bool running_ = false;
    double time_ = 0;
};

}  // namespace vintrel
