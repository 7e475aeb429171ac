#pragma once

#include "listmodels/record_list_model.h"
#include "models/product_model.h"
#include "providers/categories_provider.h"
#include "utils/network_utils.h"
#include "widgets/toasts.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The catalogue browser's logic: which products the grid shows (the active category's, the
/// default items, or a search's), whether a fetch is under way, and what the area says when it
/// has no tile to show. An answer is applied only while it still matters: a category's while that
/// category is active and nothing newer was asked for, a search's while its text is still the
/// field's. A failed fetch leaves the grid as it was and says so in a toast.
class PosPanelLeftPageLgState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(CategoriesProvider *categories MEMBER m_categories NOTIFY servicesChanged)
    Q_PROPERTY(NetworkUtils *network MEMBER m_network NOTIFY servicesChanged)
    Q_PROPERTY(Toasts *toasts MEMBER m_toasts NOTIFY servicesChanged)
    /// ProductsModel records the grid shows now.
    Q_PROPERTY(RecordListModel *shownProducts READ shownProductsModel CONSTANT)
    /// A category fetch, the first load or a search whose answer is still wanted is under way.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    /// The line shown in place of an empty grid once nothing is loading; empty: the loader.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    /// The category list is being fetched at this panel's request.
    Q_PROPERTY(bool categoriesLoading READ categoriesLoading NOTIFY changed)
    /// The last category fetch this panel asked for failed.
    Q_PROPERTY(bool categoriesFailed READ categoriesFailed NOTIFY changed)
    /// The line an empty category strip shows once its fetch failed; empty otherwise.
    Q_PROPERTY(QString categoriesText READ categoriesText NOTIFY changed)

public:
    static inline const QString itemsNotLoaded = QStringLiteral("Items could not be loaded");
    static inline const QString noItemsFound = QStringLiteral("No items found");
    static inline const QString categoriesNotLoaded =
        QStringLiteral("Categories could not be loaded");
    /// Searches start at this many characters.
    static constexpr int searchMinLength = 3;

    explicit PosPanelLeftPageLgState(QObject *parent = nullptr);

    void classBegin() override {}
    /// The view's panel loads its first products as soon as it is made.
    void componentComplete() override { fetchDefaults(); }

    [[nodiscard]] RecordListModel *shownProductsModel() const { return m_shownModel; }
    [[nodiscard]] const QList<ProductsModel> &shownProducts() const { return m_shownProducts; }
    [[nodiscard]] const QList<ProductsModel> &baseProducts() const { return m_baseProducts; }
    [[nodiscard]] const QList<ProductsModel> &searchedProducts() const
    {
        return m_searchedProducts;
    }
    [[nodiscard]] bool isLoading() const { return m_catalogueLoading || m_searchLoading; }
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] bool categoriesLoading() const { return m_categoriesLoading; }
    [[nodiscard]] bool categoriesFailed() const { return m_categoriesFailed; }
    [[nodiscard]] QString categoriesText() const
    {
        return m_categoriesFailed ? categoriesNotLoaded : QString();
    }

    /// Starts the category list if it was never loaded, then loads the active category's products,
    /// or the default items while no category is active.
    Q_INVOKABLE void fetchDefaults();
    /// Makes the category active and loads its products.
    Q_INVOKABLE void fetchProductsByCategory(int categoryId);
    /// Searches from three characters on; shorter text brings back the category's products.
    Q_INVOKABLE void fetchSearchedProducts(const QString &text);
    /// Fetches the category list anew, keeps the active category when it is still listed and
    /// reloads its products.
    Q_INVOKABLE void refreshCategories();

Q_SIGNALS:
    void servicesChanged();
    void changed();

private:
    enum class BaseState
    {
        Pending,
        Loaded,
        Failed
    };

    [[nodiscard]] bool ready() const { return m_categories && m_network; }
    void loadCategories(int keepActiveId);
    /// The answer of the catalogue request numbered `serial`.
    void applyCatalogue(int serial, const NetworkUtils::Strict &outcome);
    void applySearch(const QString &text, const NetworkUtils::Raw &outcome);
    void setShown(const QList<ProductsModel> &products, const QString &emptyText);
    void failed(const QString &why);

    QPointer<CategoriesProvider> m_categories;
    QPointer<NetworkUtils> m_network;
    QPointer<Toasts> m_toasts;

    RecordListModel *m_shownModel;
    QList<ProductsModel> m_shownProducts;
    QList<ProductsModel> m_baseProducts;
    QList<ProductsModel> m_searchedProducts;
    QString m_emptyText;
    BaseState m_baseState = BaseState::Pending;

    /// Numbers the catalogue requests; only the latest one's answer is applied.
    int m_catalogueSerial = 0;
    /// The catalogue request on its way; a newer one aborts it.
    RequestHandle m_catalogue;
    bool m_catalogueLoading = false;
    /// The search field's text as last given.
    QString m_searchText;
    /// The search on its way; a newer text aborts it.
    RequestHandle m_search;
    bool m_searchLoading = false;
    bool m_categoriesLoading = false;
    bool m_categoriesFailed = false;
};
