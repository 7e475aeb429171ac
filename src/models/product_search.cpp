/*
 * Takes the product list out of a search answer and leaves the conversion of its elements to
 * listFromJson().
 */
#include "product_search.h"

#include "json_conversions.h"

using namespace Qt::StringLiterals;

std::optional<QList<ProductsModel>> productsFromSearchAnswer(const std::optional<Json> &json,
                                                             QString *error)
{
    // The order matters: the optional is tested before it is dereferenced, and "items" must exist
    // before operator[] reads it from a const value.
    if (!json || !json->is_object() || !json->contains("items")) {
        if (error)
            *error = u"the answer holds no \"items\" list"_s;
        return std::nullopt;
    }
    return listFromJson<ProductsModel>((*json)["items"], error);
}
