#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// How a dashboard body lays out its tiles for the width it is given: the rows keep their number
/// of tiles, the block grows downwards to hold them, and the page scrolls as one, so no tile is
/// ever cut. Tiles stop growing past a comfortable width and the grid then stands centred.
class TileGrid : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY changed)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY changed)
    Q_PROPERTY(qreal tileWidth READ tileWidth NOTIFY changed)
    Q_PROPERTY(qreal gridWidth READ gridWidth NOTIFY changed)
    Q_PROPERTY(qreal pictureSize READ pictureSize NOTIFY changed)
    Q_PROPERTY(int titlePixelSize READ titlePixelSize NOTIFY changed)
    Q_PROPERTY(qreal margin READ margin CONSTANT)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)

public:
    static constexpr qreal blockMargin = 20;
    static constexpr qreal tileSpacing = 16;
    static constexpr qreal maxTileWidth = 300;
    static constexpr qreal minPicture = 40;
    static constexpr qreal maxPicture = 96;
    static constexpr int maxTitle = 18;
    static constexpr int minTitle = 12;

    explicit TileGrid(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] qreal availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(qreal width);
    [[nodiscard]] int columns() const { return m_columns; }
    void setColumns(int columns);

    [[nodiscard]] qreal tileWidth() const;
    /// The tiles of one row and the gaps between them.
    [[nodiscard]] qreal gridWidth() const;
    /// The side of a tile's square picture.
    [[nodiscard]] qreal pictureSize() const;
    /// One type size for every tile's title, so that the longest ("Today's Orders") fits and
    /// all titles match; 18 where there is room.
    [[nodiscard]] int titlePixelSize() const;
    [[nodiscard]] static qreal margin() { return blockMargin; }
    [[nodiscard]] static qreal spacing() { return tileSpacing; }

Q_SIGNALS:
    void changed();

private:
    qreal m_availableWidth = 0;
    int m_columns = 1;
};
