/*
 * Softens painted content cheaply by blurring a reduced copy of it. A layer is painted into a
 * small transparent image, box-blurred there in place, and stretched smoothly to full size when
 * the caller wants that. The reduction grows with the radius, so the blur window stays narrow even
 * for a strong blur. Each pass filters rows first and then columns, through line buffers separate
 * from the image.
 */
#include "BlurredLayer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <QPainter>

namespace vintrel {

namespace {

// A running sum over `reach` pixels either side of each pixel of one line;
// pixels beyond the ends count as clear. Dividing by the window's width is a
// multiply and a shift.
void blurLine(const QRgb* in, QRgb* out, int length, int reach) {
    const int span = 2 * reach + 1;
    // The scale is 65536 / span rounded down, so a sum of at most 255 * span stays within 32 bits.
    // With reach 1 it is 21845, and three full pixels give (765 * 21845 + 32768) >> 16 = 255.
    const std::uint32_t scale = (1u << 16) / static_cast<std::uint32_t>(span);
    const std::uint32_t half = 1u << 15;
    std::uint32_t a = 0, r = 0, g = 0, b = 0;
    // Fills the window of pixel 0, which has nothing on its left; the minimum stops a line shorter
    // than the reach from being read past its end.
    for (int i = 0; i <= std::min(reach, length - 1); ++i) {
        a += qAlpha(in[i]);
        r += qRed(in[i]);
        g += qGreen(in[i]);
        b += qBlue(in[i]);
    }
    for (int i = 0; i < length; ++i) {
        out[i] = qRgba(static_cast<int>((r * scale + half) >> 16), static_cast<int>((g * scale + half) >> 16),
                       static_cast<int>((b * scale + half) >> 16), static_cast<int>((a * scale + half) >> 16));
        // The sums move on only after pixel i is written. For reach 2 at i = 5, pixel 8 enters and
        // pixel 3 leaves, which makes the window 4 to 8 for pixel 6.
        if (const int enter = i + reach + 1; enter < length) {
            a += qAlpha(in[enter]);
            r += qRed(in[enter]);
            g += qGreen(in[enter]);
            b += qBlue(in[enter]);
        }
        if (const int leave = i - reach; leave >= 0) {
            a -= qAlpha(in[leave]);
            r -= qRed(in[leave]);
            g -= qGreen(in[leave]);
            b -= qBlue(in[leave]);
        }
    }
}

// One horizontal and one vertical pass over premultiplied pixels.
void boxBlurPass(QImage& image, int reach) {
    const int w = image.width();
    const int h = image.height();
    if (w == 0 || h == 0 || reach <= 0) return;
    std::vector<QRgb> in(static_cast<std::size_t>(std::max(w, h)));
    std::vector<QRgb> out(in.size());
    // Addressed from the first pixel: scanLine() would check for a shared
    // copy on every line.
    auto* first = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    for (int row = 0; row < h; ++row) {
        QRgb* line = first + row * stride;
        blurLine(line, out.data(), w, reach);
        std::copy(out.begin(), out.begin() + w, line);
    }
    for (int column = 0; column < w; ++column) {
        // A column's pixels lie a stride apart, while blurLine needs them side by side and
        // unchanged until the window has passed.
        for (int i = 0; i < h; ++i) in[static_cast<std::size_t>(i)] = first[i * stride + column];
        blurLine(in.data(), out.data(), h, reach);
        for (int i = 0; i < h; ++i) first[i * stride + column] = out[static_cast<std::size_t>(i)];
    }
}

}  // namespace

// The pixels are handled as QRgb, so the image must have a 32-bit format. Repeating a box blur
// brings it close to a Gaussian one.
void boxBlur(QImage& image, int reach) {
    for (int round = 0; round < 3; ++round) boxBlurPass(image, reach);
}

QImage blurredSmallLayer(QSize size, double radius, const std::function<void(QPainter&)>& draw) {
    if (size.isEmpty()) return {};
    // Radius 40 gives scale 10, so 800 x 600 is painted at 80 x 60 and blurred with reach 2. Above
    // radius 64 the scale stays at 16 and the reach grows instead.
    const double scale = std::clamp(radius / 4.0, 1.0, 16.0);
    const QSize smallSize(std::max(1, static_cast<int>(size.width() / scale)),
                          std::max(1, static_cast<int>(size.height() / scale)));
    QImage small(smallSize, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        // The painter's scope ends before the blur, so that painting is finished when the pixels
        // are changed directly.
        QPainter painter(&small);
        painter.setRenderHint(QPainter::Antialiasing);
        // The factors come from the truncated size, not from scale, so the drawing fills the small
        // image exactly.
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
