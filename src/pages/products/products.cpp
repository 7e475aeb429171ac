/*
 * Feeds a products page from two sources: a paged list of all products, keyed by configProductId,
 * and a search whose answers fill a separate result list. The constructor hands the paged list to
 * the base class, and the overrides supply what is particular to products, such as the delete
 * request and the record's name.
 */
#include "products.h"

#include "listmodels/request_paged_list.h"
#include "models/product_search.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProductsScreen, "tillwise.products")

using namespace Qt::StringLiterals;

ProductsScreenState::ProductsScreenState(QObject *parent) : CatalogueListState(parent)
{
    setList(RequestPagedList::of<ProductsModel>(
                "configProductId",
                [this](int page, QObject *context,
                       NetworkUtils::Handler<NetworkUtils::Raw> done) -> RequestHandle {
                    // Without a network no request starts: the caller gets an empty handle and
                    // done is not called.
                    if (!network())
                        return {};
                    return network()->getAllProducts(page, context, std::move(done));
                },
                this),
            RecordListModel::of<ProductsModel>("configProductId", this));
}

QMetaType ProductsScreenState::recordType() const
{
    return QMetaType::fromType<ProductsModel>();
}

void ProductsScreenState::requestDelete(const QVariant &record, QObject *context,
                                        NetworkUtils::Handler<NetworkUtils::Raw> done)
{
    network()->deleteProduct(record.value<ProductsModel>().configProductId(), context,
                             std::move(done));
}

QString ProductsScreenState::deletedMessage(const QVariant &record) const
{
    return u"Product %1 Deleted"_s.arg(recordName(record));
}

QString ProductsScreenState::recordName(const QVariant &record) const
{
    return record.value<ProductsModel>().productName();
}

void ProductsScreenState::setSearchState(bool loading, bool failed)
{
    m_searchLoading = loading;
    m_searchFailed = failed;
    Q_EMIT searchChanged();
}

void ProductsScreenState::search(const QString &text)
{
    // Bumped before the short-text check, so that shortening the text also outdates a search still
    // on its way. With a minimum of 3, going from "tea" to "te" raises the generation, and a late
    // answer to "tea" is dropped by the comparison in the handler.
    ++m_searchGeneration;
    m_search.abort(); // the text has moved on: its answer could only be dropped
    m_lastSearch = text;
    if (text.size() < searchMinLength || !network()) {
        setSearching(false);
        searchResults()->clear();
        setSearchState(false, false);
        return;
    }
    setSearching(true);
    setSearchState(true, false);
    const int generation = m_searchGeneration;
    m_search =
        network()->searchProducts(text, this, [this, generation](const NetworkUtils::Raw &outcome) {
            if (generation != m_searchGeneration)
                return;
            QString why = outcome.reason();
            // An answer that arrives but cannot be read falls through to the same failure path as
            // a failed request. The earlier results are not cleared on that path.
            if (outcome.hasValue()) {
                if (auto found = productsFromSearchAnswer(outcome.value().json, &why)) {
                    searchResults()->setRecords(*found);
                    return setSearchState(false, false);
                }
            }
            qCWarning(lcProductsScreen) << "search failed:" << why;
            setSearchState(false, true);
        });
}

void ProductsScreenState::retrySearch()
{
    search(m_lastSearch);
}
