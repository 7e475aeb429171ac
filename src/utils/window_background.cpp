/*
 * Sets an X11 window's background pixel through xcb; a null window, another platform or a build
 * without the xcb header leaves everything as it was.
 */
#include "window_background.h"

#include <QGuiApplication>
#include <QWindow>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define TILLWISE_HAS_XCB 1
#endif

void setNativeBackground(QWindow *window, const QColor &color)
{
#ifdef TILLWISE_HAS_XCB
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!window || !x11 || QGuiApplication::platformName() != QLatin1StringView("xcb"))
        return;
    window->create();
    // TrueColor pixel; the opaque alpha byte matters only on 32-bit visuals.
    const uint32_t pixel = 0xFF000000U | (uint32_t(color.red()) << 16) |
                           (uint32_t(color.green()) << 8) | uint32_t(color.blue());
    // Red 0x67, green 0x3A and blue 0xB7, for example, give the pixel 0xFF673AB7.
    xcb_change_window_attributes(x11->connection(), xcb_window_t(window->winId()),
                                 XCB_CW_BACK_PIXEL, &pixel);
#else
    Q_UNUSED(window);
    Q_UNUSED(color);
#endif
}
