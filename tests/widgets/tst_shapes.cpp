/*
 * Checks the geometry and painting of the loader figure, the dashed divider and the wave-shaped
 * clip. The shapes are examined without a window, as path elements, dash positions or pixels
 * painted into an image. For the clip, the path and the separately sampled bottom edge are also
 * checked against each other, so a change to one wave must be made to both.
 */
#include "widgets/animated_loader.h"
#include "widgets/custom_divider.h"
#include "widgets/custom_shape_clipper.h"

#include <QPainter>
#include <QtTest>

using Kind = LoaderFigure::Element::Kind;

namespace {

// The tolerance is absolute, so it also works for coordinates at or near zero, where a relative
// comparison is too strict.
bool near(QPointF a, QPointF b)
{
    return qAbs(a.x() - b.x()) < 1e-9 && qAbs(a.y() - b.y()) < 1e-9;
}

} // namespace

class TestShapes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loaderOutlineIsOneClosedRound()
    {
        const auto &elements = LoaderFigure::elements();
        // One opening line, 80 cubics at indexes 1 to 80, a closing line and the close element: 1
        // + 80 + 1 + 1 = 83.
        QCOMPARE(elements.size(), 83);
        QCOMPARE(elements.first().kind, Kind::Line);
        QCOMPARE(elements[elements.size() - 2].kind, Kind::Line);
        QCOMPARE(elements.last().kind, Kind::Close);
        for (int i = 1; i <= 80; ++i) {
            QCOMPARE(elements[i].kind, Kind::Cubic);
            QCOMPARE(elements[i].points.size(), 3);
        }
        // It leaves the top and comes back to it.
        const QPointF top(0.45 * 60, 0.11 * 60);
        QVERIFY(near(elements.first().points[0], top));
        QVERIFY(near(elements[80].points[2], top));
        QVERIFY(near(elements[1].points[2], QPointF(0.31 * 60, 0.20 * 60)));
        QVERIFY(near(elements[6].points[2], QPointF(0.07 * 60, 0.63 * 60)));
        QVERIFY(near(elements[78].points[0], QPointF(0.67 * 60, 0.15 * 60)));

        const QRectF bounds = LoaderFigure::loaderPath().boundingRect();
        QCOMPARE(bounds.topLeft(), QPointF(0, 0));
        // The outline reaches past its nominal 60 by 60 box: 1.02 * 60 = 61.2 to the right and
        // 1.11 * 60 = 66.6 down.
        QVERIFY2(qAbs(bounds.right() - 61.2) < 1e-6, qPrintable(QString::number(bounds.right())));
        QVERIFY2(qAbs(bounds.bottom() - 66.6) < 1e-6, qPrintable(QString::number(bounds.bottom())));
        // Built once.
        QCOMPARE(&LoaderFigure::loaderPath(), &LoaderFigure::loaderPath());
    }

    void liquidFillsFromTheBottom()
    {
        LiquidFill fill;
        fill.setSize(QSizeF(70, 70));
        // Paints the figure at the given value into a new transparent image and returns one pixel,
        // so nothing from an earlier call shows through.
        const auto ink = [&fill](qreal value, QPoint at) {
            fill.setValue(value);
            QImage image(70, 70, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            fill.paint(&painter);
            painter.end();
            return image.pixelColor(at);
        };
        const QColor purple(0x67, 0x3A, 0xB7), amber(0xFF, 0xC1, 0x07);
        // Image y grows downwards, so at half full the surface lies between these two points: y =
        // 60 is covered, y = 20 is not.
        const QPoint low(35, 60), high(35, 20);
        QCOMPARE(ink(0.0, low), amber);
        QCOMPARE(ink(0.0, high), amber);
        QCOMPARE(ink(0.5, low), purple);
        QCOMPARE(ink(0.5, high), amber);
        QCOMPARE(ink(1.0, high), purple);
        QCOMPARE(ink(1.0, QPoint(1, 1)).alpha(), 0); // outside the figure
    }

    void dividerSpreadsWholeDashes_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<qreal>("gap");
        // The rows fit one dash per whole 20 of width. For 100 that is 5 dashes of 10 with 4 gaps,
        // (100 - 50) / 4 = 12.5 each.
        QTest::newRow("100") << 100.0 << 5 << 12.5;
        QTest::newRow("200") << 200.0 << 10 << 100.0 / 9;
        QTest::newRow("40") << 40.0 << 2 << 20.0;
        QTest::newRow("39: one at the left") << 39.0 << 1 << 0.0;
        QTest::newRow("19: none") << 19.0 << 0 << 0.0;
        QTest::newRow("0") << 0.0 << 0 << 0.0;
        QTest::newRow("negative") << -5.0 << 0 << 0.0;
        // An infinite width must give no dashes, since no finite count would fill it.
        QTest::newRow("unbounded") << qInf() << 0 << 0.0;
    }

    void dividerSpreadsWholeDashes()
    {
        QFETCH(qreal, width);
        QFETCH(int, count);
        QFETCH(qreal, gap);
        const QList<qreal> x = DividerLayout::dashPositions(width);
        QCOMPARE(x.size(), count);
        if (count == 0)
            return;
        QCOMPARE(x.first(), 0.0);
        // A lone dash stays at the left instead of reaching the right edge, so the spreading
        // checks below do not apply to it.
        if (count == 1)
            return;
        // The last dash ends flush with the width: for 100 the positions are 0, 22.5, 45, 67.5 and
        // 90, and 90 + 10 = 100.
        QVERIFY(qFuzzyCompare(x.last() + DividerLayout::dashWidth, width));
        for (int i = 1; i < count; ++i)
            QVERIFY(qFuzzyCompare(x[i] - x[i - 1] - DividerLayout::dashWidth, gap));
    }

    void clipCutsTheBottomAlongAWave()
    {
        const QPainterPath path = ShapeClipper::getClip(QSizeF(200, 80));
        QList<QPointF> points;
        for (int i = 0; i < path.elementCount(); ++i)
            points.append(path.elementAt(i));
        // move, line, two quadratics (stored as cubics: 3 points each), line, line, close.
        QCOMPARE(points.size(), 11);
        QCOMPARE(points[0], QPointF(0, 0));
        QCOMPARE(points[1], QPointF(0, 80));
        QCOMPARE(points[4], QPointF(100, 73));
        QCOMPARE(points[7], QPointF(200, 65));
        // The path drops from the wave's end at y = 65 to the corner and then runs back up the
        // same side. That detour encloses no area, so the clip still ends at 65 there.
        QCOMPARE(points[8], QPointF(200, 80));
        QCOMPARE(points[9], QPointF(200, 0));
        QCOMPARE(points[10], QPointF(0, 0));
        // The quadratic control points, recovered from the cubic form.
        const auto control = [](QPointF start, QPointF c1) { return start + 1.5 * (c1 - start); };
        QVERIFY(near(control(points[1], points[2]), QPointF(50, 70)));
        QVERIFY(near(control(points[4], points[5]), QPointF(150, 73)));

        QVERIFY(path.contains(QPointF(0.5, 79.5))); // the bottom-left corner stays
        QVERIFY(path.contains(QPointF(100, 72)));
        QVERIFY(!path.contains(QPointF(100, 75))); // below the wave at the middle
        QVERIFY(!path.contains(QPointF(199, 70))); // the right edge ends 15 above the bottom
        QVERIFY(path.contains(QPointF(199, 60)));
        QVERIFY(ShapeClipper::shouldReclip());

        // The filled item draws the same edge the path has.
        const QList<QPointF> edge = ShapeClipper::bottomEdge(QSizeF(200, 80), 32);
        QCOMPARE(edge.size(), 33);
        QCOMPARE(edge.first(), QPointF(0, 80));
        QCOMPARE(edge[16], QPointF(100, 73));
        QCOMPARE(edge.last(), QPointF(200, 65));
        // The two end points are left out because they lie on the sides of the path. Each point
        // between must have the inside half a unit above it and the outside half a unit below.
        for (const QPointF &p : edge.mid(1, 31)) {
            QVERIFY(path.contains(p - QPointF(0, 0.5)));
            QVERIFY(!path.contains(p + QPointF(0, 0.5)));
        }
    }
};

QTEST_MAIN(TestShapes)
#include "tst_shapes.moc"
