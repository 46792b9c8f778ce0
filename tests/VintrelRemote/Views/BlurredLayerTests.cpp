/*
 * Checks the in-place box blur on small images whose result can be reasoned out: a single dot, a
 * flat field and an image smaller than the blur's reach. Total alpha serves as the measure of how
 * much of the picture survives.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "VintrelRemote/Views/Theme/BlurredLayer.h"

namespace vintrel {
namespace {

QImage clearImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised, so without the fill the sums would include garbage.
    image.fill(Qt::transparent);
    return image;
}

// An int is wide enough here: 31 * 31 pixels at 255 come to 245055.
int alphaSum(const QImage& image) {
    int sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
    }
    return sum;
}

TEST(BoxBlur, SpreadsEvenlyAndKeepsWhatItSpreads) {
    // One opaque white dot in the middle of a clear field.
    QImage image = clearImage(31, 31);
    image.setPixel(15, 15, qRgba(255, 255, 255, 255));
    boxBlur(image, 2);
    EXPECT_NEAR(alphaSum(image), 255, 60) << "rounding loses or gains little of the dot";
    EXPECT_GT(qAlpha(image.pixel(15, 15)), qAlpha(image.pixel(18, 15)));
    EXPECT_EQ(image.pixel(12, 15), image.pixel(18, 15)) << "the same either side";
    EXPECT_EQ(image.pixel(15, 12), image.pixel(15, 18));
    EXPECT_EQ(image.pixel(12, 15), image.pixel(15, 12)) << "the same across as down";
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the blur reaches no further than it should";
    for (int y = 0; y < 31; ++y) {
        for (int x = 0; x < 31; ++x) {
            // In a premultiplied pixel no colour value may exceed alpha, or compositing overflows.
            // Rounding colour and alpha differently in the blur would break this.
            const QRgb pixel = image.pixel(x, y);
            ASSERT_LE(qRed(pixel), qAlpha(pixel)) << "stays premultiplied at " << x << "," << y;
        }
    }
}

// Pixels outside the image count as clear, so the rim loses alpha while the middle, whose whole
// neighbourhood is the same colour, must come back exactly.
TEST(BoxBlur, OpaqueFieldStaysOpaqueInsideAndFadesAtTheEdges) {
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(40, 80, 120, 255));
    boxBlur(image, 2);
    EXPECT_EQ(image.pixel(20, 15), qRgba(40, 80, 120, 255)) << "a flat colour stays itself";
    EXPECT_LT(qAlpha(image.pixel(0, 15)), 255) << "beyond the edge counts as clear";
}

// The reach of 10 exceeds both sides of the image, so the blur window hangs over both edges at
// once. Alpha may be lost outside but never gained.
TEST(BoxBlur, LongReachOnASmallImage) {
    QImage image = clearImage(3, 2);
    image.setPixel(1, 0, qRgba(255, 0, 0, 255));
    boxBlur(image, 10);
    EXPECT_LE(alphaSum(image), 255);
}

}  // namespace
}  // namespace vintrel
