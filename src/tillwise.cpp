#include "tillwise.h"

#include "platform.h"

int TillwiseState::transitionDuration()
{
    return Platform::isWindows() ? 10 : 500;
}

QSize TillwiseState::minimumSize()
{
    return Platform::isAndroid() ? QSize(0, 0) : QSize(1000, 600);
}

bool TillwiseState::frameless()
{
    return Platform::isWindows();
}
