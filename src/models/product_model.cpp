/*
 * Converts one catalogue object to a product, or to nullopt when finish() reports a failed
 * conversion.
 */
#include "product_model.h"

#include "json_conversions.h"

using namespace Qt::StringLiterals;

std::optional<ProductsModel> ProductsModel::fromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"product"_s);
    ProductsModel product;
    // The ids here go through integerFromText(), whereas order lines and units read theirs with
    // integer(); the two are not interchangeable, as each fits the form its own answer uses.
    product.m_productId = read.integerFromText("product_id");
    product.m_configProductId = read.integerFromText("config_product_id");
    // The second argument is the fallback text, which the unit's reader does not give for its
    // members.
    product.m_productName = read.text("name", QString());
    product.m_productDescription = read.text("description", QString());
    product.m_productPrice = read.moneyFromText("price");
    product.m_productHsnCode = read.text("product_hsncode", QString());
    product.m_productSku = read.text("sku", QString());
    product.m_categoryId = read.integerFromText("category_id");
    product.m_categoryName = read.text("category_name", QString());
    product.m_unitId = read.integerFromText("unit_id");
    product.m_unitShortForm = read.text("unit_short", QString());
    product.m_barcode = read.text("barcode", QString());
    if (!read.finish(error))
        return std::nullopt;
    return product;
}
