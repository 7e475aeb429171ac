#pragma once

#include "pages/catalogue_list_state.h"
#include "providers/categories_provider.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// The categories list page: its paged copy of the categories, the editor's results, delete,
/// and a search by name. Categories are few, so a search loads every remaining page and filters
/// what is loaded. Every change tells `categories` to fetch its list again, so the POS page's
/// strip and the product editor see it.
class CategoriesScreenState : public CatalogueListState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CategoriesProvider *categories MEMBER m_categories NOTIFY categoriesChanged)

public:
    explicit CategoriesScreenState(QObject *parent = nullptr);

    [[nodiscard]] PagedListModel *loadedCategories() const { return list(); }

    /// Loads page 1 afresh.
    Q_INVOKABLE void fetchCategories() { list()->reload(); }
    /// Loads the next page; the view calls it when the list is scrolled to its very end.
    Q_INVOKABLE void loadMoreCategories() { list()->fetchMore(); }
    /// A record the editor returned (a CategoriesModel; anything else is ignored).
    Q_INVOKABLE void categoryCallback(const QVariant &record) { putRecord(record); }
    Q_INVOKABLE void categoryDelete(const QVariant &record) { deleteRecord(record); }
    /// The confirmation dialog's title for deleting `record`.
    Q_INVOKABLE [[nodiscard]] static QString deleteDialogTitle(const QVariant &record);

    [[nodiscard]] bool searchLoading() const override;
    [[nodiscard]] bool searchFailed() const override;
    void retrySearch() override;

Q_SIGNALS:
    void categoriesChanged();

protected:
    [[nodiscard]] QByteArray keyProperty() const override { return "categoryId"; }
    [[nodiscard]] QMetaType recordType() const override;
    void requestDelete(const QVariant &record, QObject *context,
                       NetworkUtils::Handler<NetworkUtils::Raw> done) override;
    [[nodiscard]] QString deletedMessage(const QVariant &record) const override;
    [[nodiscard]] QString recordName(const QVariant &record) const override;
    void changed() override;
    void search(const QString &text) override;

private:
    /// While searching: asks for the next page when one is left, and filters what is loaded.
    void followSearch();

    QPointer<CategoriesProvider> m_categories;
    QString m_filter;
};
