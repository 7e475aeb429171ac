/*
 * Builds an order line from either of two JSON shapes. Both readers fill a local line member by
 * member and look at the outcome once, in finish(), so a half-read line never reaches the caller,
 * who gets nullopt instead.
 */
#include "order_details_model.h"

#include "json_conversions.h"

using namespace Qt::StringLiterals;

std::optional<OrderDetailsModel> OrderDetailsModel::fromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"order line"_s);
    OrderDetailsModel line;
    line.m_serviceId = read.integer("service_id");
    line.m_serviceName = read.text("service_name");
    line.m_servicesQuantity = read.integer("services_quantity");
    line.m_amount = read.requiredMoneyFromText("amount");
    line.m_price = read.requiredMoneyFromText("price");
    if (!read.finish(error))
        return std::nullopt;
    return line;
}

std::optional<OrderDetailsModel> OrderDetailsModel::fromJsonForOrderWithProductApi(const Json &json,
                                                                                   QString *error)
{
    JsonReader read(json, u"sales-list line"_s);
    OrderDetailsModel line;
    line.m_serviceId = read.integer("service_id");
    JsonReader product(read.object("product"), u"sales-list line's product"_s);
    line.m_serviceName = product.text("name");
    // The nested product has a reader of its own on which finish() is not called; adopting it ties
    // its outcome to the outer reader, so the one finish() below answers for both.
    read.adopt(product);
    line.m_servicesQuantity = read.integer("services_quantity");
    line.m_amount = read.requiredMoneyFromText("amount");
    line.m_price = read.requiredMoneyFromText("services_price");
    if (!read.finish(error))
        return std::nullopt;
    return line;
}
