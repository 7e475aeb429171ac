#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The short vibration that tells a cashier holding a phone that the camera read a code. Only
/// Android devices give one; everywhere else it does nothing.
class Haptics : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit Haptics(QObject *parent = nullptr) : QObject(parent) {}

    /// A medium pulse; false where the device has none to give.
    Q_INVOKABLE bool mediumImpact();
};
