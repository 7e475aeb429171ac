/*
 * Checks how window sizes map to width classes, once through WidthClasses::classify and once
 * through the separate predicates. Each test has a partner ending in _data that fills a table, and
 * Qt Test runs the test once per row. QFETCH finds a column by its name, so names and types must
 * agree between the two functions. The tables part ways for low windows: classify weighs both
 * dimensions, while a predicate sees one.
 */
#include "layout/responsive_layout.h"

#include <QtTest>

#include <limits>

using WC = WidthClasses::WidthClass;

class TestResponsiveLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classifyPicksOneChildBySpace_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<WC>("expected");
        // Rows sit on both sides of each width bound, and the bound belongs to the wider class:
        // 269.9 is Tiny, 270 is Phone. A height under 100 gives Tiny even at a width of 1200. An
        // infinite height leaves the decision to the width.
        const struct
        {
            qreal w, h;
            WC expected;
        } rows[] = {
            {0, 600, WC::Tiny},
            {269.9, 600, WC::Tiny},
            {270, 600, WC::Phone},
            {549.9, 600, WC::Phone},
            {550, 600, WC::Tablet},
            {799.9, 600, WC::Tablet},
            {800, 600, WC::LargeTablet},
            {846, 600, WC::LargeTablet},
            {1023.9, 600, WC::LargeTablet},
            {1024, 600, WC::Computer},
            {1200, 99, WC::Tiny},
            {1200, 99.9, WC::Tiny},
            {1200, 100, WC::Computer},
            {400, 99, WC::Tiny},
            {std::numeric_limits<qreal>::infinity(), 600, WC::Computer},
            {600, std::numeric_limits<qreal>::infinity(), WC::Tablet},
        };
        for (const auto &row : rows)
            QTest::addRow("%gx%g", row.w, row.h) << row.w << row.h << row.expected;
    }

    void classifyPicksOneChildBySpace()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(WC, expected);
        QCOMPARE(WidthClasses::classify(width, height), expected);
    }

    // Each predicate looks at one dimension of the window: a low window is still a computer.
    void predicatesAnswerForTheWindow_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        // tiny, phone, tablet, large tablet, computer, tiny height
        QTest::addColumn<QList<bool>>("expected");
        // The order of the flags must match the order of the calls in `actual` below.
        QTest::newRow("269.9") << 269.9 << 600.0 << QList<bool>{1, 0, 0, 0, 0, 0};
        QTest::newRow("270") << 270.0 << 600.0 << QList<bool>{0, 1, 0, 0, 0, 0};
        QTest::newRow("549.9") << 549.9 << 600.0 << QList<bool>{0, 1, 0, 0, 0, 0};
        QTest::newRow("550") << 550.0 << 600.0 << QList<bool>{0, 0, 1, 0, 0, 0};
        QTest::newRow("799.9") << 799.9 << 600.0 << QList<bool>{0, 0, 1, 0, 0, 0};
        QTest::newRow("800") << 800.0 << 600.0 << QList<bool>{0, 0, 0, 1, 0, 0};
        QTest::newRow("1023.9") << 1023.9 << 600.0 << QList<bool>{0, 0, 0, 1, 0, 0};
        QTest::newRow("1024") << 1024.0 << 600.0 << QList<bool>{0, 0, 0, 0, 1, 0};
        QTest::newRow("1100 (a layout in it may be large tablet)")
            << 1100.0 << 600.0 << QList<bool>{0, 0, 0, 0, 1, 0};
        // Two flags are set here, while classify gives Tiny for a window of 1200x99.
        QTest::newRow("1200x80") << 1200.0 << 80.0 << QList<bool>{0, 0, 0, 0, 1, 1};
        QTest::newRow("1200x99") << 1200.0 << 99.0 << QList<bool>{0, 0, 0, 0, 1, 1};
        QTest::newRow("1200x100") << 1200.0 << 100.0 << QList<bool>{0, 0, 0, 0, 1, 0};
        QTest::newRow("200x50") << 200.0 << 50.0 << QList<bool>{1, 0, 0, 0, 0, 1};
    }

    void predicatesAnswerForTheWindow()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(QList<bool>, expected);
        // Comparing the whole list also catches a width that falls into two classes at once.
        const QList<bool> actual{
            WidthClasses::isTinyLimit(width), WidthClasses::isPhone(width),
            WidthClasses::isTablet(width),    WidthClasses::isLargeTablet(width),
            WidthClasses::isComputer(width),  WidthClasses::isTinyHeightLimit(height)};
        QCOMPARE(actual, expected);
    }
};

QTEST_GUILESS_MAIN(TestResponsiveLayout)
#include "tst_responsive_layout.moc"
