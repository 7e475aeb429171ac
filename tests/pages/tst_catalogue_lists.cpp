/*
 * Runs the state objects behind the categories and products list pages against a local HTTP
 * fixture server, and checks paging, edits, deletes and search. A test registers its answers
 * first, builds services on the server's address, then opens a state, which sets off the first
 * page read with no further call. From there it drives the state as the page would and compares
 * the list model, the emitted messages and the requests the server counted. Reads finish in the
 * event loop, so results are polled, and a fixed wait is used where the point is that nothing more
 * happens. Pages hold 20 records.
 */
#include "catalogue_fixture.h"
#include "models/category_model.h"
#include "models/product_model.h"
#include "pages/categories/categories.h"
#include "pages/products/products.h"
#include "providers/categories_provider.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace CatalogueFixture;

namespace {

// Passed to page() as the builder of each record, so a record's name can be worked out from its
// id: 4 gives "Category 4".
Json namedCategory(int id)
{
    return category(id, "Category " + std::to_string(id));
}

Json namedProduct(int id)
{
    return product(id, "Product " + std::to_string(id));
}

// The variant an editor hands back to the page. The result of fromJson is dereferenced without a
// check, so the JSON built here must be something the model accepts.
QVariant categoryRecord(int id, const std::string &name, int products = 0)
{
    return QVariant::fromValue(*CategoriesModel::fromJson(category(id, name, products)));
}

QVariant productRecord(int configId, const std::string &name)
{
    return QVariant::fromValue(*ProductsModel::fromJson(product(configId, name)));
}

/// A list page's state as its view makes it: services set, then the component completes.
template <typename State> std::unique_ptr<State> open(AppServices &services)
{
    // One template serves both pages because setProperty() on a name the class does not declare
    // just adds a dynamic property instead of failing.
    auto state = std::make_unique<State>();
    // Set as the view sets it; only the categories page has the property.
    state->setProperty("categories", QVariant::fromValue(&services.categories()));
    state->setNetwork(&services.network());
    // No QML engine creates the object here, so the completion call is made by hand. It comes
    // after the services are set, as it would in a view, and callers then wait for the first page
    // without fetching it themselves.
    state->componentComplete();
    return state;
}

QStringList categoryNames(const RecordListModel *model)
{
    QStringList names;
    for (const auto &c : model->records<CategoriesModel>())
        names << c.categoryName();
    return names;
}

} // namespace

