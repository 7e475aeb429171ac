// How long a till takes to turn a back-end answer into records: a large catalogue page and a page
// of past orders, parsed from text as they arrive. Run: build/bench/bench_records
#include "models/json_conversions.h"
#include "models/order_model.h"
#include "models/product_model.h"
#include "utils/json.h"

#include <QtTest>

namespace {

// Builds two kinds of answer as JSON text and measures how fast that text becomes record objects.
// Each benchmark makes its text once, outside the timed block, then parses and converts it from
// scratch on each pass. The count check inside the block fails the test if a record is lost, so a
// quick but incomplete conversion cannot pass as a good figure.
QString products(int count)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        list.push_back({{"product_id", n},
                        {"config_product_id", std::to_string(i + 100)},
                        {"name", "Product " + n},
                        {"description", "A product"},
                        {"price", "45.50"},
                        {"product_hsncode", "1234"},
                        {"sku", "SKU" + n},
                        {"category_id", "3"},
                        {"category_name", "Snacks"},
                        {"unit_id", "1"},
                        {"unit_short", "pc"},
                        {"barcode", "8901234567890"},
                        {"product_igst", "0"},
                        {"product_cgst", "2.5"},
                        {"product_sgst", "2.5"}});
    }
    return QString::fromStdString(list.dump());
}

QString orders(int count, int lines)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json details = Json::array();
        // The lines differ in service_id and product name alone, and they are the same in all
        // orders.
        for (int l = 0; l < lines; ++l)
            details.push_back({{"service_id", 100 + l},
                               {"services_quantity", 2},
                               {"amount", "91.00"},
                               {"services_price", "45.50"},
                               {"product", {{"name", "Product " + std::to_string(l)}}}});
        list.push_back({{"sale_no", "S" + std::to_string(i)},
                        {"cust", {{"contact", "9876543210"}, {"name", "Asha"}}},
                        {"status", "invoiced"},
                        {"total_amount", "819.00"},
                        {"sub_total", "910.00"},
                        {"tds_amount", "43.33"},
                        {"discount_percent", "10"},
                        {"discount_total", "91.00"},
                        {"pay_by", "cash"},
                        {"saleToOrderServices", details}});
    }
    return QString::fromStdString(list.dump());
}

} // namespace

class BenchRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void productsPage()
    {
        const QByteArray text = products(10000).toUtf8();
        // Both results are locals of the block, so freeing them is part of the measured time as
        // well.
        QBENCHMARK
        {
            const auto parsed = JsonText::parse(text);
            const auto list = listFromJson<ProductsModel>(*parsed);
            QCOMPARE(list->size(), 10000);
        }
    }

    void ordersPage()
    {
        // 20 orders of 10 lines, so one pass reads 200 nested lines.
        const QByteArray text = orders(20, 10).toUtf8();
        // The block may be run many times, so the counter starts inside it; outside, the second
        // pass would compare 40 with 20.
        QBENCHMARK
        {
            const auto parsed = JsonText::parse(text);
            int made = 0;
            for (const Json &order : *parsed)
                made += OrderModel::fromJson(order) ? 1 : 0;
            QCOMPARE(made, 20);
        }
    }
};

// Nothing here draws, so a core application is enough and the benchmark runs without a display.
QTEST_GUILESS_MAIN(BenchRecords)
#include "bench_records.moc"
