// Every record the client makes from an answer: each fromJson (both shapes of an order line), the
// lists of them, the invoice document, and the sign-in answer into the auth record. Input: the
// answer's text.
#include "models/category_model.h"
#include "models/customer_model.h"
#include "models/invoice_document.h"
#include "models/json_conversions.h"
#include "models/order_details_model.h"
#include "models/order_model.h"
#include "models/product_model.h"
#include "models/product_unit_model.h"
#include "utils/auth_utils.h"
#include "utils/json.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <cstddef>
#include <cstdint>

namespace {

void convert(const Json &value)
{
    QString error;
    (void)CategoriesModel::fromJson(value, &error);
    (void)CustomerModel::fromJson(value, &error);
    (void)OrderDetailsModel::fromJson(value, &error);
    (void)OrderDetailsModel::fromJsonForOrderWithProductApi(value, &error);
    (void)OrderModel::fromJson(value, &error);
    (void)InvoiceDocument::fromJson(value, &error);
    (void)ProductsModel::fromJson(value, &error);
    (void)ProductUnitsModel::fromJson(value, &error);
    (void)listFromJson<CategoriesModel>(value, &error);
    (void)listFromJson<CustomerModel>(value, &error);
    (void)listFromJson<OrderDetailsModel>(value, &error);
    (void)listFromJson<ProductsModel>(value, &error);
    (void)listFromJson<ProductUnitsModel>(value, &error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // The auth record's other facts go to a preferences file: a throwaway one.
    QCoreApplication::setOrganizationName(QStringLiteral("TillwiseFuzz"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QDir::tempPath() + QStringLiteral("/tillwise-fuzz-settings"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto value =
        JsonText::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!value)
        return 0;
    convert(*value);
    // Answers wrap their records: {"items": [...]}, {"categories": [...]}, an order's lines.
    if (value->is_object()) {
        for (const auto &member : *value)
            convert(member);
    }
    AuthUtils auth(QString(), nullptr); // no credential store: the key stays in memory
    QString error;
    (void)auth.insertDetails(*value, &error);
    return 0;
}
