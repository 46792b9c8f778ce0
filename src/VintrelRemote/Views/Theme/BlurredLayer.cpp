#include "BlurredLayer.h"

#include <algorithm>
#include <vector>

#include <QPainter>

namespace vintrel {

namespace {

// One horizontal and one vertical running-sum pass over premultiplied pixels.
void boxBlurPass(QImage& image, int reach) {
    const int w = image.width();
    const int h = image.height();
    if (w == 0 || h == 0 || reach <= 0) return;
    std::vector<QRgb> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](int count, int length, auto pixel) {
        for (int c = 0; c < count; ++c) {
            for (int i = 0; i < length; ++i) line[static_cast<std::size_t>(i)] = *pixel(c, i);
            int sums[4] = {0, 0, 0, 0};
            auto add = [&](int i, int sign) {
                if (i < 0 || i >= length) return;
                const QRgb v = line[static_cast<std::size_t>(i)];
                sums[0] += sign * qAlpha(v);
                sums[1] += sign * qRed(v);
                sums[2] += sign * qGreen(v);
                sums[3] += sign * qBlue(v);
            };
            for (int i = -reach; i < reach; ++i) add(i, 1);
            const int span = 2 * reach + 1;
            for (int i = 0; i < length; ++i) {
                add(i + reach, 1);
                *pixel(c, i) = qRgba(sums[1] / span, sums[2] / span, sums[3] / span, sums[0] / span);
                add(i - reach, -1);
            }
        }
    };
    // Addressed from the first pixel: scanLine() would check for a shared
    // copy on every pixel of the vertical pass.
    auto* first = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    pass(h, w, [&](int row, int i) { return first + row * stride + i; });
    pass(w, h, [&](int column, int i) { return first + i * stride + column; });
}

}  // namespace

void boxBlur(QImage& image, int reach) {
    for (int round = 0; round < 3; ++round) boxBlurPass(image, reach);
}

QImage blurredSmallLayer(QSize size, double radius, const std::function<void(QPainter&)>& draw) {
    if (size.isEmpty()) return {};
    const double scale = std::clamp(radius / 4.0, 1.0, 16.0);
    const QSize smallSize(std::max(1, static_cast<int>(size.width() / scale)),
                          std::max(1, static_cast<int>(size.height() / scale)));
    QImage small(smallSize, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(static_cast<double>(smallSize.width()) / size.width(),
                      static_cast<double>(smallSize.height()) / size.height());
        draw(painter);
    }
    boxBlur(small, std::max(1, static_cast<int>(radius / scale / 2)));
    return small;
}

QImage blurredLayer(QSize size, double radius, const std::function<void(QPainter&)>& draw) {
    QImage full(size, QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::transparent);
    if (size.isEmpty()) return full;
    const QImage small = blurredSmallLayer(size, radius, draw);
    QPainter painter(&full);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), small);
    return full;
}

}  // namespace vintrel
