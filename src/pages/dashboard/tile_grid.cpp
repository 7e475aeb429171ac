#include "tile_grid.h"

#include <algorithm>
#include <cmath>

void TileGrid::setAvailableWidth(qreal width)
{
    // A width that is not a number or below zero leaves no room rather than a broken layout;
    // an unbounded one gives the widest tiles.
    width = std::isnan(width) ? 0 : std::max<qreal>(0, width);
    if (width == m_availableWidth)
        return;
    m_availableWidth = width;
    Q_EMIT changed();
}

void TileGrid::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    Q_EMIT changed();
}

qreal TileGrid::tileWidth() const
{
    const qreal usable = m_availableWidth - 2 * blockMargin - (m_columns - 1) * tileSpacing;
    // Whole units, so that rounding never pushes the last tile of a row past the edge.
    return std::clamp<qreal>(std::floor(usable / m_columns), 0, maxTileWidth);
}

qreal TileGrid::gridWidth() const
{
    return m_columns * tileWidth() + (m_columns - 1) * tileSpacing;
}

qreal TileGrid::pictureSize() const
{
    // The picture takes about two fifths of the tile's width, but is never so small that it
    // cannot be made out nor so large that it crowds the title.
    const qreal wanted = std::round(tileWidth() * 0.4);
    return std::clamp(wanted, minPicture, std::min(maxPicture, std::max(minPicture, tileWidth())));
}

int TileGrid::titlePixelSize() const
{
    // The longest title is about 8.4 type sizes wide in a semi-bold sans; the tile keeps 6 units
    // free at each side. A wider face is still caught by the label, which shrinks to fit.
    const qreal room = tileWidth() - 12;
    return std::clamp(int(std::floor(room / 8.4)), minTitle, maxTitle);
}
