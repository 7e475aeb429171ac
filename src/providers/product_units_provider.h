#pragma once

#include "models/product_unit_model.h"
#include "providers/completion.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The product units the product editor offers, fetched in one place for every page. A fetch
/// replaces the list by a new one; a page holding the old list keeps it intact.
class ProductUnitsProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// ProductUnitsModel values, in the back end's order.
    Q_PROPERTY(QVariantList productUnitsList READ productUnitsVariantList NOTIFY changed)

public:
    /// No default argument on purpose: QML 6.4 would construct a default-constructible singleton
    /// itself instead of calling create(), and pages would not share the instance.
    explicit ProductUnitsProvider(QObject *parent);

    static ProductUnitsProvider *instance();
    static ProductUnitsProvider *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QList<ProductUnitsModel> productUnitsList() const { return m_productUnitsList; }
    [[nodiscard]] QVariantList productUnitsVariantList() const;

    /// Empties the list (quietly), fetches it anew and notifies once. On failure nobody is
    /// notified.
    Q_INVOKABLE void getProductUnitsList() { getProductUnitsList({}); }
    void getProductUnitsList(Completion done);

Q_SIGNALS:
    void changed();

private:
    QList<ProductUnitsModel> m_productUnitsList;
};
