#pragma once

#include "pages/dashboard/dashboard_summary.h"
#include "providers/categories_provider.h"
#include "providers/product_units_provider.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// One dashboard tile.
struct Items
{
    QString title;
    QString value;
    QString picture; ///< asset path
};

/// A dashboard body (large or mobile): its six tiles, whose values are the page's figures ("—"
/// while there are none), and, once when it is first shown, the start of the catalogue lists'
/// loading that later pages need. Nothing here waits for or shows what the loading brings.
class DashboardBodyState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// The tiles in the order they are shown: title, value, picture.
    Q_PROPERTY(QVariantList tiles READ tilesForView NOTIFY tilesChanged)
    /// Where the values come from; none leaves every value "—".
    Q_PROPERTY(DashboardSummaryState *summary READ summary WRITE setSummary NOTIFY tilesChanged)
    /// The holders whose lists the body starts loading; set before the component completes.
    Q_PROPERTY(CategoriesProvider *categories MEMBER m_categories NOTIFY providersChanged)
    Q_PROPERTY(ProductUnitsProvider *productUnits MEMBER m_productUnits NOTIFY providersChanged)

public:
    explicit DashboardBodyState(QObject *parent = nullptr);

    /// In the order they are made; shown in another (`shownOrder`).
    [[nodiscard]] const QList<Items> &items() const { return m_items; }
    [[nodiscard]] QList<Items> shownOrder() const;

    [[nodiscard]] DashboardSummaryState *summary() const { return m_summary; }
    void setSummary(DashboardSummaryState *summary);

    void classBegin() override {}
    void componentComplete() override { _fetchCategoriesAndUnits(); }

    /// Starts both catalogue lists without waiting for either.
    void _fetchCategoriesAndUnits();

Q_SIGNALS:
    void providersChanged();
    void tilesChanged();

private:
    [[nodiscard]] QVariantList tilesForView() const;
    void updateValues();

    QPointer<CategoriesProvider> m_categories;
    QPointer<ProductUnitsProvider> m_productUnits;
    QPointer<DashboardSummaryState> m_summary;

    QList<Items> m_items;
};
