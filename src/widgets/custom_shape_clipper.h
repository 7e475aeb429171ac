#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

/// The outline with a gently waving bottom edge that headers and name strips are cut to.
class ShapeClipper
{
public:
    /// Full top, left and right edges; the bottom follows a wave from the bottom-left corner,
    /// 7 above the bottom at the middle, 15 above it at the right edge.
    [[nodiscard]] static QPainterPath getClip(QSizeF size);
    /// The path is recomputed on every layout, whatever the size was before.
    [[nodiscard]] static bool shouldReclip() { return true; }
    /// The wave of getClip's bottom edge at `samples` + 1 evenly spaced points, left to right.
    [[nodiscard]] static QList<QPointF> bottomEdge(QSizeF size, int samples);
};

/// Fills its box in `color`, cut to the wavy outline, as scene-graph geometry: a grid of tiles
/// costs no texture each, so scrolling one stays cheap.
class WavyFill : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit WavyFill(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);

Q_SIGNALS:
    void colorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_color{Qt::white};
};
