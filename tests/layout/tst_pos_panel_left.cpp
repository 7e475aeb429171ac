/*
 * Drives the product panel's state object against a local HTTP server with scripted answers,
 * without any QML. A test registers answers, calls a fetch method, waits for loading to end, then
 * compares the shown names, the toasts and the requests the server saw. The server, services,
 * panel and toast spy are built anew for each test, so answers and the active category do not leak
 * between them. Answers have to be registered before the fetch that needs them.
 */
#include "app_services.h"
#include "fixture_server.h"
#include "layout/panel-left/page_storage_bucket.h"
#include "layout/panel-left/pos_panel_left_lg.h"
#include "providers/categories_provider.h"
#include "test_services.h"
#include "widgets/toasts.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The two ids differ on purpose of the fixture: product(41, ...) gives product_id "1041" and
// config_product_id "41", both as strings. The name goes in unescaped, so it must hold no quote or
// backslash.
std::string product(int id, const char *name)
{
    return u"{\"product_id\":\"%1\",\"config_product_id\":\"%2\",\"name\":\"%3\",\"price\":\"10\"}"_s
        .arg(id + 1000)
        .arg(id)
        .arg(QLatin1StringView(name))
        .toStdString();
}

// Joins objects that are already JSON text; an empty list gives "[]".
std::string items(std::initializer_list<std::string> products)
{
    std::string list;
    for (const std::string &p : products)
        list += (list.empty() ? "" : ",") + p;
    return "[" + list + "]";
}

// Category 4 stands before category 2, so a test can tell the first listed category from the one
// with the lowest id.
const std::string catalogue =
    R"({"categories":[{"id":4,"categoryname":"Tea","countproducts":"3"},
                      {"id":2,"categoryname":"Coffee","countproducts":"1"}],"defaultItems":)" +
    items({product(1, "Default")}) + "}";

QStringList names(const PosPanelLeftPageLgState &state)
{
    QStringList shown;
    for (const ProductsModel &p : state.shownProducts())
        shown << p.productName();
    // The grid's model must show exactly the same.
    const auto inModel = state.shownProductsModel()->records<ProductsModel>();
    // A differing count adds an entry that no expected list contains, so the caller's comparison
    // fails and its output shows why.
    if (inModel.size() != shown.size())
        shown << u"<model differs>"_s;
    return shown;
}

} // namespace

class TestPosPanelLeft : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<PosPanelLeftPageLgState> m_state;
    std::unique_ptr<QSignalSpy> m_toasts;

    // Compares the whole target as the server recorded it, so characters escaped in the request
    // must be escaped in the argument too.
    int requestsTo(const std::string &target) const
    {
        const auto all = m_server->requests();
        return int(std::count_if(all.begin(), all.end(), [&](const auto &r) {
            return r.target == FixtureServer::basePath + target;
        }));
    }

    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto &args : *m_toasts)
            texts << args.at(0).toString();
        return texts;
    }

    /// The panel once its first products (category 4's) are shown.
    void openOnTea()
    {
        // Many tests start from these two products as the grid that a later fetch has to replace
        // or leave alone.
        m_server->answer(
            "GET", "pos/getitems/4",
            {200,
             R"({"items":)" + items({product(41, "Masala Tea"), product(42, "Green Tea")}) + "}"});
        m_state->fetchProductsByCategory(4);
        QTRY_VERIFY(!m_state->isLoading());
        QCOMPARE(names(*m_state), (QStringList{u"Masala Tea"_s, u"Green Tea"_s}));
    }

