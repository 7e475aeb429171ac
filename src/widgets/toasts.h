#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

/// The message widgets any page or state object can use without knowing where they are drawn:
/// the sale toast (shown by the window's host) and the message bar at the foot of a page.
class Toasts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int saleToastMs = 3500;

    explicit Toasts(QObject *parent) : QObject(parent) {}
    static Toasts *create(QQmlEngine *engine, QJSEngine *);

    Q_INVOKABLE void show(const QString &text, int durationMs = saleToastMs);
    /// A floating message bar at the bottom of `page` for 4 s.
    Q_INVOKABLE void showSnackBar(const QString &text, QQuickItem *page);

Q_SIGNALS:
    void toastRequested(const QString &text, int durationMs);
};
