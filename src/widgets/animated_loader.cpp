/*
 * Turns a fixed table of curve fractions into a figure and paints it as a vessel filled to a given
 * level. The table is scaled once into a list of elements, the list is replayed once into a
 * painter path, and both are then shared by every item for the life of the program. Painting reads
 * that shared path together with the item's own level and two colours. The setters compare first,
 * then store, signal and request a repaint, so an unchanged value costs nothing.
 */
#include "animated_loader.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// One cubic curve without its start point: it begins wherever the segment before it ended. The
// order of the table is therefore part of the shape, and moving one `end` also bends the next
// curve.
struct Segment
{
    QPointF c1, c2, end;
};

// Fractions of the size. The first six segments run from the top down the left shoulder, the
// rest round the two-lobed bottom and up the right side back to the top.
constexpr std::array<Segment, 80> segments = {{
    {{0.40, 0.12}, {0.35, 0.15}, {0.31, 0.20}}, {{0.31, 0.20}, {0.28, 0.24}, {0.28, 0.24}},
    {{0.28, 0.24}, {0.25, 0.23}, {0.25, 0.23}}, {{0.23, 0.22}, {0.19, 0.23}, {0.16, 0.24}},
    {{0.09, 0.26}, {0.03, 0.32}, {0.02, 0.40}}, {{0.00, 0.48}, {0.02, 0.57}, {0.07, 0.63}},
    {{0.08, 0.65}, {0.08, 0.65}, {0.08, 0.66}}, {{0.08, 0.67}, {0.09, 0.67}, {0.09, 0.68}},
    {{0.09, 0.69}, {0.10, 0.70}, {0.10, 0.71}}, {{0.10, 0.72}, {0.10, 0.72}, {0.10, 0.73}},
    {{0.10, 0.74}, {0.11, 0.75}, {0.11, 0.76}}, {{0.11, 0.77}, {0.12, 0.77}, {0.12, 0.78}},
    {{0.12, 0.79}, {0.12, 0.80}, {0.13, 0.81}}, {{0.14, 0.82}, {0.14, 0.83}, {0.15, 0.84}},
    {{0.16, 0.85}, {0.17, 0.86}, {0.17, 0.87}}, {{0.18, 0.88}, {0.17, 0.88}, {0.18, 0.89}},
    {{0.18, 0.90}, {0.19, 0.91}, {0.20, 0.92}}, {{0.21, 0.93}, {0.21, 0.93}, {0.22, 0.94}},
    {{0.23, 0.95}, {0.23, 0.96}, {0.24, 0.97}}, {{0.24, 0.98}, {0.24, 0.98}, {0.25, 0.99}},
    {{0.26, 1.00}, {0.26, 1.00}, {0.27, 1.01}}, {{0.28, 1.02}, {0.28, 1.02}, {0.29, 1.03}},
    {{0.30, 1.04}, {0.30, 1.04}, {0.31, 1.05}}, {{0.32, 1.06}, {0.33, 1.06}, {0.34, 1.07}},
    {{0.35, 1.08}, {0.35, 1.08}, {0.36, 1.09}}, {{0.37, 1.10}, {0.37, 1.10}, {0.38, 1.10}},
    {{0.39, 1.10}, {0.40, 1.11}, {0.41, 1.11}}, {{0.42, 1.11}, {0.43, 1.11}, {0.44, 1.11}},
    {{0.45, 1.11}, {0.46, 1.10}, {0.47, 1.10}}, {{0.48, 1.10}, {0.49, 1.09}, {0.50, 1.09}},
    {{0.51, 1.09}, {0.52, 1.08}, {0.53, 1.08}}, {{0.54, 1.08}, {0.54, 1.08}, {0.55, 1.08}},
    {{0.56, 1.08}, {0.56, 1.08}, {0.57, 1.08}}, {{0.58, 1.08}, {0.59, 1.09}, {0.60, 1.09}},
    {{0.61, 1.09}, {0.62, 1.10}, {0.63, 1.10}}, {{0.64, 1.10}, {0.65, 1.11}, {0.66, 1.11}},
    {{0.67, 1.11}, {0.68, 1.11}, {0.69, 1.11}}, {{0.70, 1.11}, {0.72, 1.10}, {0.73, 1.09}},
    {{0.74, 1.08}, {0.74, 1.08}, {0.75, 1.08}}, {{0.76, 1.08}, {0.76, 1.07}, {0.77, 1.06}},
    {{0.78, 1.05}, {0.79, 1.04}, {0.80, 1.03}}, {{0.81, 1.02}, {0.81, 1.02}, {0.82, 1.01}},
    {{0.83, 1.00}, {0.83, 1.00}, {0.84, 0.99}}, {{0.85, 0.98}, {0.85, 0.98}, {0.86, 0.97}},
    {{0.87, 0.96}, {0.88, 0.95}, {0.88, 0.94}}, {{0.89, 0.93}, {0.89, 0.93}, {0.89, 0.92}},
    {{0.90, 0.91}, {0.90, 0.90}, {0.91, 0.89}}, {{0.92, 0.88}, {0.93, 0.87}, {0.93, 0.86}},
    {{0.94, 0.85}, {0.93, 0.85}, {0.94, 0.84}}, {{0.94, 0.83}, {0.95, 0.82}, {0.96, 0.81}},
    {{0.96, 0.80}, {0.97, 0.79}, {0.97, 0.78}}, {{0.97, 0.77}, {0.98, 0.76}, {0.98, 0.75}},
    {{0.98, 0.74}, {0.99, 0.73}, {0.99, 0.72}}, {{0.99, 0.71}, {1.00, 0.70}, {1.00, 0.69}},
    {{1.00, 0.68}, {1.01, 0.67}, {1.01, 0.66}}, {{1.01, 0.65}, {1.02, 0.64}, {1.02, 0.63}},
    {{1.02, 0.62}, {1.02, 0.61}, {1.02, 0.60}}, {{1.02, 0.59}, {1.02, 0.58}, {1.02, 0.57}},
    {{1.02, 0.56}, {1.02, 0.55}, {1.02, 0.54}}, {{1.02, 0.53}, {1.02, 0.52}, {1.02, 0.51}},
    {{1.02, 0.50}, {1.01, 0.50}, {1.01, 0.49}}, {{1.01, 0.48}, {1.01, 0.47}, {1.01, 0.46}},
    {{1.01, 0.45}, {1.00, 0.44}, {1.00, 0.43}}, {{1.00, 0.42}, {0.99, 0.41}, {0.99, 0.40}},
    {{0.99, 0.39}, {0.98, 0.38}, {0.98, 0.37}}, {{0.98, 0.36}, {0.97, 0.36}, {0.97, 0.35}},
    {{0.97, 0.34}, {0.96, 0.34}, {0.96, 0.33}}, {{0.95, 0.32}, {0.95, 0.32}, {0.94, 0.31}},
    {{0.93, 0.30}, {0.93, 0.30}, {0.92, 0.29}}, {{0.91, 0.28}, {0.91, 0.28}, {0.90, 0.27}},
    {{0.89, 0.26}, {0.89, 0.26}, {0.88, 0.25}}, {{0.87, 0.24}, {0.87, 0.24}, {0.86, 0.24}},
    {{0.85, 0.23}, {0.84, 0.23}, {0.83, 0.22}}, {{0.82, 0.21}, {0.82, 0.21}, {0.81, 0.21}},
    {{0.80, 0.21}, {0.79, 0.21}, {0.78, 0.21}}, {{0.77, 0.21}, {0.76, 0.21}, {0.75, 0.21}},
    {{0.74, 0.21}, {0.72, 0.21}, {0.71, 0.20}}, {{0.67, 0.15}, {0.62, 0.12}, {0.56, 0.11}},
    {{0.53, 0.10}, {0.48, 0.10}, {0.45, 0.11}}, {{0.45, 0.11}, {0.45, 0.11}, {0.45, 0.11}},
}};

