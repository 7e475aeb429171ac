#pragma once

#include "utils/json.h"
#include "utils/money.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

/// One of the day's best-selling products.
struct TopProductModel
{
    QString name;
    int quantity = 0;
    Money amount;
};

/// The shop's figures for the dashboard ("pos/summary"): invoiced sales net of returns, today and
/// this month in the shop's time zone, and the size of the active catalogue.
struct SummaryModel
{
    static constexpr int hours = 24;

    int todayOrders = 0;
    Money todaySale;
    int monthOrders = 0;
    Money monthSale;
    int categories = 0;
    int items = 0;
    /// Today's sales in each hour of the day, from 00:00; an hour with more returned than sold
    /// is negative.
    std::array<Money, hours> hourly{};
    /// Best first; at most five are shown.
    QList<TopProductModel> topProducts;

    /// Read strictly: a member missing, of another type, a count below zero or money in any form
    /// but decimal text with two decimals makes no summary (nullopt, with why in `error`), since a
    /// figure the till cannot trust must not be shown as the shop's.
    [[nodiscard]] static std::optional<SummaryModel> fromJson(const Json &json,
                                                              QString *error = nullptr);
};
