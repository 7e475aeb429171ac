/*
 * Spreads fixed-width dashes evenly over a given width.
 */
#include "custom_divider.h"

#include <cmath>

QList<qreal> DividerLayout::dashPositions(qreal width)
{
    if (!std::isfinite(width) || width < 2 * dashWidth)
        return {};
    const int count = int(std::floor(width / (2 * dashWidth)));
    QList<qreal> positions;
    positions.reserve(count);
    // A single dash has no gap, and the division below would be by zero.
    if (count == 1) {
        positions.append(0);
        return positions;
    }
    // Width 100 gives 5 dashes and a gap of 50 / 4 = 12.5: 0, 22.5, 45, 67.5, 90.
    const qreal gap = (width - dashWidth * count) / (count - 1);
    for (int i = 0; i < count; ++i)
        positions.append(i * (dashWidth + gap));
    return positions;
}

QVariantList DividerLayout::dashLefts(qreal width)
{
    QVariantList lefts;
    for (qreal x : dashPositions(width))
        lefts.append(x);
    return lefts;
}
