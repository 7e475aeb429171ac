/*
 * Filters the source rows by the OrderModel that each carries under the "order" role, and keeps
 * `count` in step with the rows that remain.
 */
#include "sales_filter_model.h"

#include "models/order_model.h"

SalesFilterModel::SalesFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &SalesFilterModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &SalesFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &SalesFilterModel::countChanged);
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this] {
        // Role numbers belong to the source model, so this one is looked up again whenever the
        // source is replaced.
        m_orderRole = sourceModel() ? sourceModel()->roleNames().key("order", -1) : -1;
    });
}

void SalesFilterModel::setText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_text)
        return;
    m_text = trimmed;
    // Runs filterAcceptsRow() again over the source rows, so m_text must already hold the new
    // text.
    invalidateRowsFilter();
    Q_EMIT countChanged();
}

bool SalesFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const auto *order = index.data(m_orderRole).value<OrderModel *>();
    // A row without an order shows only while no search is on.
    if (!order)
        return false;
    for (const QString &field :
         {order->saleNo(), order->customerName(), order->customerContact()}) {
        if (field.contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
