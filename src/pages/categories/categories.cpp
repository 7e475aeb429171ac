/*
 * Supplies what the list page needs to know about categories: how pages are fetched, how one is
 * deleted and named, and how a search runs. The search is driven by signals: followSearch() asks
 * for one page, the list's signals call it again, and it stops asking when no page is left or one
 * has failed. The results are rebuilt from all loaded rows on each pass.
 */
#include "categories.h"

#include "listmodels/request_paged_list.h"
#include "models/category_model.h"

using namespace Qt::StringLiterals;

CategoriesScreenState::CategoriesScreenState(QObject *parent) : CatalogueListState(parent)
{
    auto *pages = RequestPagedList::of<CategoriesModel>(
        "categoryId",
        [this](int page, QObject *context,
               NetworkUtils::Handler<NetworkUtils::Raw> done) -> RequestHandle {
            // Without a network an empty handle goes back and `done` is not called.
            if (!network())
                return {};
            return network()->getCategories(page, context, std::move(done));
        },
        this);
    // Set before the signals are connected, because followSearch() reaches both models through
    // list() and searchResults().
    setList(pages, RecordListModel::of<CategoriesModel>("categoryId", this));
    connect(pages, &PagedListModel::stateChanged, this, &CategoriesScreenState::followSearch);
    connect(pages, &RecordListModel::countChanged, this, &CategoriesScreenState::followSearch);
    connect(pages, &QAbstractItemModel::dataChanged, this, &CategoriesScreenState::followSearch);
}

QString CategoriesScreenState::deleteDialogTitle(const QVariant &record)
{
    const int products = record.value<CategoriesModel>().productsCount();
    if (products < 1)
        return u"Warning !"_s;
    return u"Warning ! %1 products associated"_s.arg(products);
}

QMetaType CategoriesScreenState::recordType() const
{
    return QMetaType::fromType<CategoriesModel>();
}

void CategoriesScreenState::requestDelete(const QVariant &record, QObject *context,
                                          NetworkUtils::Handler<NetworkUtils::Raw> done)
{
    // network() needs no test here: deleteRecord() returns early when there is none.
    network()->deleteCategory(record.value<CategoriesModel>().categoryId(), context,
                              std::move(done));
}

QString CategoriesScreenState::deletedMessage(const QVariant &record) const
{
    return u"Category %1 Deleted"_s.arg(recordName(record));
}

QString CategoriesScreenState::recordName(const QVariant &record) const
{
    return record.value<CategoriesModel>().categoryName();
}

void CategoriesScreenState::changed()
{
    if (m_categories)
        m_categories->getCategoriesList();
}

void CategoriesScreenState::search(const QString &text)
{
    m_filter = text;
    // Both the filter and the flag must be in place before followSearch() reads them.
    setSearching(!text.isEmpty());
    followSearch();
}

void CategoriesScreenState::followSearch()
{
    if (!searching()) {
        searchResults()->clear();
        return;
    }
    PagedListModel *pages = list();
    // A failed page stops here: the cashier asks again through retrySearch().
    if (pages->ready() && pages->error().isEmpty() && pages->canFetchMore())
        pages->fetchMore();
    QVariantList found;
    // The match is anywhere in the name and ignores case: "tea" finds "Iced Tea".
    for (const QVariant &item : pages->items()) {
        if (item.value<CategoriesModel>().categoryName().contains(m_filter, Qt::CaseInsensitive))
            found.append(item);
    }
    searchResults()->setItems(found);
    // Sent on every pass, since searchLoading() and searchFailed() are worked out from the list
    // and share this signal.
    Q_EMIT searchChanged();
}

bool CategoriesScreenState::searchLoading() const
{
    const PagedListModel *pages = list();
    // canFetchMore() keeps this true between two requests, until the last page is in.
    return searching() && !searchFailed() &&
           (pages->loading() || !pages->ready() || pages->canFetchMore());
}

bool CategoriesScreenState::searchFailed() const
{
    return searching() && !list()->error().isEmpty();
}

void CategoriesScreenState::retrySearch()
{
    PagedListModel *pages = list();
    // A list that never became ready starts over; otherwise the loaded pages stay and the next one
    // is asked for.
    if (!pages->ready())
        pages->reload();
    else
        pages->fetchMore();
}
