#include "sales_widget_rules.h"

#include "providers/pos_provider.h"
#include "utils/json.h"

#include <cmath>

using namespace Qt::StringLiterals;

QColor SalesWidgetRules::badgeColor(const QString &saleStatus)
{
    if (saleStatus == PosProvider::cancelled)
        return QColor::fromRgba(0xFFF44336);
    if (saleStatus == PosProvider::invoiced)
        return QColor::fromRgba(0xFF1565C0);
    return QColor::fromRgba(0xFF43A047);
}

bool SalesWidgetRules::canPrint(const QString &saleStatus)
{
    return saleStatus == PosProvider::invoiced;
}

bool SalesWidgetRules::canLoad(const QString &saleStatus)
{
    return saleStatus == PosProvider::draft;
}

QString SalesWidgetRules::percent(double value)
{
    // The wire writer already gives the shortest round-trip form with ".0" on whole values.
    return QString::fromUtf8(JsonText::serialize(Json(std::isfinite(value) ? value : 0.0)));
}

QString SalesWidgetRules::payBy(const QString &payType)
{
    return u"Pay By-"_s + payType;
}
