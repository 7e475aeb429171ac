#include "product_units_provider.h"

#include "json_conversions.h"
#include "network_utils.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcUnits, "tillwise.units")

ProductUnitsProvider::ProductUnitsProvider(QObject *parent) : QObject(parent) {}

ProductUnitsProvider *ProductUnitsProvider::instance()
{
    static auto *provider = new ProductUnitsProvider(nullptr);
    return provider;
}

ProductUnitsProvider *ProductUnitsProvider::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

QVariantList ProductUnitsProvider::productUnitsVariantList() const
{
    QVariantList list;
    list.reserve(m_productUnitsList.size());
    for (const ProductUnitsModel &unit : m_productUnitsList)
        list.append(QVariant::fromValue(unit));
    return list;
}

void ProductUnitsProvider::getProductUnitsList(Completion done)
{
    m_productUnitsList = {};
    NetworkUtils::fetchProductUnits(this, [this, done](const NetworkUtils::Strict &outcome) {
        QString error = outcome.reason();
        std::optional<QList<ProductUnitsModel>> units;
        if (outcome.hasValue())
            units = listFromJson<ProductUnitsModel>(outcome.value(), &error);
        if (!units) {
            qCWarning(lcUnits) << "product units not loaded:" << error;
            if (done)
                done(false);
            return;
        }
        m_productUnitsList = *std::move(units);
        Q_EMIT changed();
        if (done)
            done(true);
    });
}
