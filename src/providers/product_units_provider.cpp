/*
 * Fetches the product units through NetworkUtils and hands them to QML as a record model that
 * stays the same object. The converted list is stored first, then notify() puts it into the model
 * and signals.
 */
#include "product_units_provider.h"

#include "app_services.h"
#include "json_conversions.h"
#include "network_utils.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUnits, "tillwise.units")

ProductUnitsProvider::ProductUnitsProvider(NetworkUtils &network, QObject *parent)
    : QObject(parent), m_network(network),
      m_productUnitsListModel(RecordListModel::of<ProductUnitsModel>("unitId", this))
{}

ProductUnitsProvider *ProductUnitsProvider::create(QQmlEngine *engine, QJSEngine *)
{
    return AppServices::resolve<ProductUnitsProvider>(engine);
}

void ProductUnitsProvider::notify()
{
    // Model before signal, so a listener already finds the new records.
    m_productUnitsListModel->setRecords(m_productUnitsList);
    Q_EMIT changed();
}

void ProductUnitsProvider::getProductUnitsList(Completion done)
{
    // The model is not touched here: views keep the old records until notify(), also when the
    // fetch fails.
    m_productUnitsList = {};
    m_network.fetchProductUnits(this, [this, done](const NetworkUtils::Strict &outcome) {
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
        notify();
        if (done)
            done(true);
    });
}