private Q_SLOTS:
    // Sends the writable standard paths to test locations before any service is built, so a run
    // stays out of the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Runs before each test function and before each data row.
    void init()
    {
        m_server = std::make_unique<FixtureServer>();
        m_server->answer("GET", "pos", {200, catalogue});
        m_services = makeServices(m_server->baseUrl());
        m_state = std::make_unique<PosPanelLeftPageLgState>();
        // Set by name, as QML would. A name the class does not declare would only create a dynamic
        // property, leaving the panel without that service.
        m_state->setProperty("categories", QVariant::fromValue(&m_services->categories()));
        m_state->setProperty("network", QVariant::fromValue(&m_services->network()));
        m_state->setProperty("toasts", QVariant::fromValue(&m_services->toasts()));
        // Attached before any fetch, so a toast from the first request is counted too.
        m_toasts = std::make_unique<QSignalSpy>(&m_services->toasts(), &Toasts::toastRequested);
    }

    // The panel was given pointers to the services, so it goes first; the server outlives the
    // services that send it requests.
    void cleanup()
    {
        m_state.reset();
        m_services.reset();
        m_server.reset();
    }

    // In a fresh run the first panel shows the default items; the categories arrive meanwhile
    // and highlight the first one without reloading the grid.
    void firstPanelShowsDefaultItemsWhileCategoriesLoad()
    {
        m_state->fetchDefaults();
        // Checked without waiting: the flag has to rise inside the call itself, or the wait below
        // would pass before anything was loaded.
        QVERIFY(m_state->isLoading());
        QTRY_VERIFY(!m_state->isLoading());
        QCOMPARE(names(*m_state), QStringList{u"Default"_s});
        QCOMPARE(m_state->baseProducts().size(), 1);
        QTRY_COMPARE(m_services->categories().activeCategoryId(), 4);
        QCOMPARE(requestsTo("pos/getitems/4"), 0);
        QVERIFY(m_toasts->isEmpty());
    }

    // A panel made after the categories were loaded shows the active category's products.
    void laterPanelShowsTheActiveCategory()
    {
        // Setting the active category stands for an earlier load: fetchDefaults() then has to ask
        // for category 2 instead of showing the default items.
        m_services->categories().setActiveCategory(2);
        m_server->answer("GET", "pos/getitems/2",
                         {200, R"({"items":)" + items({product(21, "Espresso")}) + "}"});
        m_state->fetchDefaults();
        QTRY_VERIFY(!m_state->isLoading());
        QCOMPARE(names(*m_state), QStringList{u"Espresso"_s});
    }

    // One or two characters send nothing and leave the category's products in place; the third
    // starts a request.
    void searchStartsAtThreeCharacters()
    {
        openOnTea();
        m_server->answer("GET", "pos/search/gre",
                         {200, R"({"items":)" + items({product(42, "Green Tea")}) + "}"});
        for (const QString &text : {u"g"_s, u"gr"_s}) {
            m_state->fetchSearchedProducts(text);
            QVERIFY(!m_state->isLoading());
            QCOMPARE(names(*m_state).size(), 2);
        }
        m_state->fetchSearchedProducts(u"gre"_s);
        QVERIFY(m_state->isLoading());
        QTRY_VERIFY(!m_state->isLoading());
        QCOMPARE(names(*m_state), QStringList{u"Green Tea"_s});
        QCOMPARE(m_state->searchedProducts().size(), 1);

        // Shortening the text to two characters brings the category's products back at once, hence
        // a plain comparison without waiting.
        m_state->fetchSearchedProducts(u"gr"_s);
        QCOMPARE(names(*m_state), (QStringList{u"Masala Tea"_s, u"Green Tea"_s}));
        // Gives a request sent by mistake time to reach the server before the counts of zero are
        // trusted.
        QTest::qWait(50);
        QCOMPARE(requestsTo("pos/search/gre"), 1);
        QCOMPARE(requestsTo("pos/search/gr"), 0);
        QCOMPARE(requestsTo("pos/search/g"), 0);
    }

    // Unescaped, the slash would start another segment and the question mark a query; they have to
    // arrive as %2F and %3F.
    void searchTextIsOneSafePathSegment()
    {
        openOnTea();
        m_server->answerOthers({200, R"({"items":[]})"});
        m_state->fetchSearchedProducts(u"a/b?c"_s);
        QTRY_VERIFY(!m_state->isLoading());
        QCOMPARE(requestsTo("pos/search/a%2Fb%3Fc"), 1);
    }

    // Overlapping answers: whichever arrives last, the grid shows what matches the field.
    void staleSearchAnswerIsDropped()
    {
        openOnTea();
        FixtureServer::Answer slow{200, R"({"items":)" + items({product(41, "Masala Tea")}) + "}"};
        slow.delayMs = 400;
        m_server->answer("GET", "pos/search/mas", slow);
        m_server->answer("GET", "pos/search/gree",
                         {200, R"({"items":)" + items({product(42, "Green Tea")}) + "}"});
        m_state->fetchSearchedProducts(u"mas"_s);
        m_state->fetchSearchedProducts(u"gree"_s);
        QTRY_COMPARE(names(*m_state), QStringList{u"Green Tea"_s});
        // The answer for "mas" is still on its way here, so the loading flag has to follow the
        // newest search only.
        QVERIFY(!m_state->isLoading());
        QTest::qWait(600); // the slow answer is in by now
        QCOMPARE(names(*m_state), QStringList{u"Green Tea"_s});
        QVERIFY(!m_state->isLoading());
    }

    void staleCategoryAnswerIsDropped()
    {
        openOnTea();
        FixtureServer::Answer slow{200, R"({"items":)" + items({product(43, "Late Tea")}) + "}"};
        slow.delayMs = 400;
        // Takes the place of the answer openOnTea() registered, so "Late Tea" in the grid could
        // only come from the delayed request.
        m_server->answer("GET", "pos/getitems/4", slow);
        m_server->answer("GET", "pos/getitems/2",
                         {200, R"({"items":)" + items({product(21, "Espresso")}) + "}"});
        m_state->fetchProductsByCategory(4);
        m_state->fetchProductsByCategory(2);
        // The active category changes with the call, before its products arrive.
        QCOMPARE(m_services->categories().activeCategoryId(), 2);
        QTRY_COMPARE(names(*m_state), QStringList{u"Espresso"_s});
        // Longer than the 400 ms delay, so the answer for category 4 has come in before the grid
        // is compared again.
        QTest::qWait(600);
        QCOMPARE(names(*m_state), QStringList{u"Espresso"_s});
        QCOMPARE(m_state->baseProducts().size(), 1);
        QVERIFY(!m_state->isLoading());
    }

    // Each row picks the kind of fetch and one way for it to fail. Several failures come with
    // status 200, where only the body or the dropped connection gives them away.
    void failedFetchKeepsTheGridAndSaysSo_data()
    {
        QTest::addColumn<bool>("search");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("hangUp");
        QTest::newRow("category: server error") << false << 500 << u"{}"_s << false;
        QTest::newRow("category: connection dropped") << false << 200 << u""_s << true;
        // The JSON and its items list are well formed; the record's unusable id alone has to count
        // as a failed load, not as an empty category.
        QTest::newRow("category: product without an id")
            << false << 200 << uR"({"items":[{"name":"x","config_product_id":"a"}]})"_s << false;
        QTest::newRow("search: server error") << true << 500 << uR"({"message":"down"})"_s << false;
        // Unlike {"items":[]}, which means nothing was found, an answer without the list is a
        // failure.
        QTest::newRow("search: no items list") << true << 200 << uR"({"found":[]})"_s << false;
        QTest::newRow("search: not JSON") << true << 200 << u"<html>"_s << false;
        QTest::newRow("search: connection dropped") << true << 200 << u""_s << true;
    }

    void failedFetchKeepsTheGridAndSaysSo()
    {
        QFETCH(bool, search);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, hangUp);
        openOnTea();
        FixtureServer::Answer answer{status, body.toStdString()};
        answer.hangUp = hangUp;
        m_server->answer("GET", search ? "pos/search/tea" : "pos/getitems/2", answer);
        if (search)
            m_state->fetchSearchedProducts(u"tea"_s);
        else
            m_state->fetchProductsByCategory(2);
        QVERIFY(m_state->isLoading());
        QTRY_VERIFY(!m_state->isLoading());
        QCOMPARE(names(*m_state), (QStringList{u"Masala Tea"_s, u"Green Tea"_s}));
        // Exactly one toast: the comparison also fails if the same failure is reported twice.
        QCOMPARE(toastTexts(), QStringList{u"Items could not be loaded"_s});
        QCOMPARE(m_state->emptyText(), QString()); // the grid is shown
    }

    void emptyGridSaysWhy()
    {
        // Nothing could be loaded at all.
        m_server->answer("GET", "pos", {500, "{}"});
        m_state->fetchDefaults();
        QTRY_VERIFY(!m_state->isLoading());
        QCOMPARE(m_state->emptyText(), u"Items could not be loaded"_s);
        QVERIFY(m_state->categoriesFailed());

        // A category or a search that finds nothing.
        m_server->answer("GET", "pos/getitems/7", {200, R"({"items":[]})"});
        m_state->fetchProductsByCategory(7);
        // The grid is still empty here, but a new fetch has to clear the earlier failure text
        // until its own result is known.
        QCOMPARE(m_state->emptyText(), QString()); // loading
        QTRY_VERIFY(!m_state->isLoading());
        QCOMPARE(m_state->emptyText(), u"No items found"_s);
        // The body decides, not the status: "nothing found" may come as a 404.
        for (int status : {200, 404}) {
            // Drops toasts from earlier steps, so the check below covers this search only.
            m_toasts->clear();
            m_server->answer("GET", "pos/search/zzz", {status, R"({"items":[]})"});
            m_state->fetchSearchedProducts(u"zzz"_s);
            QTRY_VERIFY(!m_state->isLoading());
            QCOMPARE(m_state->emptyText(), u"No items found"_s);
            QCOMPARE(toastTexts(), QStringList());
        }
    }

    void refreshKeepsTheActiveCategory()
    {
        m_services->categories().setActiveCategory(2);
        m_server->answer("GET", "pos/getitems/2",
                         {200, R"({"items":)" + items({product(21, "Espresso")}) + "}"});
        m_state->refreshCategories();
        QVERIFY(m_state->categoriesLoading());
        // Waiting for the request first ensures that the idle state seen next is not simply the
        // one from before the product fetch began.
        QTRY_COMPARE(requestsTo("pos/getitems/2"), 1);
        QTRY_VERIFY(!m_state->isLoading());
        // The reloaded list starts with category 4, yet the choice of 2 has to survive.
        QCOMPARE(m_services->categories().activeCategoryId(), 2);
        QCOMPARE(m_services->categories().categoriesListModel()->count(), 2);
        QCOMPARE(names(*m_state), QStringList{u"Espresso"_s});
    }

    void answerAfterThePanelIsGoneIsDropped()
    {
        FixtureServer::Answer slow{200, R"({"items":[]})"};
        slow.delayMs = 200;
        m_server->answer("GET", "pos/getitems/4", slow);
        m_server->answer("GET", "pos/search/tea", slow);
        m_state->fetchProductsByCategory(4);
        m_state->fetchSearchedProducts(u"tea"_s);
        // Both requests are still in flight, since their answers take 200 ms. The services and the
        // server stay alive, so the answers arrive during the wait with no panel left to receive
        // them.
        m_state.reset();
        QTest::qWait(400);
        QVERIFY(m_toasts->isEmpty());
    }

    void storageKeepsValuesPerKey()
    {
        PageStorageBucket bucket;
        // A key never written gives the caller's fallback; once a value is stored, as 240.5 below,
        // the fallback of 0 no longer counts.
        QCOMPARE(bucket.readState(u"positemlist"_s, 0).toInt(), 0);
        bucket.writeState(u"positemlist"_s, 240.5);
        bucket.writeState(u"poscategorylist"_s, 90);
        QCOMPARE(bucket.readState(u"positemlist"_s, 0).toDouble(), 240.5);
        QCOMPARE(bucket.readState(u"poscategorylist"_s).toInt(), 90);
    }
};

// The test class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestPosPanelLeft)
#include "tst_pos_panel_left.moc"
