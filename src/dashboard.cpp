/*
 * Fills a fixed set of dashboard tiles with the summary's figures and passes them to QML in
 * display order. Each figuresChanged of the current summary runs updateValues(), which rewrites
 * the values and emits tilesChanged, so the view reads the list again.
 */
#include "dashboard.h"

using namespace Qt::StringLiterals;

// The position of a tile is its identity: updateValues() assigns values by index and shownOrder()
// picks by index, so reordering this list means changing both.
DashboardBodyState::DashboardBodyState(QObject *parent)
    : QObject(parent), m_items{
                           {u"Today's Orders"_s, {}, u"assets/images/order.png"_s},
                           {u"Today's Sale"_s, {}, u"assets/images/festival.png"_s},
                           {u"Items"_s, {}, u"assets/images/products.png"_s},
                           {u"Categories"_s, {}, u"assets/images/map.png"_s},
                           {u"Monthly Order"_s, {}, u"assets/images/todo.png"_s},
                           {u"Monthly Sale"_s, {}, u"assets/images/setting.png"_s},
                       }
{
    updateValues();
}

void DashboardBodyState::setSummary(DashboardSummaryState *summary)
{
    if (m_summary == summary)
        return;
    // Otherwise a replaced summary would go on triggering updates here.
    if (m_summary)
        disconnect(m_summary, nullptr, this, nullptr);
    m_summary = summary;
    if (summary)
        connect(summary, &DashboardSummaryState::figuresChanged, this,
                &DashboardBodyState::updateValues);
    updateValues();
}

void DashboardBodyState::updateValues()
{
    const QStringList values = m_summary
                                   ? m_summary->tileValues()
                                   : QStringList(m_items.size(), DashboardSummaryState::noFigure);
    // A list shorter than the tiles is allowed: value() puts the placeholder in the places it
    // lacks.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items[i].value = values.value(i, DashboardSummaryState::noFigure);
    Q_EMIT tilesChanged();
}

QList<Items> DashboardBodyState::shownOrder() const
{
    // The day's figures first, then the month's, then the catalogue's.
    static constexpr int order[] = {0, 1, 4, 5, 3, 2};
    QList<Items> shown;
    for (int i : order)
        shown.append(m_items[i]);
    return shown;
}

QVariantList DashboardBodyState::tilesForView() const
{
    QVariantList list;
    for (const Items &item : shownOrder())
        list.append(QVariantMap{
            {u"title"_s, item.title}, {u"value"_s, item.value}, {u"picture"_s, item.picture}});
    return list;
}

void DashboardBodyState::_fetchCategoriesAndUnits()
{
    // Warms the shared lists for the POS page and the product editor; the dashboard itself shows
    // nothing of them, so neither call is awaited and a failure stays silent here.
    if (m_categories)
        m_categories->getCategoriesList();
    if (m_productUnits)
        m_productUnits->getProductUnitsList();
}
