#include "paged_list_model.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPaging, "tillwise.paging")

using namespace Qt::StringLiterals;

PagedListModel::PagedListModel(QMetaType recordType, const QByteArray &keyProperty, QObject *parent)
    : RecordListModel(recordType, keyProperty, parent)
{}

bool PagedListModel::canFetchMore() const
{
    const int pages = (m_totalCount + pageSize - 1) / pageSize;
    return m_ready && !m_loading && m_currentPage < pages;
}

void PagedListModel::fetchMore()
{
    if (canFetchMore())
        load(m_currentPage + 1);
}

void PagedListModel::reload()
{
    ++m_generation;
    clear();
    m_ready = false;
    m_totalCount = 0;
    m_currentPage = 1;
    load(1);
}

void PagedListModel::adjustTotal(int delta)
{
    m_totalCount = std::max(0, m_totalCount + delta);
    Q_EMIT stateChanged();
}

void PagedListModel::load(int page)
{
    m_loading = true;
    m_error.clear();
    Q_EMIT stateChanged();
    const int generation = m_generation;
    requestPage(page, this, [this, page, generation](const NetworkUtils::Raw &outcome) {
        if (generation != m_generation)
            return;
        if (!outcome.hasValue())
            return finish(outcome.reason().isEmpty() ? u"no answer"_s : outcome.reason());
        const RawResponse &response = outcome.value();
        std::optional<int> total;
        if (page == 1) {
            bool ok = false;
            const int value = response.header(totalHeader).trimmed().toInt(&ok);
            if (!ok || value < 0)
                return finish(u"the answer has no usable total"_s);
            total = value;
        }
        const auto array = JsonText::parse(response.body);
        if (!array || !array->is_array())
            return finish(u"the answer is not a JSON array"_s);
        QString why;
        const auto records = recordsFromPage(*array, &why);
        if (!records)
            return finish(why);
        // Only a page that arrived counts as loaded: a failed one is asked for again.
        m_currentPage = page;
        if (total) {
            m_totalCount = *total;
            m_ready = true;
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
