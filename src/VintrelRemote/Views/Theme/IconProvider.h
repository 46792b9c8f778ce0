#pragma once

#include <QQuickImageProvider>

namespace vintrel {

// Our own monochrome SVG icons, keyed by symbol name and drawn in one colour
// or a leading-to-trailing gradient of two:
// "image://vintrelicon/<name>/<rrggbb>[/<rrggbb>]".
class IconProvider : public QQuickImageProvider {
public:
    IconProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // The SVG text of a named icon painted as asked; empty for an unknown
    // name or a malformed request.
    static QByteArray paintedSvg(const QString& id);
};

}  // namespace vintrel
