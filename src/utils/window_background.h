#pragma once

#include <QColor>

class QWindow;

/// Gives the window's native surface a plain colour that the window system paints the moment the
/// window appears, before the first frame is rendered; without it a new window on X11 shows black
/// (or what lay behind it) while the scene graph starts. Elsewhere it does nothing.
void setNativeBackground(QWindow *window, const QColor &color);
