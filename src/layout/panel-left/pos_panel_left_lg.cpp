/*
 * Feeds the product grid from two independent request streams, catalogue and search, each with its
 * own handle and loading flag. A catalogue answer is checked by serial number and a search answer
 * by its text, then both go through setShown, which updates the model, the empty text and the
 * signal together. The last catalogue result is kept apart from the search result, so clearing the
 * search restores it without a request. Category loading is a third path, which starts a catalogue
 * fetch only after a refresh. The fetch entry points do nothing until categories and network are
 * both set.
 */
#include "pos_panel_left_lg.h"

#include "models/json_conversions.h"
#include "models/product_search.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcCatalogueBrowser, "tillwise.catalogue-browser")

using namespace Qt::StringLiterals;

namespace {

std::optional<QList<ProductsModel>> productsFrom(const Json &array, QString *error)
{
    return listFromJson<ProductsModel>(array, error);
}

// Compares ids position by position, so a different order or length counts as a different list,
// while two empty lists are the same.
bool sameProducts(const QList<ProductsModel> &a, const QList<ProductsModel> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ProductsModel &x, const ProductsModel &y) {
                          return x.configProductId() == y.configProductId();
                      });
}

} // namespace

PosPanelLeftPageLgState::PosPanelLeftPageLgState(QObject *parent)
    : QObject(parent), m_shownModel(RecordListModel::of<ProductsModel>("configProductId", this))
{}

QString PosPanelLeftPageLgState::emptyText() const
{
    // The stored text is only withheld while loading or while tiles show; it reappears unchanged
    // when a load ends with the grid still empty.
    return isLoading() || !m_shownProducts.isEmpty() ? QString() : m_emptyText;
}

void PosPanelLeftPageLgState::fetchDefaults()
{
    if (!ready())
        return;
    // Zero means there is no category to keep, which also stops the category answer from starting
    // a second product fetch beside the one below.
    if (m_categories->categoriesListModel()->count() == 0)
        loadCategories(0);
    // Raising the serial makes the answers of all earlier catalogue requests stale, from here and
    // from fetchProductsByCategory alike.
    const int serial = ++m_catalogueSerial;
    m_catalogueLoading = true;
    Q_EMIT changed();
    const int activeId = m_categories->activeCategoryId();
    auto apply = [this, serial](const NetworkUtils::Strict &outcome) {
        applyCatalogue(serial, outcome);
    };
    m_catalogue.abort();
    m_catalogue = activeId != 0 ? m_network->fetchProductsByCategory(activeId, this, apply)
                                : m_network->fetchDefaultItems(this, apply);
}

void PosPanelLeftPageLgState::fetchProductsByCategory(int categoryId)
{
    if (!ready())
        return;
    const int serial = ++m_catalogueSerial;
    m_catalogueLoading = true;
    Q_EMIT changed();
    m_categories->setActiveCategory(categoryId);
    m_catalogue.abort(); // another category's products are no longer wanted
    m_catalogue = m_network->fetchProductsByCategory(
        categoryId, this, [this, serial, categoryId](const NetworkUtils::Strict &outcome) {
            // Another category made active elsewhere: this answer is no longer what is wanted.
            if (serial == m_catalogueSerial && m_categories &&
                m_categories->activeCategoryId() != categoryId) {
                // This is still the newest request, so no later answer would clear the loading
                // flag; the products are dropped but the flag must go down here.
                m_catalogueLoading = false;
                Q_EMIT changed();
                return;
            }
            applyCatalogue(serial, outcome);
        });
}

void PosPanelLeftPageLgState::applyCatalogue(int serial, const NetworkUtils::Strict &outcome)
{
    // The loading flag stays up on this path because it now belongs to the newer request.
    if (serial != m_catalogueSerial)
        return; // a newer request decides
    m_catalogueLoading = false;
    QString error = outcome.reason();
    std::optional<QList<ProductsModel>> products;
    if (outcome.hasValue())
        products = productsFrom(outcome.value(), &error);
    if (!products) {
        // Products from an earlier success keep the state at Loaded, so a short search text can
        // still bring them back. Only with nothing to fall back on does the state become Failed.
        if (m_baseProducts.isEmpty())
            m_baseState = BaseState::Failed;
        failed(error);
        return;
    }
    m_baseProducts = *std::move(products);
    m_baseState = BaseState::Loaded;
    setShown(m_baseProducts, noItemsFound);
}

