#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

/// What every top bar shares for the whole run: the window buttons' icon colour and whether a
/// bar adds a leading menu or back button. On Windows the first bar built turns the latter off
/// for good: there the bar is the window's title bar and carries none.
class AppbarShared : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor buttonIconColor READ buttonIconColor CONSTANT)
    Q_PROPERTY(QColor buttonHoverColor READ buttonHoverColor CONSTANT)
    Q_PROPERTY(QColor buttonPressedColor READ buttonPressedColor CONSTANT)
    Q_PROPERTY(QColor closeHoverColor READ closeHoverColor CONSTANT)
    Q_PROPERTY(QColor closePressedColor READ closePressedColor CONSTANT)
    Q_PROPERTY(bool automaticallyImplyLeading READ automaticallyImplyLeading NOTIFY
                   automaticallyImplyLeadingChanged)

public:
    explicit AppbarShared(QObject *parent = nullptr) : QObject(parent) {}

    /// The window buttons are the only way to close the frameless window before sign-in, so
    /// they keep a contrast of at least 4.5 : 1 on the top bar and on the sign-in background, idle,
    /// hovered and pressed.
    [[nodiscard]] static QColor buttonIconColor() { return QColor(255, 255, 255, 222); }
    /// Laid over the background under a hovered, then a pressed button: lighter, then lighter
    /// still. Darkening would vanish on the picture's darkest parts.
    [[nodiscard]] static QColor buttonHoverColor() { return QColor(255, 255, 255, 38); }
    [[nodiscard]] static QColor buttonPressedColor() { return QColor(255, 255, 255, 64); }
    /// Close turns red, as window frames do, so it is not hit by mistake for another button.
    [[nodiscard]] static QColor closeHoverColor() { return QColor(0xC4, 0x2B, 0x1C); }
    [[nodiscard]] static QColor closePressedColor() { return QColor(0x94, 0x1F, 0x14); }
    [[nodiscard]] bool automaticallyImplyLeading() const;
    /// Called by each top bar as it is built.
    Q_INVOKABLE void barBuilt();

Q_SIGNALS:
    void automaticallyImplyLeadingChanged();
};
