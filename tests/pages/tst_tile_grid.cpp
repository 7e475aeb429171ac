#include "pages/dashboard/tile_grid.h"

#include <QtTest>

#include <limits>

class TestTileGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // From the narrowest phone to a wide desktop, in rows of 2 or 4 as the body's width class
    // says: the row fits inside the block's margins, and the picture is large enough to make
    // out but never crowds its tile.
    void rowsFitAndPicturesKeepASensibleSize_data()
    {
        QTest::addColumn<qreal>("available");
        QTest::addColumn<int>("columns");

        // Phone and tablet bodies take the whole window width.
        for (const int width : {270, 320, 400, 549, 550, 700, 799})
            QTest::addRow("rows of 2, %d", width) << qreal(width) << 2;
        // Large tablet and computer bodies stand beside the drawer: 10/13 of the window.
        for (const int width : {800, 850, 950, 1000, 1023, 1024, 1280, 1600, 1920})
            QTest::addRow("rows of 4, window %d", width) << width * 10.0 / 13.0 << 4;
    }

    void rowsFitAndPicturesKeepASensibleSize()
    {
        QFETCH(qreal, available);
        QFETCH(int, columns);
        TileGrid grid;
        grid.setAvailableWidth(available);
        grid.setColumns(columns);

        QVERIFY(2 * TileGrid::blockMargin + grid.gridWidth() <= available);
        QVERIFY2(grid.tileWidth() >= 100, qPrintable(QString::number(grid.tileWidth())));
        QVERIFY(grid.tileWidth() <= TileGrid::maxTileWidth);
        QVERIFY(grid.pictureSize() >= 40);
        QVERIFY(grid.pictureSize() <= 96);
        QVERIFY(grid.pictureSize() <= grid.tileWidth() / 2);
        QVERIFY(grid.titlePixelSize() >= TileGrid::minTitle);
        QVERIFY(grid.titlePixelSize() <= TileGrid::maxTitle);
    }

    void widerBodiesNeverGetSmallerTilesOrTitles()
    {
        TileGrid grid;
        grid.setColumns(4);
        qreal lastTile = 0;
        int lastTitle = 0;
        for (qreal width = 600; width <= 1500; width += 7) {
            grid.setAvailableWidth(width);
            QVERIFY(grid.tileWidth() >= lastTile);
            QVERIFY(grid.titlePixelSize() >= lastTitle);
            lastTile = grid.tileWidth();
            lastTitle = grid.titlePixelSize();
        }
        QCOMPARE(lastTitle, TileGrid::maxTitle);
    }

    void nonsenseGivesAnEmptyGridNotACrash()
    {
        TileGrid grid;
        grid.setColumns(0);
        QCOMPARE(grid.columns(), 1);
        for (const qreal width : {-5.0, std::numeric_limits<qreal>::quiet_NaN(), 0.0}) {
            grid.setAvailableWidth(width);
            QCOMPARE(grid.tileWidth(), 0.0);
        }
        grid.setAvailableWidth(std::numeric_limits<qreal>::infinity());
        QCOMPARE(grid.tileWidth(), TileGrid::maxTileWidth);
        QCOMPARE(grid.pictureSize(), TileGrid::maxPicture);
    }
};

QTEST_GUILESS_MAIN(TestTileGrid)
#include "tst_tile_grid.moc"
