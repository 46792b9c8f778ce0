/*
 * Turns an image id into a recoloured SVG and renders it at the requested size. paintedSvg()
 * checks each part of the id before opening a file, then replaces currentColor in the text with a
 * colour or a gradient reference. requestImage() draws the result, or leaves the image transparent
 * when there is none.
 */
#include "IconProvider.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace vintrel {

namespace {

const QString iconFolder = QStringLiteral(":/qt/qml/VintrelRemote/Theme/icons/");
constexpr int defaultIconSide = 24;

}  // namespace

QByteArray IconProvider::paintedSvg(const QString& id) {
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() < 2 || parts.size() > 3) return {};
    // Names are symbol names: no path can be smuggled through them.
    static const QRegularExpression symbolName(QStringLiteral("^[a-z0-9]+(\\.[a-z0-9]+)*$"));
    if (!symbolName.match(parts[0]).hasMatch()) return {};
    // Colours come without their "#", which would end the image URL.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{6}([0-9a-fA-F]{2})?$"));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (!hex.match(parts[i]).hasMatch()) return {};
    }
    const QColor first(QLatin1Char('#') + parts[1]);
    // With a single colour, back() is parts[1] again, so both colours are the same and the check
    // below covers either form.
    const QColor second(QLatin1Char('#') + parts.back());
    if (!first.isValid() || !second.isValid()) return {};

    QFile file(iconFolder + parts[0] + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = file.readAll();
    if (parts.size() == 2) return svg.replace("currentColor", first.name().toLatin1());

    const QByteArray gradient = "<defs><linearGradient id=\"paint\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">"
                                "<stop offset=\"0\" stop-color=\"" + first.name().toLatin1() + "\"/>"
                                "<stop offset=\"1\" stop-color=\"" + second.name().toLatin1() + "\"/>"
                                "</linearGradient></defs>";
    // The search for '>' starts at the root tag, since an XML declaration before it has a '>' of
    // its own. The definitions then go in as the root's first child.
    const qsizetype open = svg.indexOf("<svg");
    const qsizetype close = open < 0 ? -1 : svg.indexOf('>', open);
    if (close < 0) return {};
    svg.insert(close + 1, gradient);
    return svg.replace("currentColor", "url(#paint)");
}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // Each side falls back on its own: a request of 48 by 0 gives 48 by 24.
    const QSize side(requestedSize.width() > 0 ? requestedSize.width() : defaultIconSide,
                     requestedSize.height() > 0 ? requestedSize.height() : defaultIconSide);
    QImage image(side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(paintedSvg(id));
    // A refused id yields empty bytes, which the renderer finds invalid; the caller still gets an
    // image of the expected size.
    if (renderer.isValid()) {
        // The painter lives in this block so that it has finished with the image before that is
        // returned.
        QPainter painter(&image);
        // A request that is not square keeps the icon's proportions instead of stretching it.
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        renderer.render(&painter);
    }
    if (size) *size = side;
    return image;
}

}  // namespace vintrel
