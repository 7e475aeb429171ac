/*
 * Connects the paged list of sales, the filter over it and the till. Each state change of the list
 * and each new search text runs keepSearching(), which may ask for another page; that page changes
 * the list's state in turn, so a search with few matches carries on by itself.
 */
#include "sales.h"

SalesScreenState::SalesScreenState(QObject *parent)
    : QObject(parent), m_sales(new SalesListModel(this)), m_shown(new SalesFilterModel(this))
{
    m_shown->setSourceModel(m_sales);
    connect(m_sales, &PagedListModel::stateChanged, this, [this] {
        Q_EMIT failureChanged();
        keepSearching();
    });
}

void SalesScreenState::setNetwork(NetworkUtils *network)
{
    if (m_network == network)
        return;
    m_network = network;
    m_sales->setNetwork(network);
    Q_EMIT servicesChanged();
}

void SalesScreenState::setSearchText(const QString &text)
{
    // The text is cut before it is compared, so typing past the limit changes nothing.
    const QString limited = text.left(maxSearchLength);
    if (limited == m_shown->text())
        return;
    m_shown->setText(limited);
    Q_EMIT searchTextChanged();
    keepSearching();
}

QString SalesScreenState::failureText() const
{
    // An error left from the last request stays hidden while a new one is running.
    return !m_sales->loading() && !m_sales->error().isEmpty() ? couldNotLoad : QString();
}

void SalesScreenState::componentComplete()
{
    fetchCategories();
}

void SalesScreenState::fetchCategories()
{
    m_sales->reload();
}

// With an extent of 1000, an offset of 999.6 asks for the next page and 999 does not.
void SalesScreenState::loadMoreSales(qreal offset, qreal maxExtent)
{
    // Half a pixel covers rounding in the view; one pixel short of the end is not the end.
    if (offset + 0.5 >= maxExtent)
        m_sales->fetchMore();
}

void SalesScreenState::retry()
{
    if (m_sales->ready())
        m_sales->fetchMore();
    else
        fetchCategories();
}

bool SalesScreenState::load(QObject *object)
{
    auto *order = qobject_cast<OrderModel *>(object);
    if (!order || !m_pos || !order->isDraft())
        return false;
    m_pos->loadOrder(order);
    if (!m_navigator || !m_navigator->pushNamed(posRoute)) {
        Q_EMIT message(cannotOpenPos);
        return false;
    }
    return true;
}

void SalesScreenState::keepSearching()
{
    // A failed page stops the search from asking again on its own; "Retry" resumes it.
    if (m_shown->text().isEmpty() || m_shown->count() >= PagedListModel::pageSize ||
        !m_sales->error().isEmpty())
        return;
    m_sales->fetchMore();
}
