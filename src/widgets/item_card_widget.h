#pragma once

#include "providers/pos_provider.h"
#include "widgets/toasts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// What a product tile does and shows, shared by every tile of a grid: a tap adds the product to
/// the open draft order, and the toast tells only once the back end's answer is in.
class ItemCardWidgetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PosProvider *pos MEMBER m_pos NOTIFY servicesChanged)
    Q_PROPERTY(Toasts *toasts MEMBER m_toasts NOTIFY servicesChanged)

public:
    static inline const QString itemAdded = QStringLiteral("Item Added");
    static inline const QString itemNotAdded = QStringLiteral("Item not added");
    static inline const QString itemCannotBeAdded = QStringLiteral("Item cannot be added");

    explicit ItemCardWidgetState(QObject *parent = nullptr) : QObject(parent) {}

    /// Adds the product by its `configProductId`. Refused at once, with nothing sent, unless a
    /// draft order is open; returns whether the call was sent.
    Q_INVOKABLE bool _addItems(int configProductId);

Q_SIGNALS:
    void servicesChanged();

private:
    void toast(const QString &text) const;

    QPointer<PosProvider> m_pos;
    QPointer<Toasts> m_toasts;
};
