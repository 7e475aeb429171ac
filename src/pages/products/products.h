#pragma once

#include "pages/catalogue_list_state.h"

#include <QtQml/qqmlregistration.h>

/// The products list page: its paged copy of the products, the editor's results, delete, and a
/// search through the back end's product search (the one the sale browser uses) from
/// `searchMinLength` characters on; shorter texts show the paged list.
class ProductsScreenState : public CatalogueListState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int searchMinLength READ searchMinLengthValue CONSTANT)

public:
    static constexpr int searchMinLength = 3;

    explicit ProductsScreenState(QObject *parent = nullptr);

    [[nodiscard]] PagedListModel *loadedProducts() const { return list(); }
    [[nodiscard]] static int searchMinLengthValue() { return searchMinLength; }

    /// Loads page 1 afresh.
    Q_INVOKABLE void fetchAndStoreProducts() { list()->reload(); }
    /// Loads the next page; the view calls it when the list is scrolled to its very end.
    Q_INVOKABLE void loadMoreProducts() { list()->fetchMore(); }
    /// A record the editor returned (a ProductsModel; anything else is ignored).
    Q_INVOKABLE void productCallback(const QVariant &record) { putRecord(record); }
    Q_INVOKABLE void productDelete(const QVariant &record) { deleteRecord(record); }

    [[nodiscard]] bool searchLoading() const override { return m_searchLoading; }
    [[nodiscard]] bool searchFailed() const override { return m_searchFailed; }
    void retrySearch() override;

protected:
    [[nodiscard]] QByteArray keyProperty() const override { return "configProductId"; }
    [[nodiscard]] QMetaType recordType() const override;
    void requestDelete(const QVariant &record, QObject *context,
                       NetworkUtils::Handler<NetworkUtils::Raw> done) override;
    [[nodiscard]] QString deletedMessage(const QVariant &record) const override;
    [[nodiscard]] QString recordName(const QVariant &record) const override;
    void search(const QString &text) override;

private:
    void setSearchState(bool loading, bool failed);

    /// Bumped by every search, so only the answer to the latest one is shown.
    int m_searchGeneration = 0;
    /// The search on its way; a newer one aborts it.
    RequestHandle m_search;
    QString m_lastSearch;
    bool m_searchLoading = false;
    bool m_searchFailed = false;
};