// Where the outline begins. The last segment ends on this same point, so the second line to it in
// elements() has no length; change one and the other must follow.
constexpr QPointF top{0.45, 0.11};

// Turns a fraction into figure units: (0.45, 0.11) becomes (27, 6.6). Fractions may exceed 1, so
// 1.11 becomes 66.6 and the figure is taller than the nominal 60.
QPointF scaled(QPointF fraction)
{
    return fraction * LoaderFigure::size;
}

} // namespace

const QList<LoaderFigure::Element> &LoaderFigure::elements()
{
    // A local static is initialised on the first call only, and the language makes that safe when
    // several threads arrive together. The returned reference stays valid until the program ends.
    static const QList<Element> built = [] {
        QList<Element> list;
        list.append({Element::Kind::Line, {scaled(top)}});
        for (const Segment &s : segments)
            list.append({Element::Kind::Cubic, {scaled(s.c1), scaled(s.c2), scaled(s.end)}});
        list.append({Element::Kind::Line, {scaled(top)}});
        list.append({Element::Kind::Close, {}});
        return list;
    }();
    return built;
}

const QPainterPath &LoaderFigure::loaderPath()
{
    // The first call also builds elements(). The number of points read below depends on the kind:
    // one for a line, three for a cubic, none for a close, so a new kind needs its own case here.
    static const QPainterPath built = [] {
        // The path starts at the origin without a move, so the origin is part of its bounds.
        QPainterPath path(QPointF(0, 0));
        for (const Element &e : elements()) {
            switch (e.kind) {
            case Element::Kind::Line:
                path.lineTo(e.points[0]);
                break;
            case Element::Kind::Cubic:
                path.cubicTo(e.points[0], e.points[1], e.points[2]);
                break;
            // Closing leads back to the origin, where the path began, along the same straight line
            // that led to the top. Out and back enclose no area, so the fill shows no trace of it.
            case Element::Kind::Close:
                path.closeSubpath();
                break;
            }
        }
        return path;
    }();
    return built;
}

