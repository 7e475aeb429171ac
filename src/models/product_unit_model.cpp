/*
 * Converts one JSON object to a product unit; its three members are read without a fallback, and a
 * failed read yields nullopt at finish().
 */
#include "product_unit_model.h"

#include "json_conversions.h"

using namespace Qt::StringLiterals;

std::optional<ProductUnitsModel> ProductUnitsModel::fromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"product unit"_s);
    ProductUnitsModel unit;
    unit.m_unitId = read.integer("id");
    unit.m_unitShortForm = read.text("short_form");
    unit.m_unitLabel = read.text("label");
    if (!read.finish(error))
        return std::nullopt;
    return unit;
}
