/*
 * Checks how the category and product unit lists follow the back end's answers, using an HTTP
 * server inside the test. A case sets the server's next answer, starts a fetch on a provider from
 * makeServices(), waits for its completion and then compares the list, the active category and the
 * number of changed signals. A fetch empties the list quietly at once, and changed is sent only
 * when a good answer has filled it again. The last case puts the same providers into a QML engine
 * and reads them through bindings.
 */
#include "fixture_server.h"
#include "providers/categories_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_units_provider.h"
#include "test_services.h"
#include "utils/network_utils.h"
#include "wait.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Refers to the statically linked plugin so that the linker keeps it; without this the import of
// Tillwise in the QML below would fail. The macro has to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(TillwisePlugin)

using namespace Qt::StringLiterals;

namespace {

// Builds the body of a "pos" answer. The order of the entries matters to the tests, because the
// provider makes the first one active: Tea with id 4 before Coffee with id 2 gives 4.
std::string categories(std::initializer_list<std::pair<int, const char *>> entries)
{
    Json list = Json::array();
    for (const auto &[id, name] : entries)
        list.push_back({{"id", id}, {"categoryname", name}, {"countproducts", "1"}});
    return Json{{"categories", list}, {"defaultItems", Json::array()}}.dump();
}

// Reduces a list to its names, so that one comparison covers both the order and the number of
// entries.
QStringList names(const QList<CategoriesModel> &list)
{
    QStringList out;
    for (const auto &category : list)
        out << category.categoryName();
    return out;
}

} // namespace

