#pragma once

#include <vector>

#include <QImage>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "VintrelRemote/Views/Theme/PropertyChange.h"
#include "VintrelRemote/Views/Theme/WindowShown.h"

namespace vintrel {

// Which frame of each layer the backdrop holds: a layer made again counts up.
struct BackdropLayerVersions {
    unsigned aurora = 0;
    unsigned grid = 0;
    unsigned fills = 0;
    unsigned waves = 0;
};

// A line of the grid drawn as a strip of pixels at `at`.
struct BackdropStrip {
    QPointF at;
    QImage pixels;
};

// The animated picture behind the welcome screen, in the fixed colours of one
// colour theme: drifting blurred glows at the top, a faint rising grid and
// three wave lines near the bottom. It steps on the window's frame clock,
// 15 frames a second, while `running` and while anybody can see it: never
// while its window is hidden, minimised or not exposed. Stopped, it shows
// the still frame of t = 0.
//
// Each frame costs little: the glows stay the small blurred image they are
// drawn as and the renderer scales it onto the screen, the grid is a few
// one-pixel strips already faded, and the waves are drawn into a band as
// high as they reach, their ends faded there. No full-size picture is
// painted; the renderer lays these few images straight over the base colour.
class WelcomeBackdrop : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QString colorTheme READ colorTheme WRITE setColorTheme NOTIFY changed)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY changed)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
public:
    explicit WelcomeBackdrop(QQuickItem* parent = nullptr);
    ~WelcomeBackdrop() override;

    bool dark() const { return dark_; }
    void setDark(bool dark) { if (changeValue(dark_, dark)) emit changed(); }
    QString colorTheme() const { return colorTheme_; }
    void setColorTheme(const QString& name) { if (changeValue(colorTheme_, name)) emit changed(); }
    bool running() const { return running_; }
    void setRunning(bool running);
    bool animating() const { return animating_; }
    double time() const { return time_; }
    Q_SIGNAL void changed();
    Q_SIGNAL void animatingChanged();
    Q_SIGNAL void timeChanged();
    // A new picture: what lies over the backdrop and shows it through redraws.
    Q_SIGNAL void sceneChanged();
    // Something over the backdrop moved (scrolled) and shows another part of it.
    Q_INVOKABLE void coveringMoved() { emit sceneChanged(); }

    // Paints the part `region` (in the backdrop's coordinates) of the current
    // frame with `painter`, whatever its transform: what lies over the
    // backdrop and shows it through paints it so.
    void paintScene(QPainter& painter, const QRectF& region);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void tick();
    // Makes again the layers that moved since they were made, or all of
    // them after a change of look or size.
    void prepareLayers();
    void updateClock();

    WindowShown shown_{this};
    bool dark_ = false;
    QString colorTheme_;
    bool running_ = false;
    bool animating_ = false;
    double time_ = 0;
    // Frames drawn: the glass over the backdrop follows every fourth.
    unsigned ticks_ = 0;

    // The layers of the current frame and the times they show.
    bool lookStale_ = true;
    QSizeF frameSize_;
    struct {
        double aurora = -1;
        double grid = -1;
        double fills = -1;
        double waves = -1;
    } times_;
    BackdropLayerVersions versions_;
    QColor base_;
    QImage aurora_;  // the glows, small, standing for the whole backdrop
    double auroraBottom_ = 0;  // below this the glows have faded out
    std::vector<BackdropStrip> grid_;  // faded towards the edge of the grid's circle
    QImage fills_;  // under the waves, at half size
    QImage band_;  // the waves' lines, full width, from bandTop_ down
    double bandTop_ = 0;
};

}  // namespace vintrel
