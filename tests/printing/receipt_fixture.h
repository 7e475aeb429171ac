#pragma once

#include "models/order_model.h"
#include "printing/printer_settings.h"
#include "utils/json.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <string>

/// Past orders for the receipt tests, and settings kept in a file of the test's own.
namespace ReceiptFixture {

inline const char *longName =
    "Organic Darjeeling First Flush Tea Leaves Premium Tin 500g with Wooden Spoon";

/// An invoiced order of two lines, the first with a name longer than any roll is wide.
inline QSharedPointer<OrderModel> order(const std::string &payBy = "cash",
                                        const std::string &status = "invoiced")
{
    const Json json = {
        {"sale_no", "S-0042"},
        {"cust", {{"contact", "9876502345"}, {"name", "Ravi Kumar"}}},
        {"status", status},
        {"total_amount", "1359.00"},
        {"sub_total", "1510.00"},
        {"tds_amount", "71.90"},
        {"discount_percent", "10"},
        {"discount_total", "151.00"},
        {"pay_by", payBy},
        {"saleToOrderServices", Json::array({{{"service_id", 1},
                                              {"product", {{"name", longName}}},
                                              {"services_quantity", 2},
                                              {"amount", "1220.00"},
                                              {"services_price", "610.00"}},
                                             {{"service_id", 2},
                                              {"product", {{"name", "Masala Chai 250g"}}},
                                              {"services_quantity", 2},
                                              {"amount", "290.00"},
                                              {"services_price", "145.00"}}})}};
    QString error;
    auto made = OrderModel::fromJson(json, &error);
    if (!made)
        qFatal("fixture order: %s", qPrintable(error));
    return made;
}

/// Points the preferences store at `dir` for the whole test.
inline void useSettingsIn(const QTemporaryDir &dir)
{
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QSettings().clear();
}

/// TILLWISE_RECEIPT_SAMPLES names a folder that keeps what the printers got, for pictures.
inline void keepSample(const QString &name, const QByteArray &bytes)
{
    const QString folder = qEnvironmentVariable("TILLWISE_RECEIPT_SAMPLES");
    if (folder.isEmpty())
        return;
    QFile file(QDir(folder).filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline PrinterSettings shop(PrinterSettings s = {})
{
    s.shopName = QStringLiteral("Green Leaf Stores");
    s.shopAddress = QStringLiteral("12 MG Road, Bengaluru 560001");
    s.shopPhone = QStringLiteral("080 4000 1234");
    s.shopGstin = QStringLiteral("29ABCDE1234F1Z5");
    s.footer = QStringLiteral("Thank you, visit again");
    return s;
}

} // namespace ReceiptFixture
