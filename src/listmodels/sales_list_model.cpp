#include "sales_list_model.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSalesList, "tillwise.sales")

using namespace Qt::StringLiterals;

SalesListModel::SalesListModel(QObject *parent)
    : PagedListModel(QMetaType::fromType<SaleRow>(), "saleNo", parent)
{}

QSharedPointer<OrderModel> SalesListModel::orderAt(int row) const
{
    return get(row).value<SaleRow>().order;
}

RequestHandle SalesListModel::requestPage(int page, QObject *context,
                                          NetworkUtils::Handler<NetworkUtils::Raw> done)
{
    if (page == 1)
        m_skipped = 0;
    if (!m_network) {
        done(NetworkUtils::Raw::failure(u"no back-end client"_s));
        return {};
    }
    return m_network->getSalesList(page, context, std::move(done));
}

std::optional<QVariantList> SalesListModel::recordsFromPage(const Json &array, QString *)
{
    // One unreadable order must not hide the rest of the history: it is left out, counted and
    // logged, and the page shows that some could not be read.
    QVariantList rows;
    rows.reserve(qsizetype(array.size()));
    for (const Json &item : array) {
        QString why;
        auto order = OrderModel::fromJson(item, &why);
        if (!order) {
            ++m_skipped;
            qCWarning(lcSalesList) << "order left out:" << why;
            continue;
        }
        rows.append(QVariant::fromValue(SaleRow{std::move(order)}));
    }
    return rows;
}
