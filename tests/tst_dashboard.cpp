/*
 * Checks, without a GUI, the order and placeholder values of the dashboard's tiles, and the
 * catalogue fetches that bodies start. The fetch test plays canned answers from a local
 * FixtureServer, and services built on that server's base URL supply the two providers. Both
 * bodies are given the same providers, so the category and unit lists are shared state that
 * outlives either body's request.
 */
#include "dashboard.h"
#include "fixture_server.h"
#include "providers/categories_provider.h"
#include "providers/product_units_provider.h"
#include "test_services.h"
#include "utils/network_utils.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const char *const categoriesAnswer =
    R"({"categories":[{"id":4,"categoryname":"Tea","countproducts":"3"},
                      {"id":2,"categoryname":"Coffee","countproducts":"1"}],"defaultItems":[]})";
const char *const unitsAnswer =
    R"([{"id":1,"short_form":"kg","label":"Kilogram"},{"id":2,"short_form":"pc","label":"Piece"}])";

// Targets are compared whole, so a longer path or one with a query string is not counted.
int count(const std::vector<FixtureServer::Request> &requests, const std::string &target)
{
    return int(std::count_if(requests.begin(), requests.end(), [&](const auto &r) {
        return r.method == "GET" && r.target == FixtureServer::basePath + target;
    }));
}

} // namespace

class TestDashboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void tilesShowInTheirOrder()
    {
        DashboardBodyState body;
        QStringList shown;
        for (const QVariant &tile : body.property("tiles").toList())
            shown << tile.toMap().value(u"title"_s).toString();
        QCOMPARE(shown, (QStringList{u"Today's Orders"_s, u"Today's Sale"_s, u"Monthly Order"_s,
                                     u"Monthly Sale"_s, u"Categories"_s, u"Items"_s}));
        // Positions count from zero, so 4 is the fifth tile, the place "Categories" has in the
        // titles above.
        QCOMPARE(body.shownOrder()[4].picture, u"assets/images/map.png"_s);
        // Without figures every value reads "—".
        for (const Items &item : body.items())
            QCOMPARE(item.value, u"\u2014"_s);
    }

    // Every body that is made starts both lists; two bodies, two fetches, and each list still
    // holds every entry once.
    void eachBodyStartsBothCatalogueLists()
    {
        // Declared first so that it is destroyed last, after the services and bodies that talk to
        // it.
        FixtureServer server;
        server.answer("GET", "pos", {200, categoriesAnswer});
        server.answer("GET", "product-units", {200, unitsAnswer});
        const auto services = makeServices(server.baseUrl());
        CategoriesProvider &categories = services->categories();
        ProductUnitsProvider &units = services->productUnits();

        DashboardBodyState first;
        // setProperty() goes by name: a misspelt one would only create a dynamic property, and the
        // body would never get its provider.
        first.setProperty("categories", QVariant::fromValue(&categories));
        first.setProperty("productUnits", QVariant::fromValue(&units));
        first.componentComplete();
        DashboardBodyState second;
        second.setProperty("categories", QVariant::fromValue(&categories));
        second.setProperty("productUnits", QVariant::fromValue(&units));
        second.componentComplete();

        // Two bodies times two lists makes four requests. Waiting for the total first means the
        // counts per target below are complete.
        QTRY_COMPARE(server.requests().size(), 4u);
        QCOMPARE(count(server.requests(), "pos"), 2);
        QCOMPARE(count(server.requests(), "product-units"), 2);
        // Two entries can already be there after the first answer. If the second were appended,
        // the list would grow to four, which the repeated comparison after the pause would catch.
        QTRY_COMPARE(categories.categoriesList().size(), 2);
        QTRY_COMPARE(units.productUnitsList().size(), 2);
        QTest::qWait(100); // let the later answers land too
        QCOMPARE(categories.categoriesList().size(), 2);
        QCOMPARE(units.productUnitsList().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDashboard)
#include "tst_dashboard.moc"