LiquidFill::LiquidFill(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(LoaderFigure::size, LoaderFigure::size);
}

void LiquidFill::setValue(qreal value)
{
    // Clamping comes before the comparison, so setting 1.5 on a full figure counts as no change
    // and emits nothing.
    value = std::clamp(value, 0.0, 1.0);
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
    update();
}

// Both colours share one change signal, so a binding to either is evaluated again when the other
// changes.
void LiquidFill::setLiquidColor(const QColor &color)
{
    if (color == m_liquid)
        return;
    m_liquid = color;
    Q_EMIT colorsChanged();
    update();
}

void LiquidFill::setEmptyColor(const QColor &color)
{
    if (color == m_empty)
        return;
    m_empty = color;
    Q_EMIT colorsChanged();
    update();
}

void LiquidFill::paint(QPainter *painter)
{
    const QPainterPath &path = LoaderFigure::loaderPath();
    const QRectF bounds = path.boundingRect();
    painter->setRenderHint(QPainter::Antialiasing);
    // The figure is moved but not scaled: in a 100 x 100 box it shifts by (100 - 61.2) / 2 = 19.4
    // across and (100 - 66.6) / 2 = 16.7 down. Everything drawn after this uses the path's own
    // coordinates.
    painter->translate((width() - bounds.width()) / 2 - bounds.left(),
                       (height() - bounds.height()) / 2 - bounds.top());
    painter->setPen(Qt::NoPen);
    painter->fillPath(path, m_empty);
    // y grows downwards, so the surface is measured up from the bottom: at 0.25 it lies at 66.6 -
    // 16.65 = 49.95. At 0 the rectangle below has no height, and at 1 it covers the whole bounds.
    const qreal level = bounds.bottom() - m_value * bounds.height();
    // The liquid is a plain rectangle; the clip is what gives it the figure's outline.
    painter->setClipPath(path);
    painter->fillRect(QRectF(bounds.left(), level, bounds.width(), bounds.bottom() - level),
                      m_liquid);
}