// Each case makes its own services, and its own server where it needs one, so no list or active
// category carries over.
class TestCatalogueProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void startEmpty()
    {
        // No fetch is started here, so the address only has to be a well-formed URL. An active id
        // of 0 is the state before anything was fetched or chosen.
        const auto services = makeServices(QUrl(u"http://127.0.0.1:9/pos/api/web/v1/"_s));
        QVERIFY(services->categories().categoriesList().isEmpty());
        QCOMPARE(services->categories().activeCategoryId(), 0);
        QVERIFY(services->productUnits().productUnitsList().isEmpty());
    }

    void categoriesReplaceTheListAndActivateTheFirst()
    {
        FixtureServer server;
        server.answer("GET", "pos", {200, categories({{4, "Tea"}, {2, "Coffee"}, {9, "Snacks"}})});
        const auto services = makeServices(server.baseUrl());
        CategoriesProvider &provider = services->categories();
        // Category 9 is in the coming answer on purpose. The fetch must still activate the first
        // entry, 4, and not keep the earlier choice.
        provider.setActiveCategory(9);
        QSignalSpy changed(&provider, &CategoriesProvider::changed);
        QCOMPARE(complete([&](auto done) { provider.getCategoriesList(done); }), true);
        QCOMPARE(names(provider.categoriesList()), (QStringList{"Tea", "Coffee", "Snacks"}));
        QCOMPARE(provider.activeCategoryId(), 4);
        // One signal covers the new list and the new active category together.
        QCOMPARE(changed.size(), 1);

        // A second fetch starts over: a quiet empty list while it waits, a page's copy untouched.
        const QList<CategoriesModel> held = provider.categoriesList();
        // The last value delays the answer, which leaves time to look at the provider while it is
        // waiting.
        server.answer("GET", "pos", {200, categories({{2, "Coffee"}}), {}, {}, false, 200});
        provider.setActiveCategory(9);
        changed.clear();
        std::optional<bool> second;
        provider.getCategoriesList([&second](bool ok) { second = ok; });
        // getCategoriesList() has emptied the list before it returned. No signal was sent for
        // that, so observers hear of the fetch only when the new list is there.
        QVERIFY(provider.categoriesList().isEmpty());
        QCOMPARE(held.size(), 3);
        QCOMPARE(changed.size(), 0);
        QTRY_VERIFY(second.has_value());
        QCOMPARE(names(provider.categoriesList()), QStringList{"Coffee"});
        QCOMPARE(provider.activeCategoryId(), 2);
        QCOMPARE(changed.size(), 1);
    }

    void overlappingFetchesLeaveTheLastAnswer()
    {
        FixtureServer server;
        // The first request is answered late, after the second.
        server.answer("GET", "pos",
                      {200, categories({{1, "Late A"}, {2, "Late B"}}), {}, {}, false, 400});
        const auto services = makeServices(server.baseUrl());
        CategoriesProvider &provider = services->categories();
        QSignalSpy changed(&provider, &CategoriesProvider::changed);
        int completed = 0;
        provider.getCategoriesList([&completed](bool) { ++completed; });
        // The first request must have reached the server before its answer is replaced, or it
        // could be given the early one.
        QTRY_COMPARE(server.requests().size(), 1u);
        server.answer("GET", "pos", {200, categories({{3, "Early"}})});
        provider.getCategoriesList([&completed](bool) { ++completed; });
        QTRY_COMPARE_WITH_TIMEOUT(completed, 2, 5000);

        // The answer that arrives last wins, even though it belongs to the older request. Both
        // were applied in turn, hence two signals, and the active id 1 comes from "Late A".
        QCOMPARE(names(provider.categoriesList()), (QStringList{"Late A", "Late B"}));
        QCOMPARE(provider.activeCategoryId(), 1);
        QCOMPARE(changed.size(), 2);
    }

    void failedCategoryFetchesChangeNothingElse_data()
    {
        // An empty content type marks the row in which the server hangs up instead of answering.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        // An empty list counts as a failure, although the JSON is well formed: it has no first
        // category to activate.
        QTest::newRow("no category at all")
            << QByteArray(R"({"categories":[]})") << QByteArray("application/json");
        // The second entry has its id as text and no name. One such entry refuses the whole
        // answer, so the good "Tea" is not kept either.
        QTest::newRow("one broken entry")
            << QByteArray(R"({"categories":[{"id":1,"categoryname":"Tea"},{"id":"2"}]})")
            << QByteArray("application/json");
        QTest::newRow("categories not a list")
            << QByteArray(R"({"categories":{"id":1}})") << QByteArray("application/json");
        QTest::newRow("no categories member")
            << QByteArray(R"({"defaultItems":[]})") << QByteArray("application/json");
        QTest::newRow("HTML page") << QByteArray("<html></html>") << QByteArray("text/html");
        QTest::newRow("dead back end") << QByteArray() << QByteArray();
    }

    void failedCategoryFetchesChangeNothingElse()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);

        FixtureServer server;
        server.answer("GET", "pos", {200, categories({{4, "Tea"}})});
        const auto services = makeServices(server.baseUrl());
        CategoriesProvider &provider = services->categories();
        QCOMPARE(complete([&](auto done) { provider.getCategoriesList(done); }), true);
        // Id 7 is not in the list, and the provider takes it all the same. Being different from 4,
        // it would show if the failed fetch activated anything.
        provider.setActiveCategory(7);

        if (contentType.isEmpty()) {
            server.answer("GET", "pos", {.hangUp = true});
        } else {
            server.answer("GET", "pos", {200, body.toStdString(), contentType.toStdString()});
        }
        QSignalSpy changed(&provider, &CategoriesProvider::changed);
        QCOMPARE(complete([&](auto done) { provider.getCategoriesList(done); }), false);
        // The list stays empty, because it was cleared when the fetch began and the old entries
        // are not put back. The active category survives and no signal is sent.
        QVERIFY(provider.categoriesList().isEmpty());
        QCOMPARE(provider.activeCategoryId(), 7);
        QCOMPARE(changed.size(), 0);
    }

    void settingTheActiveCategoryAlwaysNotifies()
    {
        const auto services = makeServices(QUrl(u"http://127.0.0.1:9/pos/api/web/v1/"_s));
        CategoriesProvider &provider = services->categories();
        QSignalSpy changed(&provider, &CategoriesProvider::changed);
        provider.setActiveCategory(3);
        // The same id again must send a second signal, so setActiveCategory() may not return early
        // when the value is unchanged.
        provider.setActiveCategory(3);
        QCOMPARE(provider.activeCategoryId(), 3);
        QCOMPARE(changed.size(), 2);
    }

    void productUnits()
    {
        FixtureServer server;
        server.answer("GET", "product-units",
                      {200, R"([{"id":1,"short_form":"kg","label":"Kilogram"},
                                {"id":2,"short_form":"pc","label":"Piece"}])"});
        const auto services = makeServices(server.baseUrl());
        ProductUnitsProvider &provider = services->productUnits();
        QSignalSpy changed(&provider, &ProductUnitsProvider::changed);
        // The same answer is fetched twice. Two units at the end, not four, show that a fetch
        // replaces the list, and each success sends its own signal.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(complete([&](auto done) { provider.getProductUnitsList(done); }), true);
        QCOMPARE(provider.productUnitsList().size(), 2);
        QCOMPARE(provider.productUnitsList().at(1).unitLabel(), u"Piece"_s);
        QCOMPARE(changed.size(), 2);

        // This unit lacks its label, so the fetch fails: the list is left empty and the signal
        // count stays at two.
        server.answer("GET", "product-units", {200, R"([{"id":1,"short_form":"kg"}])"});
        QCOMPARE(complete([&](auto done) { provider.getProductUnitsList(done); }), false);
        QVERIFY(provider.productUnitsList().isEmpty());
        QCOMPARE(changed.size(), 2);
    }

    void qmlSeesTheSharedInstances()
    {
        FixtureServer server;
        server.answer("GET", "pos", {200, categories({{4, "Tea"}, {2, "Coffee"}})});
        const auto services = makeServices(server.baseUrl());
        QCOMPARE(complete([&](auto done) { services->categories().getCategoriesList(done); }),
                 true);
        PosProvider *pos = &services->pos();
        // The order has to exist before updateOrder() can give it lines and totals.
        QVERIFY(pos->createOrder(Json::parse(
            R"({"saleno":"S-1","customerContact":"98","customerName":"Ravi","saleStatus":"draft"})")));
        QVERIFY(pos->updateOrder(Json::parse(R"({"sale":{"sub_total":"90.00","tds_amount":0,
            "discount_percent":"0","status":"draft"},"saleDetails":[{"service_id":12,
            "service_name":"Tea","services_quantity":2,"amount":"90.00","price":"45.00"}]})")));

        QQmlEngine engine;
        // Done before the component is created, so that the import finds these instances and the
        // bindings read what was loaded above.
        services->registerWith(engine);
        engine.addImportPath(u"qrc:/"_s);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Tillwise
            QtObject {
                property string category: CategoriesProvider.categoriesList.get(1).categoryName
                property int count: CategoriesProvider.categoriesList.count
                property int active: CategoriesProvider.activeCategoryId
                property string line: PosProvider.order.orderDetailsList.get(0).serviceName
                property string total: PosProvider.order.totalAmount.text
                property string payType: PosProvider.order.payType
            })",
                          QUrl());
        // create() returns null when the QML has an error, and errorString() then says why. The
        // object is declared last and so is destroyed before the component, the engine and the
        // providers it reads.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("category").toString(), u"Coffee"_s);
        QCOMPARE(object->property("count").toInt(), 2);
        QCOMPARE(object->property("active").toInt(), 4);
        QCOMPARE(object->property("line").toString(), u"Tea"_s);
        QCOMPARE(object->property("total").toString(), u"90.00"_s);

        // Changed after the bindings were first evaluated. The new value reaches the object only
        // if QML holds this very provider and is told of the change.
        pos->addPayType(u"upi"_s);
        QCOMPARE(object->property("payType").toString(), u"upi"_s);
    }
};

QTEST_MAIN(TestCatalogueProviders)
#include "tst_catalogue_providers.moc"
