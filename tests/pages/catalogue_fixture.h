/*
 * Builds category and product JSON, wraps lists of it into paged HTTP answers, and counts the
 * requests a fixture server has received. page() takes a function from id to record, so the same
 * paging serves both kinds.
 */
#pragma once

#include "fixture_server.h"
#include "test_services.h"
#include "utils/json.h"

#include <QTest>

#include <algorithm>
#include <string>

/// Answers in the back end's shapes, for the catalogue page tests.
namespace CatalogueFixture {

inline Json category(int id, const std::string &name, int products = 0)
{
    return {{"id", id},
            {"categoryname", name},
            {"status", "Active"},
            {"description", "about " + name},
            {"countproducts", std::to_string(products)}};
}

inline Json product(int configId, const std::string &name)
{
    // The product id is the config id minus 100: config id 130 goes with product id "30". Tests
    // rely on this distance to tell the two ids apart.
    return {{"product_id", std::to_string(configId - 100)},
            {"config_product_id", std::to_string(configId)},
            {"name", name},
            {"description", ""},
            {"price", "120"},
            {"product_hsncode", "1234"},
            {"sku", "SKU" + std::to_string(configId)},
            {"category_id", "3"},
            {"category_name", "Drinks"},
            {"unit_id", "0"},
            {"unit_short", "pc"},
            {"barcode", ""}};
}

/// Page `page` of `total` records made by `make(id)`, ids from 1, with the total header.
template <typename Make> FixtureServer::Answer page(int page, int total, Make make, int firstId = 1)
{
    Json list = Json::array();
    // A page holds 20 records. Page 3 of 45 runs from index 40 to 44, which gives ids 41 to 45; a
    // page past the end is an empty array.
    for (int i = (page - 1) * 20; i < std::min(total, page * 20); ++i)
        list.push_back(make(firstId + i));
    // The header carries the total over all pages, not the length of this one.
    return {200,
            list.dump(),
            "application/json; charset=utf-8",
            {{"x-pagination-total-count", std::to_string(total)}}};
}

inline int countOf(const FixtureServer &server, const std::string &method,
                   const std::string &target)
{
    const auto requests = server.requests();
    // The target must match in full, including any query string.
    return int(std::count_if(requests.begin(), requests.end(), [&](const auto &r) {
        return r.method == method && r.target == FixtureServer::basePath + target;
    }));
}

} // namespace CatalogueFixture
