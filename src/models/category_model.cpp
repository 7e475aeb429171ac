/*
 * Builds a category from JSON through a `JsonReader`.
 */
#include "category_model.h"

#include "json_conversions.h"

using namespace Qt::StringLiterals;

std::optional<CategoriesModel> CategoriesModel::fromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"category"_s);
    CategoriesModel category;
    category.m_categoryId = read.integer("id");
    category.m_categoryName = read.text("categoryname");
    category.m_categoryStatus = read.text("status", u"Inactive"_s);
    category.m_categoryDescription = read.text("description", QString());
    category.m_productsCount = read.integerFromText("countproducts");
    // Asked once after the last read, so a single check covers all five members and a partly
    // filled category is dropped rather than returned.
    if (!read.finish(error))
        return std::nullopt;
    return category;
}
