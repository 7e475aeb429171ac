/*
 * Loads a list page by page, with one load path for the first page and the later ones. Until the
 * first page is read, an answer must carry the total and replaces the items; after that, pages are
 * appended. Deletes are counted so that the next page number allows for records that moved up, and
 * a generation number discards answers from before a reload.
 */
#include "paged_list_model.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcPaging, "tillwise.paging")

using namespace Qt::StringLiterals;

PagedListModel::PagedListModel(QMetaType recordType, const QByteArray &keyProperty, QObject *parent)
    : RecordListModel(recordType, keyProperty, parent)
{}

int PagedListModel::nextPage() const
{
    // With two pages loaded and no deletes, 40 / 20 + 1 gives page 3; after 3 deletes, 37 / 20 + 1
    // gives page 2 again.
    return std::max(0, m_currentPage * pageSize - m_deleted) / pageSize + 1;
}

bool PagedListModel::canFetchMore() const
{
    // Rounds up: 41 records make 3 pages.
    const int pages = (m_totalCount + pageSize - 1) / pageSize;
    // After deletes the pages left may all be shown already.
    const bool missing = m_deleted == 0 || count() < m_totalCount;
    // A failed first page leaves m_ready false, so only reload() can try again.
    return m_ready && !m_loading && nextPage() <= pages && missing;
}

void PagedListModel::fetchMore()
{
    if (canFetchMore())
        load(nextPage());
}

void PagedListModel::reload()
{
    m_request.abort();
    ++m_generation;
    clear();
    m_ready = false;
    m_totalCount = 0;
    m_currentPage = 1;
    m_deleted = 0;
    load(1);
}

void PagedListModel::adjustTotal(int delta)
{
    m_totalCount = std::max(0, m_totalCount + delta);
    // A delta of -1 raises the count by one; additions leave it alone.
    if (delta < 0)
        m_deleted -= delta;
    Q_EMIT stateChanged();
}

void PagedListModel::load(int page)
{
    m_loading = true;
    m_error.clear();
    Q_EMIT stateChanged();
    const int generation = m_generation;
    const int deletedBefore = m_deleted;
    m_request = requestPage(
        page, this, [this, page, generation, deletedBefore](const NetworkUtils::Raw &outcome) {
            if (generation != m_generation)
                return;
            // finish() takes an empty text as success, so a failure without a reason is given one.
            if (!outcome.hasValue())
                return finish(outcome.reason().isEmpty() ? u"no answer"_s : outcome.reason());
            const RawResponse &response = outcome.value();
            std::optional<int> total;
            // Page 1 asked again after deletes joins the list like any further page.
            if (!m_ready) {
                bool ok = false;
                const int value = response.header(totalHeader).trimmed().toInt(&ok);
                if (!ok || value < 0)
                    return finish(u"the answer has no usable total"_s);
                total = value;
            }
            const auto &array = response.json;
            if (!array || !array->is_array())
                return finish(u"the answer is not a JSON array"_s);
            QString why;
            const auto records = recordsFromPage(*array, &why);
            if (!records)
                return finish(why);
            // Only a page that arrived counts as loaded: a failed one is asked for again.
            m_currentPage = page;
            // Deletes made while the page was on its way may not be in it: they still count.
            m_deleted -= deletedBefore;
            if (total) {
                m_totalCount = *total;
                m_ready = true;
                // The first page replaces the list, while later ones may repeat records already
                // shown.
                setItems(*records);
            } else {
                appendItems(*records);
            }
            finish({});
        });
}

void PagedListModel::finish(const QString &error)
{
    if (!error.isEmpty())
        qCWarning(lcPaging) << "page not loaded:" << error;
    m_loading = false;
    m_error = error;
    Q_EMIT stateChanged();
}
