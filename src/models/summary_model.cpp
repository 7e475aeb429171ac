/*
 * Turns the dashboard's JSON into a summary, all or nothing. One reader carries the verdict
 * through the counts and amounts, the hourly array and the product list; the later stages ask ok()
 * before they work, and finish() decides at the end.
 */
#include "summary_model.h"

#include "json_conversions.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<TopProductModel> topProductFromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"top product"_s);
    TopProductModel product;
    product.name = read.text("name");
    product.quantity = read.count("qty");
    product.amount = read.amount("amount");
    if (!read.finish(error))
        return std::nullopt;
    return product;
}

} // namespace

std::optional<SummaryModel> SummaryModel::fromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"summary"_s);
    SummaryModel summary;
    summary.todayOrders = read.count("today_orders");
    summary.todaySale = read.amount("today_sale");
    summary.monthOrders = read.count("month_orders");
    summary.monthSale = read.amount("month_sale");
    summary.categories = read.count("categories");
    summary.items = read.count("items");

    const Json &hourly = read.array("hourly");
    // Must come before the loop, which indexes the array up to 23: an answer with 23 amounts is
    // refused here, so element 23 is not touched.
    if (read.ok() && hourly.size() != hours)
        read.fail(u"\"hourly\" must hold %1 amounts, not %2"_s.arg(hours).arg(hourly.size()));
    for (std::size_t h = 0; read.ok() && h < hours; ++h) {
        if (auto amount = JsonConversions::twoDecimalAmount(hourly[h]))
            summary.hourly[h] = *amount;
        else
            read.fail(u"\"hourly\" element %1 must be an amount with two decimals"_s.arg(h));
    }

    QString why;
    if (read.ok()) {
        // Fetching the array may itself fail the reader, and that reason is then kept; `why` is
        // used only when the reader was still fine and the list's conversion failed.
        if (auto top = listFromJson<TopProductModel>(read.array("top_products"), &why,
                                                     &topProductFromJson))
            summary.topProducts = *std::move(top);
        else if (read.ok())
            read.fail(u"\"top_products\": "_s + why);
    }
    if (!read.finish(error))
        return std::nullopt;
    return summary;
}
