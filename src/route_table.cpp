/*
 * Maps route names to the QML pages in the resources, from one fixed table.
 */
#include "route_table.h"

using namespace Qt::StringLiterals;

const QList<RouteTable::Route> &RouteTable::routes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; C++ makes this first initialisation thread-safe.
    static const QList<Route> table = {
        {u"/"_s, QUrl(u"qrc:/Tillwise/root.qml"_s)},
        {u"/home"_s, QUrl(u"qrc:/Tillwise/dashboard.qml"_s)},
        {u"/categories"_s, QUrl(u"qrc:/Tillwise/pages/categories/categories.qml"_s)},
        {u"/categoriesaddedit"_s,
         QUrl(u"qrc:/Tillwise/pages/categories/categories_add_edit.qml"_s)},
        {u"/products"_s, QUrl(u"qrc:/Tillwise/pages/products/products.qml"_s)},
        {u"/productaddedit"_s, QUrl(u"qrc:/Tillwise/pages/products/products_add_edit.qml"_s)},
        {u"/orders"_s, QUrl(u"qrc:/Tillwise/pages/sales/sales.qml"_s)},
        {u"/pos"_s, QUrl(u"qrc:/Tillwise/pospage.qml"_s)},
        {u"/generatebill"_s, QUrl(u"qrc:/Tillwise/pages/pos/generate_bill.qml"_s)},
        {u"/printer"_s, QUrl(u"qrc:/Tillwise/pages/printer/printer.qml"_s)},
        {u"/reports"_s, QUrl(u"qrc:/Tillwise/pages/reports/reports.qml"_s)},
    };
    return table;
}

std::optional<QUrl> RouteTable::pageFor(const QString &name)
{
    // Exact comparison: "/pos" gives pospage.qml, while "/POS" or "/pos/" falls through to
    // nullopt, which the caller must handle.
    for (const Route &route : routes()) {
        if (route.name == name)
            return route.page;
    }
    return std::nullopt;
}
