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
    Q_PROPERTY(bool automaticallyImplyLeading READ automaticallyImplyLeading NOTIFY
                   automaticallyImplyLeadingChanged)

public:
    explicit AppbarShared(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] static QColor buttonIconColor() { return QColor(255, 255, 255, 153); }
    [[nodiscard]] bool automaticallyImplyLeading() const;
    /// Called by each top bar as it is built.
    Q_INVOKABLE void barBuilt();

Q_SIGNALS:
    void automaticallyImplyLeadingChanged();
};
