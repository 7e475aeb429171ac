/*
 * Picks the window's size limit, frame and transition time by platform when asked, and sets the
 * native background colour ahead of the first frame.
 */
#include "tillwise.h"

#include "platform.h"
#include "utils/window_background.h"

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

void TillwiseState::prepareToShow(QWindow *window)
{
    // The waiting screen's background picture, averaged.
    setNativeBackground(window, QColor(0x37, 0x1C, 0x65));
}
