#include "custom_shape_clipper.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <array>

namespace {

/// The bottom edge: two quadratic curves, start, control, middle, control, end.
std::array<QPointF, 5> wave(QSizeF size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    return {QPointF(0, h), QPointF(0.25 * w, h - 10), QPointF(0.5 * w, h - 7),
            QPointF(0.75 * w, h - 7), QPointF(w, h - 15)};
}

QPointF quadratic(QPointF from, QPointF control, QPointF to, qreal t)
{
    const qreal u = 1 - t;
    return u * u * from + 2 * u * t * control + t * t * to;
}

// Enough for a smooth curve across the widest tile or strip.
constexpr int edgeSamples = 32;
// The soft rim under the wave that stands in for antialiasing, in pixels.
constexpr float rim = 1.0F;

} // namespace

QPainterPath ShapeClipper::getClip(QSizeF size)
{
    const auto p = wave(size);
    QPainterPath path(QPointF(0, 0));
    path.lineTo(p[0]);
    path.quadTo(p[1], p[2]);
    path.quadTo(p[3], p[4]);
    path.lineTo(size.width(), size.height());
    path.lineTo(size.width(), 0);
    path.closeSubpath();
    return path;
}

QList<QPointF> ShapeClipper::bottomEdge(QSizeF size, int samples)
{
    const auto p = wave(size);
    QList<QPointF> points;
    points.reserve(samples + 1);
    // Each curve spans half the width, and x runs evenly along each of them.
    for (int i = 0; i <= samples; ++i) {
        const qreal t = 2.0 * i / samples;
        points.append(t <= 1 ? quadratic(p[0], p[1], p[2], t) : quadratic(p[2], p[3], p[4], t - 1));
    }
    return points;
}

WavyFill::WavyFill(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void WavyFill::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void WavyFill::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *WavyFill::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGGeometryNode *>(old);
    // Per column of the edge: the body as two triangles, the rim below it as two more.
    constexpr int vertexCount = edgeSamples * 12;
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry =
            new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), vertexCount);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    // The material expects premultiplied colours.
    const float a = float(m_color.alphaF());
    const auto r = uchar(m_color.redF() * a * 255);
    const auto g = uchar(m_color.greenF() * a * 255);
    const auto b = uchar(m_color.blueF() * a * 255);
    const auto alpha = uchar(a * 255);

    const QList<QPointF> edge = ShapeClipper::bottomEdge(size(), edgeSamples);
    QSGGeometry::ColoredPoint2D *v = node->geometry()->vertexDataAsColoredPoint2D();
    int n = 0;
    const auto solid = [&](qreal x, qreal y) { v[n++].set(float(x), float(y), r, g, b, alpha); };
    const auto clear = [&](qreal x, qreal y) { v[n++].set(float(x), float(y) + rim, 0, 0, 0, 0); };
    for (int i = 0; i < edgeSamples; ++i) {
        const QPointF p = edge[i];
        const QPointF q = edge[i + 1];
        solid(p.x(), 0);
        solid(q.x(), 0);
        solid(p.x(), p.y());
        solid(q.x(), 0);
        solid(q.x(), q.y());
        solid(p.x(), p.y());

        solid(p.x(), p.y());
        solid(q.x(), q.y());
        clear(p.x(), p.y());
        solid(q.x(), q.y());
        clear(q.x(), q.y());
        clear(p.x(), p.y());
    }
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}
