/*
 * Sorts window sizes into width classes using the shared breakpoints. Neighbouring predicates use
 * the same limit, one inclusive and one exclusive, so a width of 550 is a tablet and not a phone.
 */
#include "responsive_layout.h"

WidthClasses::WidthClass WidthClasses::classify(qreal width, qreal height)
{
    // Must come first, as height overrides width: 1200 by 90 is Tiny. Each later test relies on
    // the earlier ones for its lower bound.
    if (width < tinyWidthLimit || height < tinyHeightLimit)
        return WidthClass::Tiny;
    if (width < phoneUpperLimit)
        return WidthClass::Phone;
    if (width < tabletUpperLimit)
        return WidthClass::Tablet;
    if (width < largeTabletUpperLimit)
        return WidthClass::LargeTablet;
    return WidthClass::Computer;
}

bool WidthClasses::isTinyLimit(qreal windowWidth)
{
    return windowWidth < tinyWidthLimit;
}

bool WidthClasses::isPhone(qreal windowWidth)
{
    return windowWidth >= tinyWidthLimit && windowWidth < phoneUpperLimit;
}

bool WidthClasses::isTablet(qreal windowWidth)
{
    return windowWidth >= phoneUpperLimit && windowWidth < tabletUpperLimit;
}

bool WidthClasses::isLargeTablet(qreal windowWidth)
{
    return windowWidth >= tabletUpperLimit && windowWidth < largeTabletUpperLimit;
}

bool WidthClasses::isComputer(qreal windowWidth)
{
    return windowWidth >= largeTabletUpperLimit;
}

bool WidthClasses::isTinyHeightLimit(qreal windowHeight)
{
    return windowHeight < tinyHeightLimit;
}
