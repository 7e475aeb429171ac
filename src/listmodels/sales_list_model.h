#pragma once

#include "listmodels/paged_list_model.h"
#include "models/order_model.h"

#include <QPointer>
#include <QSharedPointer>
#include <QtQml/qqmlregistration.h>

/// One row of the sales list. Orders are objects with an identity (the till may take one over and
/// change it in place), so the row holds the shared order itself; it stays alive while the row
/// does.
struct SaleRow
{
    Q_GADGET
    Q_PROPERTY(OrderModel *order READ orderObject)
    Q_PROPERTY(QString saleNo READ saleNo)

public:
    QSharedPointer<OrderModel> order;

    [[nodiscard]] OrderModel *orderObject() const { return order.get(); }
    [[nodiscard]] QString saleNo() const { return order ? order->saleNo() : QString(); }
};

/// The past orders, newest first as the back end lists them, 20 to a page.
class SalesListModel : public PagedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sales page makes its own list")
    /// Orders left out because the back end sent them in a form that cannot be read.
    Q_PROPERTY(int skippedCount READ skippedCount NOTIFY stateChanged)

public:
    explicit SalesListModel(QObject *parent = nullptr);

    void setNetwork(NetworkUtils *network) { m_network = network; }
    [[nodiscard]] int skippedCount() const { return m_skipped; }
    /// The order of `row`, or null.
    [[nodiscard]] QSharedPointer<OrderModel> orderAt(int row) const;

protected:
    RequestHandle requestPage(int page, QObject *context,
                              NetworkUtils::Handler<NetworkUtils::Raw> done) override;
    std::optional<QVariantList> recordsFromPage(const Json &array, QString *error) override;

private:
    QPointer<NetworkUtils> m_network;
    int m_skipped = 0;
};
