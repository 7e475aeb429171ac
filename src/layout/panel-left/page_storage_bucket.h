#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// Values that outlive the views that write them: a list's scroll offset kept under its storage
/// key, so that a panel discarded and built again (a swipe away and back, a change of width class)
/// comes back where the cashier left it. One bucket per engine, made on first use, kept for the
/// run.
class PageStorageBucket : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PageStorageBucket(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE void writeState(const QString &key, const QVariant &value);
    /// What was last written under `key`, or `fallback`.
    Q_INVOKABLE [[nodiscard]] QVariant readState(const QString &key,
                                                 const QVariant &fallback = {}) const;

private:
    QHash<QString, QVariant> m_values;
};
