/*
 * Maps a product record to a form's values and the back end's answer to a record again.
 * initialValues() fills the form from a product or with blanks, keep() tidies single values,
 * check() returns a message for each field that breaks a rule, and send() creates or updates
 * depending on editing(). recordFrom() then turns the answer into a product. Text and ids travel
 * in one map, where noChoice marks a drop-down with nothing chosen.
 */
#include "products_add_edit.h"

#include "models/product_model.h"
#include "widgets/form_checks.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// initialValues(), check(), keep() and send() must use the same key for a field, and check() files
// its message under that key too.
const QString nameKey = u"productname"_s;
const QString categoryKey = u"productcategory"_s;
const QString unitKey = u"productunit"_s;
const QString priceKey = u"productprice"_s;
const QString skuKey = u"productsku"_s;
const QString hsnKey = u"producthsncode"_s;
const QString barcodeKey = u"productbarcode"_s;
const QString descriptionKey = u"productdescription"_s;

/// A drop-down's value: the chosen id, or noChoice.
int choice(const QVariant &value)
{
    // Text that is not a number, an invalid variant and a negative id all become noChoice, while 0
    // passes as an id. That lets unit 0 stand, and it is why initialValues() has to replace
    // category 0 itself.
    bool ok = false;
    const int id = value.toInt(&ok);
    return ok && id >= 0 ? id : ProductsAddEditPageState::noChoice;
}

} // namespace

ProductsAddEditPageState::ProductsAddEditPageState(QObject *parent) : CatalogueEditorState(parent)
{
    // From this constructor a virtual call reaches the overrides of this class, such as
    // initialValues(); from the base constructor it would not yet.
    reset();
}

QString ProductsAddEditPageState::filterPrice(const QString &text)
{
    // Each part is optional, so the pattern matches at the start of any text and captures the
    // longest prefix that looks like a price: "12.345" gives "12.34", "7.x" gives "7." and "abc"
    // gives an empty string.
    static const QRegularExpression price(u"^(\\d+)?\\.?\\d{0,2}"_s);
    return price.match(text).captured(0);
}

bool ProductsAddEditPageState::accepts(const QVariant &record) const
{
    return record.metaType() == QMetaType::fromType<ProductsModel>();
}

QVariantMap ProductsAddEditPageState::initialValues(const QVariant &record) const
{
    if (!accepts(record))
        return {{nameKey, QString()},    {categoryKey, noChoice},    {unitKey, noChoice},
                {priceKey, QString()},   {skuKey, QString()},        {hsnKey, QString()},
                {barcodeKey, QString()}, {descriptionKey, QString()}};
    const auto product = record.value<ProductsModel>();
    // A product without a category (id 0) must get one before it is saved; unit 0 stands.
    return {{nameKey, product.productName()},
            {categoryKey, product.categoryId() > 0 ? product.categoryId() : noChoice},
            {unitKey, product.unitId()},
            {priceKey, product.productPriceText()},
            {skuKey, product.productSku()},
            {hsnKey, product.productHsnCode()},
            {barcodeKey, product.barcode()},
            {descriptionKey, product.productDescription()}};
}

QVariantMap ProductsAddEditPageState::check(const QVariantMap &values) const
{
    QVariantMap errors;
    const auto run = [&](const QString &key, const QVariantList &rules) {
        const QString message = FormChecks::validate(values.value(key).toString(), rules);
        if (!message.isEmpty())
            errors.insert(key, message);
    };
    const auto required = [](const QString &message) {
        return QVariantMap{{u"check"_s, u"required"_s}, {u"message"_s, message}};
    };
    const auto maxLength = [](int limit) {
        return QVariantMap{{u"check"_s, u"maxLength"_s}, {u"value"_s, limit}};
    };
    run(nameKey, {required(u"Product name cannot be empty"_s), maxLength(nameMaxLength)});
    if (choice(values.value(categoryKey)) == noChoice)
        errors.insert(categoryKey, u"Category cannot be empty"_s);
    if (choice(values.value(unitKey)) == noChoice)
        errors.insert(unitKey, u"Unit cannot be empty"_s);
    run(priceKey, {required(u"Product Price cannot be empty"_s), maxLength(priceMaxLength)});
    // Runs only when neither rule above failed, so their message is not replaced. A price of "0"
    // comes to 0 paise and is refused here.
    if (!errors.contains(priceKey)) {
        const auto price = Money::fromText(values.value(priceKey).toString());
        if (price && price->paise() <= 0)
            errors.insert(priceKey, u"Price cannot be zero or negative"_s);
    }
    run(skuKey, {required(u"Product sku is required"_s), maxLength(skuMaxLength)});
    run(hsnKey, {maxLength(hsnMaxLength), QVariantMap{{u"check"_s, u"numeric"_s}}});
    run(barcodeKey, {maxLength(barcodeMaxLength)});
    run(descriptionKey, {maxLength(descriptionMaxLength)});
    return errors;
}

QVariant ProductsAddEditPageState::keep(const QString &key, const QVariant &value) const
{
    if (key == priceKey)
        return filterPrice(value.toString());
    if (key == categoryKey || key == unitKey)
        return choice(value);
    return value;
}

void ProductsAddEditPageState::send(const QVariantMap &values, QObject *context,
                                    NetworkUtils::Handler<NetworkUtils::Decoded> done)
{
    ProductFields fields;
    fields.name = values.value(nameKey).toString();
    fields.categoryId = choice(values.value(categoryKey));
    fields.unitId = choice(values.value(unitKey));
    fields.price = values.value(priceKey).toString();
    fields.sku = values.value(skuKey).toString();
    fields.hsnCode = values.value(hsnKey).toString();
    fields.barcode = values.value(barcodeKey).toString();
    fields.description = values.value(descriptionKey).toString();
    // Both ids of an update come from the record being edited, because the form's map holds
    // neither of them.
    if (editing()) {
        const auto product = record().value<ProductsModel>();
        network()->updateProduct(product.configProductId(), product.productId(), fields, context,
                                 std::move(done));
    } else {
        network()->createProduct(fields, context, std::move(done));
    }
}

// Reads the first element only. The order of the tests matters: the answer must be known to be a
// non-empty array before answer[0] is touched. The result is empty both for a wrong shape and for
// a product that fromJson() cannot read.
std::optional<QVariant> ProductsAddEditPageState::recordFrom(const Json &answer) const
{
    // An array of refusals would read as an empty product: only a product counts.
    if (!answer.is_array() || answer.empty() || !answer[0].is_object() ||
        !answer[0].contains("config_product_id"))
        return std::nullopt;
    auto product = ProductsModel::fromJson(answer[0]);
    if (!product)
        return std::nullopt;
    return QVariant::fromValue(*product);
}

QString ProductsAddEditPageState::noun() const
{
    return u"Product"_s;
}

QString ProductsAddEditPageState::recordName(const QVariant &record) const
{
    return record.value<ProductsModel>().productName();
}
