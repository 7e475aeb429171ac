/*
 * Turns an order's status text into a badge colour and button permissions, all through
 * saleStatusFromText(), so they rest on one reading of the status.
 */
#include "sales_widget_rules.h"

#include "models/sale_status.h"
#include "utils/json.h"

#include <cmath>

using namespace Qt::StringLiterals;

QColor SalesWidgetRules::badgeColor(const QString &saleStatus)
{
    // Without a default label the compiler can warn when a new status is not handled here.
    switch (saleStatusFromText(saleStatus)) {
    case SaleStatus::Cancelled:
        return QColor::fromRgba(0xFFF44336);
    case SaleStatus::Invoiced:
        return QColor::fromRgba(0xFF1565C0);
    case SaleStatus::None:
    case SaleStatus::Draft:
    case SaleStatus::Other:
        break;
    }
    return QColor::fromRgba(0xFF43A047);
}

bool SalesWidgetRules::canPrint(const QString &saleStatus)
{
    return saleStatusFromText(saleStatus) == SaleStatus::Invoiced;
}

bool SalesWidgetRules::canLoad(const QString &saleStatus)
{
    return saleStatusFromText(saleStatus) == SaleStatus::Draft;
}

// NaN and infinity have no JSON form, so they are written as zero: 12.5 gives "12.5", NaN gives
// "0.0".
QString SalesWidgetRules::percent(double value)
{
    // The wire writer already gives the shortest round-trip form with ".0" on whole values.
    return QString::fromUtf8(JsonText::serialize(Json(std::isfinite(value) ? value : 0.0)));
}

QString SalesWidgetRules::payBy(const QString &payType)
{
    return u"Pay By-"_s + payType;
}