// Each test slot builds its own server, services and state, so no requests or rows carry over
// between slots or data rows.
class TestCatalogueLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Redirects QStandardPaths to test locations, so that a run does not touch the user's own
    // settings or data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Pages 2 and 3 are each asked for once, only when asked at the end, one at a time.
    void pagesLoadOnceEachAndOneAtATime_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pages");
        QTest::newRow("45: three pages") << 45 << 3;
        QTest::newRow("exactly 20: one page") << 20 << 1;
        QTest::newRow("21: two pages") << 21 << 2;
        // An empty list still costs one request, since the total is learned from the first page's
        // answer.
        QTest::newRow("none") << 0 << 1;
    }
    void pagesLoadOnceEachAndOneAtATime()
    {
        QFETCH(int, total);
        QFETCH(int, pages);
        FixtureServer server;
        for (int p = 1; p <= 3; ++p) {
            // All three pages get an answer whatever the total is, so a page asked for by mistake
            // shows up in the counts below. Ids start at 101.
            auto answer = page(p, total, namedProduct, 101);
            // The delay keeps pages 2 and 3 in flight long enough for the second
            // loadMoreProducts() call to arrive while the first is still being served.
            answer.delayMs = p > 1 ? 150 : 0;
            server.answer("GET", "products?page=" + std::to_string(p), answer);
        }
        // Locals are destroyed in reverse order: the state goes before the services it points to,
        // and those before the server.
        auto services = makeServices(server.baseUrl());
        auto state = open<ProductsScreenState>(*services);
        PagedListModel *list = state->loadedProducts();
        QTRY_VERIFY(list->ready());
        QCOMPARE(list->totalCount(), total);

        // Runs one round past page 3, so even the 45-record row asks again when everything is
        // loaded. In such a round no read starts, loading() is already false and the wait ends at
        // once.
        for (int p = 2; p <= 4; ++p) {
            // Scrolled to the end again and again while the page is on its way.
            state->loadMoreProducts();
            state->loadMoreProducts();
            QTRY_VERIFY(!list->loading());
        }
        for (int p = 1; p <= 3; ++p)
            QCOMPARE(countOf(server, "GET", "products?page=" + std::to_string(p)),
                     p <= pages ? 1 : 0);
        // The total is reached without duplicates. With 21 records, page 1 brings ids 101 to 120
        // and page 2 brings 121, which is 100 + 21.
        QCOMPARE(list->count(), total);
        if (total > 0)
            QCOMPARE(list->records<ProductsModel>().last().configProductId(), 100 + total);
    }

    void firstPageFailureIsReportedAndRetried()
    {
        FixtureServer server;
        // The status is 200 and the body is valid JSON, yet the read must count as failed: without
        // a total the list cannot tell whether more pages follow.
        server.answer("GET", "categories?page=1", {200, "[]"}); // no total header
        auto services = makeServices(server.baseUrl());
        auto state = open<CategoriesScreenState>(*services);
        PagedListModel *list = state->loadedCategories();
        QTRY_VERIFY(!list->error().isEmpty());
        QVERIFY(!list->ready());
        QVERIFY(!list->loading());

        // Registering the same method and target again replaces the earlier answer, so the retry
        // gets two records. Success must also clear the old error text.
        server.answer("GET", "categories?page=1", page(1, 2, namedCategory));
        state->fetchCategories();
        QTRY_VERIFY(list->ready());
        QCOMPARE(list->count(), 2);
        QVERIFY(list->error().isEmpty());
    }

    // An edited record replaces its row in place; a new one goes on top and is counted. Every
    // change refreshes the shared category list.
    void editorResultsReplaceOrInsert()
    {
        FixtureServer server;
        server.answer("GET", "categories?page=1", page(1, 3, namedCategory));
        // GET pos is the read behind the shared category list. Opening the page does not send it,
        // so the count at the end comes from the callbacks alone.
        server.answer("GET", "pos", {200, R"({"categories":[],"defaultItems":[]})"});
        auto services = makeServices(server.baseUrl());
        auto state = open<CategoriesScreenState>(*services);
        PagedListModel *list = state->loadedCategories();
        QTRY_VERIFY(list->ready());

        // Matched by id: 2 is already loaded, so its row keeps its place and the total stays at 3.
        // Id 9 below is unknown, so it goes to the top and the total becomes 4.
        state->categoryCallback(categoryRecord(2, "Renamed"));
        QCOMPARE(categoryNames(list),
                 (QStringList{u"Category 1"_s, u"Renamed"_s, u"Category 3"_s}));
        QCOMPARE(list->totalCount(), 3);
        state->categoryCallback(categoryRecord(9, "New"));
        QCOMPARE(categoryNames(list).first(), u"New"_s);
        QCOMPARE(list->totalCount(), 4);
        // Neither a plain string nor a record of the other kind may change the list or cause a
        // refresh. That is why four callbacks lead to two GET pos requests.
        state->categoryCallback(QVariant(u"not a record"_s));
        state->categoryCallback(productRecord(101, "wrong kind"));
        QCOMPARE(list->count(), 4);
        QTRY_COMPARE(countOf(server, "GET", "pos"), 2);
    }

    void productResultsReplaceByConfigId()
    {
        FixtureServer server;
        server.answer("GET", "products?page=1", page(1, 2, namedProduct, 101));
        auto services = makeServices(server.baseUrl());
        auto state = open<ProductsScreenState>(*services);
        PagedListModel *list = state->loadedProducts();
        QTRY_VERIFY(list->ready());
        // The page holds 101 and 102. Record 102 is replaced where it stands and 150 is put on
        // top, giving the order 150, 101, 102 and a total of 3.
        state->productCallback(productRecord(102, "Tea"));
        state->productCallback(productRecord(150, "Coffee"));
        const auto records = list->records<ProductsModel>();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0].productName(), u"Coffee"_s);
        QCOMPARE(records[2].productName(), u"Tea"_s);
        QCOMPARE(list->totalCount(), 3);
    }

    // Any 2xx deletes; anything else puts the row back where it stood and says so.
    void deleteByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QString>("message");
        // The word "Category" is doubled because the message puts it before the record's name, and
        // that name is itself "Category 2".
        QTest::newRow("200") << 200 << QByteArray("{}") << false
                             << u"Category Category 2 Deleted"_s;
        QTest::newRow("204") << 204 << QByteArray() << false << u"Category Category 2 Deleted"_s;
        QTest::newRow("409 with a reason")
            << 409
            << QByteArray(
                   R"({"status":409,"error":"in_use","message":"the category still holds products"})")
            << false << u"Category 2 was not deleted: the category still holds products"_s;
        QTest::newRow("500 without one")
            << 500 << QByteArray("oops") << false << u"Category 2 was not deleted"_s;
        // The server drops the connection, so no status arrives. The 0 is there to make the test's
        // own 2xx check come out false.
        QTest::newRow("no answer") << 0 << QByteArray() << true << u"Category 2 was not deleted"_s;
    }
    void deleteByStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hangUp);
        QFETCH(QString, message);
        FixtureServer server;
        server.answer("GET", "categories?page=1", page(1, 3, namedCategory));
        FixtureServer::Answer answer{status, body.toStdString()};
        answer.hangUp = hangUp;
        server.answer("DELETE", "categories/2", answer);
        server.answer("GET", "pos", {200, R"({"categories":[],"defaultItems":[]})"});
        auto services = makeServices(server.baseUrl());
        auto state = open<CategoriesScreenState>(*services);
        PagedListModel *list = state->loadedCategories();
        QTRY_VERIFY(list->ready());
        QSignalSpy messages(state.get(), &CatalogueListState::message);

        // Index 1 is the middle of three rows. If a failed delete put the record back at either
        // end, the name comparison below would catch it.
        state->categoryDelete(list->get(1));
        QCOMPARE(list->count(), 2); // gone at once
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), message);
        // Integer division keeps the first digit of the status: 204 gives 2, 409 gives 4 and 0
        // gives 0.
        const bool deleted = status / 100 == 2;
        QCOMPARE(categoryNames(list),
                 deleted ? (QStringList{u"Category 1"_s, u"Category 3"_s})
                         : (QStringList{u"Category 1"_s, u"Category 2"_s, u"Category 3"_s}));
        QCOMPARE(list->totalCount(), deleted ? 2 : 3);
        if (deleted) {
            QTRY_COMPARE(countOf(server, "GET", "pos"), 1);
        } else {
            // A polled comparison with 0 would pass at once, so a refresh sent by mistake is given
            // time to arrive before counting.
            QTest::qWait(100);
            QCOMPARE(countOf(server, "GET", "pos"), 0);
        }
    }

    void productDeleteSaysWhichProduct()
    {
        FixtureServer server;
        server.answer("GET", "products?page=1", page(1, 21, namedProduct, 101));
        // The request addresses the product by its config id, 101, which is also the key that
        // productCallback() matches on.
        server.answer("DELETE", "products/101", {204, ""});
        auto services = makeServices(server.baseUrl());
        auto state = open<ProductsScreenState>(*services);
        PagedListModel *list = state->loadedProducts();
        QTRY_VERIFY(list->ready());
        QSignalSpy messages(state.get(), &CatalogueListState::message);
        state->productDelete(list->get(0));
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), u"Product Product 101 Deleted"_s);
        QCOMPARE(list->totalCount(), 20);
    }

    // Each delete moves the back end's later records up a place: the next page asked for is the
    // one that now holds the first record not shown, so none is skipped, and none shows twice.
    void deletesSkipNoRecord_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pagesLoaded");
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<QList<int>>("pagesAfter");
        QList<int> first21;
        for (int id = 1; id <= 21; ++id)
            first21 << id;
        // After the delete 19 rows are shown of 20 left. The first record not shown is number 20,
        // which now sits on page 1, so that page is read again and adds one row.
        QTest::newRow("20 of 21 shown, one deleted: page 1 again")
            << 21 << 1 << QList<int>{5} << QList<int>{1};
        QTest::newRow("20 of 20 shown, one deleted: nothing left")
            << 20 << 1 << QList<int>{5} << QList<int>{};
        // 40 shown less 3 leaves 37 of 42. Record 38 is on page 2, which fills the list up to 40,
        // and page 3 brings the last two.
        QTest::newRow("45, three deleted: page 2 again, then 3")
            << 45 << 2 << QList<int>{1, 2, 30} << QList<int>{2, 3};
        // 40 shown less 21 leaves 19 of 44, so reading goes back to page 1, then on through pages
        // 2 and 3 to reach 20, 40 and 44 rows.
        QTest::newRow("65, 21 deleted: page 1 again, then 2 and 3")
            << 65 << 2 << first21 << QList<int>{1, 2, 3};
    }
    void deletesSkipNoRecord()
    {
        QFETCH(int, total);
        QFETCH(int, pagesLoaded);
        QFETCH(QList<int>, deleted);
        QFETCH(QList<int>, pagesAfter);
        FixtureServer server;
        // Mirrors what the back end still holds, in order. The pages are cut from it and the final
        // list is compared with it.
        QList<int> remaining;
        for (int id = 1; id <= total; ++id)
            remaining << id;
        // The back end's pages of whatever it still holds.
        const auto serve = [&] {
            for (int p = 1; p <= 4; ++p) {
                Json list = Json::array();
                // The upper bound is capped at what is left, so a page past the end is an empty
                // array. With 21 records page 2 holds one and page 3 none.
                for (int i = (p - 1) * 20; i < std::min(int(remaining.size()), p * 20); ++i)
                    list.push_back(namedCategory(remaining[i]));
                server.answer("GET", "categories?page=" + std::to_string(p),
                              {200,
                               list.dump(),
                               "application/json",
                               {{"x-pagination-total-count", std::to_string(remaining.size())}}});
            }
        };
        serve();
        // Covers requests without an answer of their own, here the DELETE calls and the refresh of
        // the shared list.
        server.answerOthers({200, "{}"});
        auto services = makeServices(server.baseUrl());
        auto state = open<CategoriesScreenState>(*services);
        PagedListModel *list = state->loadedCategories();
        QTRY_VERIFY(list->ready());
        for (int p = 2; p <= pagesLoaded; ++p) {
            state->loadMoreCategories();
            QTRY_VERIFY(!list->loading());
        }
        for (int id : deleted) {
            remaining.removeOne(id);
            // The row is looked up by id each time, because every earlier delete shifts the rows
            // below it. Waiting for the total keeps the deletes one after another.
            state->categoryDelete(list->get(list->indexOfKey(id)));
            QTRY_COMPARE(list->totalCount(), int(remaining.size()));
        }
        // The pages are cut again now that the deletes are done, and the request log is emptied so
        // that just the reads from here on are compared.
        serve();
        server.clearRequests();
        // Five rounds are more than the three reads that the longest row needs. The surplus ones
        // must send nothing.
        for (int i = 0; i < 5; ++i) {
            state->loadMoreCategories();
            QTRY_VERIFY(!list->loading());
        }
        QList<int> asked;
        for (const auto &request : server.requests()) {
            if (request.method == "GET" &&
                request.target.find("categories?page=") != std::string::npos)
                asked << std::stoi(request.target.substr(request.target.find('=') + 1));
        }
        QCOMPARE(asked, pagesAfter);
        QList<int> shown;
        for (const auto &c : list->records<CategoriesModel>())
            shown << c.categoryId();
        // Compares order as well as content, so a skipped, repeated or misplaced record fails
        // here.
        QCOMPARE(shown, remaining);
    }

    void deleteDialogTitleNamesProducts()
    {
        QCOMPARE(CategoriesScreenState::deleteDialogTitle(categoryRecord(1, "A", 0)),
                 u"Warning !"_s);
        QCOMPARE(CategoriesScreenState::deleteDialogTitle(categoryRecord(1, "A", 3)),
                 u"Warning ! 3 products associated"_s);
    }

    // A search loads every remaining page, filters by name, and clearing it shows the paged
    // list as it was.
    void categorySearchLoadsTheRestAndFilters()
    {
        FixtureServer server;
        for (int p = 1; p <= 3; ++p)
            server.answer("GET", "categories?page=" + std::to_string(p),
                          page(p, 45, namedCategory));
        auto services = makeServices(server.baseUrl());
        auto state = open<CategoriesScreenState>(*services);
        PagedListModel *list = state->loadedCategories();
        QTRY_VERIFY(list->ready());

        // The match ignores case and looks inside the name: "category 4" finds 4 and 40 to 45,
        // seven in all. Most of them are on page 3, so the result is complete once the search has
        // loaded the rest itself.
        state->setSearchText(u"category 4"_s);
        QVERIFY(state->searching());
        QTRY_COMPARE(list->count(), 45);
        QTRY_VERIFY(!state->searchLoading());
        QCOMPARE(categoryNames(state->searchResults()),
                 (QStringList{u"Category 4"_s, u"Category 40"_s, u"Category 41"_s, u"Category 42"_s,
                              u"Category 43"_s, u"Category 44"_s, u"Category 45"_s}));
        QCOMPARE(countOf(server, "GET", "categories?page=3"), 1);

        // Clearing the text empties the results but keeps the pages the search loaded, so the list
        // stays at 45.
        state->setSearchText(u""_s);
        QVERIFY(!state->searching());
        QCOMPARE(state->searchResults()->count(), 0);
        QCOMPARE(list->count(), 45);
    }

    void categorySearchStopsAtAFailedPage()
    {
        FixtureServer server;
        server.answer("GET", "categories?page=1", page(1, 45, namedCategory));
        server.answer("GET", "categories?page=2", {500, "down"});
        auto services = makeServices(server.baseUrl());
        auto state = open<CategoriesScreenState>(*services);
        QTRY_VERIFY(state->loadedCategories()->ready());
        state->setSearchText(u"1"_s);
        QTRY_VERIFY(state->searchFailed());
        QVERIFY(!state->searchLoading());
        // Leaves time for an unwanted automatic retry. The failed page must have been asked for
        // just once until retrySearch() is called.
        QTest::qWait(100);
        QCOMPARE(countOf(server, "GET", "categories?page=2"), 1);

        server.answer("GET", "categories?page=2", page(2, 45, namedCategory));
        server.answer("GET", "categories?page=3", page(3, 45, namedCategory));
        // Picks up at the failed page and carries on through page 3, which brings the list to 45
        // and clears the failure.
        state->retrySearch();
        QTRY_COMPARE(state->loadedCategories()->count(), 45);
        QVERIFY(!state->searchFailed());
    }

    void productSearchUsesTheBackEndFromThreeCharacters()
    {
        FixtureServer server;
        server.answer("GET", "products?page=1", page(1, 30, namedProduct, 101));
        Json items = Json::array({namedProduct(107)});
        FixtureServer::Answer slow{200, Json{{"items", Json::array({namedProduct(199)})}}.dump()};
        slow.delayMs = 300;
        // Has an answer although it must not be requested: two characters are below the search
        // threshold, and the count further down proves nothing was sent.
        server.answer("GET", "pos/search/te", {200, "{}"});
        server.answer("GET", "pos/search/tea", slow);
        server.answer("GET", "pos/search/teas", {200, Json{{"items", items}}.dump()});
        server.answer("GET", "pos/search/tear", {500, R"({"message":"down"})"});
        auto services = makeServices(server.baseUrl());
        auto state = open<ProductsScreenState>(*services);
        QTRY_VERIFY(state->loadedProducts()->ready());

        state->setSearchText(u"te"_s);
        QVERIFY(!state->searching());
        state->setSearchText(u"tea"_s);
        QVERIFY(state->searching());
        QVERIFY(state->searchLoading());
        state->setSearchText(u"teas"_s);
        // The slower answer to "tea" comes last and must not win.
        QTRY_VERIFY(!state->searchLoading());
        // Longer than the 300 ms delay on "tea", so its answer, carrying product 199, would have
        // shown up by now if it were still accepted.
        QTest::qWait(400);
        QCOMPARE(state->searchResults()->count(), 1);
        QCOMPARE(state->searchResults()->records<ProductsModel>()[0].configProductId(), 107);
        QCOMPARE(countOf(server, "GET", "pos/search/te"), 0);

        // An edit made from the results shows in both lists.
        state->productCallback(productRecord(107, "Renamed"));
        QCOMPARE(state->searchResults()->records<ProductsModel>()[0].productName(), u"Renamed"_s);

        state->setSearchText(u"tear"_s);
        QTRY_VERIFY(state->searchFailed());
        // "Nothing found" answered as a 404 is an empty result, not a failure.
        server.answer("GET", "pos/search/none", {404, R"({"items":[]})"});
        state->setSearchText(u"none"_s);
        QTRY_VERIFY(!state->searchLoading());
        QVERIFY(!state->searchFailed());
        QCOMPARE(state->searchResults()->count(), 0);
        state->setSearchText(u""_s);
        QVERIFY(!state->searching());
        QVERIFY(!state->searchFailed());
        // Still the first 20 of 30: product search leaves the paged list alone, unlike category
        // search. Product 107 was among ids 101 to 120, so the edit replaced a row and added none.
        QCOMPARE(state->loadedProducts()->count(), 20);
    }

    // A page that goes takes its reads with it: the answer, if one comes, changes nothing.
    void answersAfterThePageClosedAreDropped()
    {
        FixtureServer server;
        FixtureServer::Answer slow = page(1, 3, namedCategory);
        slow.delayMs = 200;
        server.answer("GET", "categories?page=1", slow);
        auto services = makeServices(server.baseUrl());
        auto state = open<CategoriesScreenState>(*services);
        // Destroyed while the read is pending, with services and server still alive. The wait then
        // runs past the 200 ms delay so that a late answer has its chance to reach the dead state.
        state.reset();
        QTest::qWait(400);
        // The read is aborted with its page; whether it had reached the server first is timing.
        QVERIFY(countOf(server, "GET", "categories?page=1") <= 1);
    }
};

// A QCoreApplication is enough, as no window is created. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCatalogueLists)
#include "tst_catalogue_lists.moc"
