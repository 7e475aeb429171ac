#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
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
};

/// Paints its box in `color`, cut to the wavy outline, recomputed at every size.
class WavyFill : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit WavyFill(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorChanged();

private:
    QColor m_color{Qt::white};
};
