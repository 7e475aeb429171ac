#pragma once

#include "listmodels/record_list_model.h"
#include "models/product_unit_model.h"
#include "providers/completion.h"

class NetworkUtils;

#include <QList>
#include <QObject>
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
    /// ProductUnitsModel records, in the back end's order.
    Q_PROPERTY(RecordListModel *productUnitsList READ productUnitsListModel CONSTANT)

public:
    ProductUnitsProvider(NetworkUtils &network, QObject *parent);

    static ProductUnitsProvider *create(QQmlEngine *engine, QJSEngine *);

    [[nodiscard]] QList<ProductUnitsModel> productUnitsList() const { return m_productUnitsList; }
    [[nodiscard]] RecordListModel *productUnitsListModel() const { return m_productUnitsListModel; }

    /// Empties the list (quietly), fetches it anew and notifies once. On failure nobody is
    /// notified.
    Q_INVOKABLE void getProductUnitsList() { getProductUnitsList({}); }
    void getProductUnitsList(Completion done);

Q_SIGNALS:
    void changed();

private:
    void notify();

    NetworkUtils &m_network;
    RecordListModel *m_productUnitsListModel;
    QList<ProductUnitsModel> m_productUnitsList;
};
