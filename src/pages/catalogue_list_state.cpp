/*
 * Keeps the page's list and its search results in step while records are added, replaced or
 * deleted, and starts the first load. A subclass must call setList() before anything else here
 * runs, since the two models are used unchecked. Loading waits for both componentComplete() and
 * setNetwork(), in either order. A delete changes the models at once and settles the rest when
 * requestDelete() answers.
 */
#include "catalogue_list_state.h"

#include "listmodels/request_paged_list.h"
#include "utils/refusal_message.h"

using namespace Qt::StringLiterals;

CatalogueListState::CatalogueListState(QObject *parent) : QObject(parent) {}

void CatalogueListState::setList(PagedListModel *list, RecordListModel *searchResults)
{
    m_list = list;
    m_searchResults = searchResults;
}

void CatalogueListState::setNetwork(NetworkUtils *network)
{
    if (m_network == network)
        return;
    m_network = network;
    Q_EMIT networkChanged();
    start();
}

void CatalogueListState::componentComplete()
{
    m_complete = true;
    start();
}

void CatalogueListState::start()
{
    // A list that is ready or already loading is left alone, so a later change of network does not
    // reload it.
    if (m_complete && m_network && !m_list->ready() && !m_list->loading())
        m_list->reload();
}

void CatalogueListState::setSearchText(const QString &text)
{
    // Cut before comparing: a 26th character leaves the kept text as it was and starts no new
    // search.
    const QString kept = text.left(searchMaxLength);
    if (kept == m_searchText)
        return;
    m_searchText = kept;
    Q_EMIT searchChanged();
    search(kept.trimmed());
}

void CatalogueListState::setSearching(bool searching)
{
    if (m_searching == searching)
        return;
    m_searching = searching;
    Q_EMIT searchChanged();
}

QVariant CatalogueListState::keyOf(const QVariant &record) const
{
    if (record.metaType() != recordType())
        return {};
    return RequestPagedList::keyOf(record, keyProperty());
}

void CatalogueListState::putRecord(const QVariant &record)
{
    const QVariant key = keyOf(record);
    if (!key.isValid())
        return;
    const int row = m_list->indexOfKey(key);
    if (row < 0) {
        m_list->insertItem(0, record);
        m_list->adjustTotal(+1);
        Q_EMIT recordAdded();
    } else {
        m_list->replaceItem(row, record);
    }
    const int found = m_searchResults->indexOfKey(key);
    if (found >= 0)
        m_searchResults->replaceItem(found, record);
    changed();
}

void CatalogueListState::deleteRecord(const QVariant &record)
{
    const QVariant key = keyOf(record);
    // The network is tested before a row is touched, because a subclass's requestDelete() may use
    // network() unchecked.
    if (!key.isValid() || !m_network)
        return;
    const int row = m_list->indexOfKey(key);
    if (row >= 0)
        m_list->removeItem(row);
    const int found = m_searchResults->indexOfKey(key);
    if (found >= 0)
        m_searchResults->removeItem(found);

    requestDelete(record, this, [this, record, key, row, found](const NetworkUtils::Raw &outcome) {
        // No answer counts as status 0 and ends like a refusal: 204 confirms, 404 and 0 restore
        // the rows.
        const int status = outcome.hasValue() ? outcome.value().statusCode : 0;
        if (status >= 200 && status < 300) {
            m_list->adjustTotal(-1);
            Q_EMIT message(deletedMessage(record));
            changed();
            return;
        }
        // Back where it stood, unless the list was reloaded meanwhile.
        if (row >= 0 && m_list->indexOfKey(key) < 0)
            m_list->insertItem(std::min(row, m_list->count()), record);
        // Positions are capped at the current count: old row 7 in a list now 5 long goes in at 5,
        // the end.
        if (found >= 0 && m_searching && m_searchResults->indexOfKey(key) < 0)
            m_searchResults->insertItem(std::min(found, m_searchResults->count()), record);
        QString text = u"%1 was not deleted"_s.arg(recordName(record));
        const QString why =
            outcome.hasValue() ? refusalMessage(outcome.value().json.value_or(Json())) : QString();
        if (!why.isEmpty())
            text += u": "_s + why;
        Q_EMIT message(text);
    });
}
