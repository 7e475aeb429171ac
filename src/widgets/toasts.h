#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// Lets any page or state object show a toast without knowing where the host sits.
class Toasts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int saleToastMs = 3500;

    // No default argument: with a default constructor Qt 6.4 makes its own instance for QML instead
    // of calling create(), and C++ and QML would see two different objects.
    explicit Toasts(QObject *parent) : QObject(parent) {}

    /// The one instance the window's host listens to.
    static Toasts *instance();
    static Toasts *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void show(const QString &text, int durationMs = saleToastMs);

Q_SIGNALS:
    void toastRequested(const QString &text, int durationMs);
};