void PosPanelLeftPageLgState::fetchSearchedProducts(const QString &text)
{
    if (!ready())
        return;
    // Stored before the length check, so that a late answer for the previous text no longer
    // matches, even when the new text starts no search.
    m_searchText = text;
    m_search.abort(); // the field has moved on
    if (text.size() < searchMinLength) {
        m_searchLoading = false;
        // With "ab" the catalogue products return at once. If there are none, the text depends on
        // how the catalogue fetch ended: nothing found, not loaded, or blank while it is still
        // pending.
        setShown(m_baseProducts, m_baseState == BaseState::Loaded   ? noItemsFound
                                 : m_baseState == BaseState::Failed ? itemsNotLoaded
                                                                    : QString());
        return;
    }
    m_searchLoading = true;
    Q_EMIT changed();
    m_search = m_network->searchProducts(
        text, this, [this, text](const NetworkUtils::Raw &outcome) { applySearch(text, outcome); });
}

void PosPanelLeftPageLgState::applySearch(const QString &text, const NetworkUtils::Raw &outcome)
{
    // The newer text has already set or cleared the search loading flag, so a stale answer must
    // leave it alone.
    if (text != m_searchText)
        return; // the field has moved on
    m_searchLoading = false;
    QString error = outcome.reason();
    std::optional<QList<ProductsModel>> products;
    if (outcome.hasValue())
        products = productsFromSearchAnswer(outcome.value().json, &error);
    if (!products) {
        // The earlier search result and the tiles on show stay as they were.
        failed(error);
        return;
    }
    m_searchedProducts = *std::move(products);
    setShown(m_searchedProducts, noItemsFound);
}

void PosPanelLeftPageLgState::setShown(const QList<ProductsModel> &products,
                                       const QString &emptyText)
{
    // The same products again keep their tiles and the grid's place; anything else is a new
    // list, filled in one step however long it is.
    if (sameProducts(products, m_shownProducts)) {
        // The records are handed over even though the ids match, since other fields of a product
        // may have changed.
        m_shownModel->setRecords(products);
    } else {
        m_shownModel->clear();
        m_shownModel->appendRecords(products);
    }
    m_shownProducts = products;
    m_emptyText = emptyText;
    Q_EMIT changed();
}

void PosPanelLeftPageLgState::failed(const QString &why)
{
    qCWarning(lcCatalogueBrowser) << "products not loaded:" << why;
    // With tiles on show the stored text is left alone, because it describes the list that is
    // still there.
    if (m_shownProducts.isEmpty())
        m_emptyText = itemsNotLoaded;
    Q_EMIT changed();
    if (m_toasts)
        m_toasts->show(itemsNotLoaded);
}

void PosPanelLeftPageLgState::refreshCategories()
{
    // One category fetch at a time: a second refresh during the first is ignored.
    if (!ready() || m_categoriesLoading)
        return;
    loadCategories(m_categories->activeCategoryId());
}

void PosPanelLeftPageLgState::loadCategories(int keepActiveId)
{
    m_categoriesLoading = true;
    m_categoriesFailed = false;
    Q_EMIT changed();
    // getCategoriesList is given no context object, unlike the network calls, so the callback has
    // to find out for itself whether the panel still exists.
    QPointer<PosPanelLeftPageLgState> self(this);
    m_categories->getCategoriesList([self, keepActiveId](bool ok) {
        if (!self)
            return;
        self->m_categoriesLoading = false;
        self->m_categoriesFailed = !ok;
        Q_EMIT self->changed();
        if (!ok) {
            // An empty strip says so itself; a full one stays and the toast tells.
            if (self->m_toasts && self->m_categories &&
                self->m_categories->categoriesListModel()->count() > 0)
                self->m_toasts->show(categoriesNotLoaded);
            return;
        }
        // Only a refresh reloads the grid; the first load leaves the default items in place.
        if (keepActiveId == 0 || !self->m_categories)
            return;
        RecordListModel *list = self->m_categories->categoriesListModel();
        const bool stillListed = list->indexOfKey(keepActiveId) >= 0;
        // If category 7 was active and is still listed, 7 is made active again and reloaded; if it
        // has gone, whichever category the provider now holds as active is loaded instead.
        self->fetchProductsByCategory(stillListed ? keepActiveId
                                                  : self->m_categories->activeCategoryId());
    });
}
