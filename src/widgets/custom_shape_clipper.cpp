#include "custom_shape_clipper.h"

#include <QPainter>

QPainterPath ShapeClipper::getClip(QSizeF size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath path(QPointF(0, 0));
    path.lineTo(0, h);
    path.quadTo(0.25 * w, h - 10, 0.5 * w, h - 7);
    path.quadTo(0.75 * w, h - 7, w, h - 15);
    path.lineTo(w, h);
    path.lineTo(w, 0);
    path.closeSubpath();
    return path;
}

WavyFill::WavyFill(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void WavyFill::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void WavyFill::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(ShapeClipper::getClip(size()), m_color);
}
