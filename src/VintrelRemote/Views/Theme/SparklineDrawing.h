#pragma once

#include <QColor>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace vintrel {

// A small line chart of recent values, first at the leading edge, with an
// optional soft fill under the line; fewer than two values draw nothing.
// Drawn here rather than as a shape: cards and rows hand it new values every
// second, and a shape took them through script arrays of points twice over.
class SparklineDrawing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY valuesChanged)
    // The value at the top; undefined takes the highest value.
    Q_PROPERTY(QVariant maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool filled READ filled WRITE setFilled NOTIFY filledChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    // How many points the line has at the item's size (0 when it draws nothing).
    Q_PROPERTY(int pointCount READ pointCount NOTIFY pointCountChanged)

public:
    explicit SparklineDrawing(QQuickItem* parent = nullptr);

    QVariantList values() const;
    void setValues(const QVariantList& values);
    QVariant maximum() const { return maximum_; }
    void setMaximum(const QVariant& maximum);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    bool filled() const { return filled_; }
    void setFilled(bool filled);
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double width);
    int pointCount() const { return pointCount_; }

    void paint(QPainter* painter) override;

signals:
    void valuesChanged();
    void maximumChanged();
    void colorChanged();
    void filledChanged();
    void lineWidthChanged();
    void pointCountChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void redraw();

    std::vector<double> numbers_;
    // The line and the area under it at the item's size, made when the
    // values or the size change rather than at every paint.
    QPolygonF line_;
    QPolygonF area_;
    QVariant maximum_;
    QColor color_;
    bool filled_ = false;
    double lineWidth_ = 1.5;
    int pointCount_ = 0;
};

}  // namespace vintrel
