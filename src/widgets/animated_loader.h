#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

/// The figure of the loading indicator: a closed outline built from a fixed 60 x 60 size,
/// independent of the space the indicator is given. Built once and shared.
class LoaderFigure
{
public:
    static constexpr qreal size = 60;

    /// One step of the outline, kept so the structure can be checked, not only its pixels.
    struct Element
    {
        enum class Kind
        {
            Line,
            Cubic,
            Close
        };
        Kind kind = Kind::Line;
        /// Line: the end point. Cubic: control 1, control 2, end. Close: none.
        QList<QPointF> points;
    };

    /// A line from the origin to the top, eighty cubic segments round the figure, a line back to
    /// the top and the close: 83 elements.
    [[nodiscard]] static const QList<Element> &elements();
    /// The outline as a painter path; its bounds run from (0, 0) to (61.2, 66.6).
    [[nodiscard]] static const QPainterPath &loaderPath();
};

/// Draws the loader figure centred in its box, amber where empty and filled with deep purple
/// from the bottom up to `value` (0 empty, 1 full).
class LiquidFill : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QColor liquidColor READ liquidColor WRITE setLiquidColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor emptyColor READ emptyColor WRITE setEmptyColor NOTIFY colorsChanged)

public:
    explicit LiquidFill(QQuickItem *parent = nullptr);

    [[nodiscard]] qreal value() const { return m_value; }
    void setValue(qreal value);
    [[nodiscard]] QColor liquidColor() const { return m_liquid; }
    void setLiquidColor(const QColor &color);
    [[nodiscard]] QColor emptyColor() const { return m_empty; }
    void setEmptyColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void valueChanged();
    void colorsChanged();

private:
    qreal m_value = 0;
    QColor m_liquid{0x67, 0x3A, 0xB7};
    QColor m_empty{0xFF, 0xC1, 0x07};
};
