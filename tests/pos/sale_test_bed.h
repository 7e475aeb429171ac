#pragma once

#include "fixture_server.h"
#include "test_services.h"
#include "utils/json.h"

#include <QSignalSpy>
#include <QStringList>

#include <memory>
#include <string>

/// Back-end answers for the sale pages' tests: a create-order answer and an order-update answer
/// whose sale members can be replaced.
namespace SaleAnswers {

inline Json created(const char *saleNo = "S-1")
{
    return Json{{"saleno", saleNo},
                {"customerContact", "9876543210"},
                {"customerName", "Ravi"},
                {"saleStatus", "draft"}};
}

inline Json update(const Json &sale = Json::object(), int lines = 1)
{
    Json header = Json::parse(R"({"total_amount":999,"sub_total":"200.00","tds_amount":4.5,
                                  "discount_percent":"0","discount_total":"0","status":"draft"})");
    for (const auto &[key, value] : sale.items())
        header[key] = value;
    Json details = Json::array();
    for (int i = 0; i < lines; ++i)
        details.push_back(Json{{"service_id", 12 + i},
                               {"service_name", "Tea " + std::to_string(i)},
                               {"services_quantity", 2},
                               {"amount", "90.00"},
                               {"price", "45.00"}});
    return Json{{"sale", header}, {"saleDetails", details}};
}

} // namespace SaleAnswers

/// A page state wired to its own services, which talk to a fixture back end.
template <typename State> struct SaleBed
{
    FixtureServer server;
    std::unique_ptr<AppServices> services = makeServices(server.baseUrl());
    std::unique_ptr<State> state = [this] {
        auto made = std::make_unique<State>();
        made->setPos(&services->pos());
        made->setProperty("toasts", QVariant::fromValue(&services->toasts()));
        return made;
    }();

    [[nodiscard]] PosProvider &pos() const { return services->pos(); }
};

/// The texts of the toasts a spy on Toasts::toastRequested has seen.
inline QStringList toastTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const auto &args : spy)
        texts << args.at(0).toString();
    return texts;
}
