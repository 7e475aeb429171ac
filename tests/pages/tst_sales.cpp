/*
 * Drives the sales history page's state against a local fixture server and checks paging, failure
 * and retry, search, status rules and loading a draft into the till. A test first queues answers
 * for exact request targets, then calls open(), which starts the first fetch and waits for it to
 * end. After that it scrolls, retries or searches, and compares the rows held by the state with
 * the page numbers in the server's request log. The server is shared by all the tests, while
 * services and page state are rebuilt for each one, so a test must queue what it needs before
 * opening the page.
 */
#include "fixture_server.h"
#include "pages/sales/sales.h"
#include "pages/sales/sales_widget_rules.h"
#include "route_table.h"
#include "test_services.h"
#include "wait.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Answers are registered under this target, so it has to match the page's own request. The page
// number stands last because pagesAsked() converts everything after "page=" to a number.
std::string pageTarget(int page)
{
    return "orders?expand=saleToOrderServices,cust,saleToOrderServices.product&page=" +
           std::to_string(page);
}

Json order(const std::string &saleNo, const std::string &status = "draft",
           const std::string &name = "Ravi", const std::string &contact = "9876543210")
{
    Json json = Json::parse(R"({"sale_no":"","cust":{"contact":"","name":""},"status":"",
        "total_amount":"180.00","sub_total":"200.00","tds_amount":"3.5","discount_percent":"10",
        "discount_total":"20.00","pay_by":"card","saleToOrderServices":[{"service_id":12,
        "services_quantity":2,"amount":"90.00","services_price":"45.00",
        "product":{"name":"Tea"}}]})");
    json["sale_no"] = saleNo;
    json["status"] = status;
    json["cust"]["contact"] = contact;
    json["cust"]["name"] = name;
    return json;
}

/// Page `page` of a history of `total` orders S1..S<total>, 20 to a page.
FixtureServer::Answer page(int page, int total)
{
    Json list = Json::array();
    // With 45 orders page 3 runs from S41 to S45, since min() cuts the range at the total. With a
    // total of 0 the loop does not run and the answer is an empty array.
    for (int n = (page - 1) * 20 + 1; n <= std::min(total, page * 20); ++n)
        list.push_back(order("S" + std::to_string(n)));
    return {200,
            list.dump(),
            "application/json",
            {{"x-pagination-total-count", std::to_string(total)}}};
}

void serveHistory(FixtureServer &server, int total)
{
    // Adding 19 before dividing rounds up: 45 orders give 64 / 20 = 3 pages, and 20 give 1. The
    // max() keeps page 1 answered for an empty history too.
    for (int p = 1; p <= std::max(1, (total + 19) / 20); ++p)
        server.answer("GET", pageTarget(p), page(p, total));
}

/// The page numbers asked for, in order.
QList<int> pagesAsked(const FixtureServer &server)
{
    QList<int> pages;
    // section() returns the text after "page=", so a target ending in "page=3" yields 3. Anything
    // following the number would make toInt() return 0.
    for (const auto &request : server.requests())
        pages << QString::fromStdString(request.target).section(u"page="_s, 1).toInt();
    return pages;
}

// Waits up to 10 seconds with the event loop running, so replies can arrive, and returns false if
// the load is still going. With no load under way it returns at once, which suits scrolls that ask
// for nothing.
bool settle(SalesScreenState &state)
{
    return QTest::qWaitFor([&] { return !state.sales()->loading(); }, 10000);
}

/// Scrolls the view to its very end: `short` pixels before it.
void scrollToEnd(SalesScreenState &state, qreal shortBy = 0)
{
    // The extent is 1000, so a shortBy of 1 scrolls to 999 and must not count as the end. A failed
    // QVERIFY below leaves only this helper; the calling test runs on, though marked as failed.
    state.loadMoreSales(1000 - shortBy, 1000);
    QVERIFY(settle(state));
}

// Reads shown(), the rows left after the search filter, and not sales(), which holds the loaded
// orders whatever the search text is. The role Qt::UserRole + 2 delivers the sale number.
QStringList shownSaleNos(const SalesScreenState &state)
{
    QStringList list;
    for (int row = 0; row < state.shown()->rowCount(); ++row)
        list << state.shown()->index(row, 0).data(Qt::UserRole + 2).toString();
    return list;
}

} // namespace

class TestSales : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    // Declared before m_state so that it is destroyed after it: the page state is given the
    // addresses of the network and the till held here.
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<SalesScreenState> m_state;

    // The answer for page 1 must be queued before this call, because fetchCategories() sends the
    // first request. The network has to be set before that. A failed load also counts as settled,
    // so tests of failures can use it as well.
    SalesScreenState &open()
    {
        m_state = std::make_unique<SalesScreenState>();
        m_state->setNetwork(&m_services->network());
        m_state->setProperty("pos", QVariant::fromValue(&m_services->pos()));
        m_state->fetchCategories();
        // By default QVERIFY leaves with a plain "return;", which does not compile in a function
        // that returns a reference. The lambda returning void gives it a place to do so.
        [&] { QVERIFY(settle(*m_state)); }();
        return *m_state;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row. Emptying the log
    // lets a test compare pagesAsked() with the whole list, starting from its own first request.
    void init()
    {
        m_services = makeServices(m_server.baseUrl());
        m_server.clearRequests();
    }
    void cleanup()
    {
        // The page goes first, while the services it points to still exist.
        m_state.reset();
        m_services.reset();
    }

    // "asked" lists the pages requested over the whole test, first load included, and "rows" the
    // orders held at the end. A history of exactly 20 is complete after page 1, so the scrolls
    // must add no request.
    void paging_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<qreal>("shortBy");
        QTest::addColumn<QList<int>>("asked");
        QTest::addColumn<int>("rows");
        QTest::newRow("45: pages 2 and 3, then none") << 45 << 0.0 << QList<int>{1, 2, 3} << 45;
        QTest::newRow("exactly 20: none") << 20 << 0.0 << QList<int>{1} << 20;
        QTest::newRow("one pixel short: none") << 45 << 1.0 << QList<int>{1} << 20;
        QTest::newRow("empty history") << 0 << 0.0 << QList<int>{1} << 0;
    }
    void paging()
    {
        QFETCH(int, total);
        QFETCH(qreal, shortBy);
        serveHistory(m_server, total);
        auto &state = open();
        QCOMPARE(state.sales()->totalCount(), total);
        // A history of 45 needs two scrolls to load pages 2 and 3. The other two show that nothing
        // is requested beyond the last page.
        for (int scroll = 0; scroll < 4; ++scroll)
            scrollToEnd(state, shortBy);
        QTEST(pagesAsked(m_server), "asked");
        QTEST(int(state.sales()->count()), "rows");
        QVERIFY(state.failureText().isEmpty());
        // Index 44 is the last row of page 3, so finding S45 there shows that the pages were
        // appended in order.
        if (state.sales()->count() == 45)
            QCOMPARE(state.sales()->orderAt(44)->saleNo(), u"S45"_s);
    }

    void onePageInFlight()
    {
        serveHistory(m_server, 60);
        auto slow = page(2, 60);
        // The delay keeps page 2 under way while both calls below are made. The second must be
        // ignored; otherwise the log would hold a third request.
        slow.delayMs = 300;
        m_server.answer("GET", pageTarget(2), slow);
        auto &state = open();
        state.loadMoreSales(500, 500);
        state.loadMoreSales(500, 500);
        QVERIFY(state.sales()->loading());
        QVERIFY(settle(state));
        QCOMPARE(pagesAsked(m_server), (QList<int>{1, 2}));
    }

    // Four of the five rows answer with status 200, so the failure must come from the body or the
    // total header. An empty array without a usable total is a failure, not an empty history.
    void firstPageFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("totalHeader");
        QTest::newRow("server error") << 500 << QByteArray("{}") << QByteArray("1");
        QTest::newRow("not an array") << 200 << QByteArray(R"({"a":1})") << QByteArray("1");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QByteArray("1");
        QTest::newRow("no total") << 200 << QByteArray("[]") << QByteArray();
        QTest::newRow("total not decimal") << 200 << QByteArray("[]") << QByteArray("4x");
    }
    void firstPageFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, totalHeader);
        FixtureServer::Answer answer{status, body.toStdString()};
        // A null QByteArray stands for "send no header"; an empty but non-null one would still
        // send it.
        if (!totalHeader.isNull())
            answer.headers = {{"x-pagination-total-count", totalHeader.toStdString()}};
        m_server.answer("GET", pageTarget(1), answer);
        auto &state = open();
        QVERIFY(!state.sales()->ready());
        QCOMPARE(state.sales()->totalCount(), 0);
        QCOMPARE(state.failureText(), u"Could not load the sales."_s);

        // "Retry" asks for the first page again and clears the line once it comes.
        serveHistory(m_server, 3);
        state.retry();
        QVERIFY(settle(state));
        QVERIFY(state.failureText().isEmpty());
        QCOMPARE(state.sales()->count(), 3);
        // Both requests are for page 1: the failed one and the retry.
        QCOMPARE(pagesAsked(m_server), (QList<int>{1, 1}));
    }

    void furtherPageFailsThenRetries()
    {
        serveHistory(m_server, 45);
        // Replaces the good answer that serveHistory() has just queued for page 2.
        m_server.answer("GET", pageTarget(2), {200, "not json"});
        auto &state = open();
        scrollToEnd(state);
        QCOMPARE(state.failureText(), u"Could not load the sales."_s);
        // The 20 orders of page 1 stay in place when page 2 fails.
        QCOMPARE(state.sales()->count(), 20);
        QVERIFY(!state.sales()->loading());

        m_server.answer("GET", pageTarget(2), page(2, 45));
        state.retry();
        QVERIFY(settle(state));
        QVERIFY(state.failureText().isEmpty());
        QCOMPARE(state.sales()->count(), 40);
        // The retry repeats page 2, the one that failed, without starting over at 1 or going on to
        // 3. That gives 20 + 20 = 40 orders.
        QCOMPARE(pagesAsked(m_server), (QList<int>{1, 2, 2}));
    }

    void unreadableOrderIsLeftOut()
    {
        // The middle entry has a number where the sale number should be text, and no other
        // members. It is counted as skipped and does not fail the page: 2 kept and 1 skipped out
        // of 3.
        Json list = Json::array({order("S1"), Json{{"sale_no", 5}}, order("S3")});
        m_server.answer(
            "GET", pageTarget(1),
            {200, list.dump(), "application/json", {{"x-pagination-total-count", "3"}}});
        auto &state = open();
        QCOMPARE(state.sales()->count(), 2);
        QCOMPARE(state.sales()->skippedCount(), 1);
        QVERIFY(state.failureText().isEmpty());
    }

    void answerAfterPageClosedIsDropped()
    {
        auto slow = page(1, 5);
        slow.delayMs = 300;
        m_server.answer("GET", pageTarget(1), slow);
        // Built by hand because open() would wait for the answer, and here the page must be
        // destroyed while its request is still pending.
        auto state = std::make_unique<SalesScreenState>();
        state->setNetwork(&m_services->network());
        state->fetchCategories();
        state.reset();
        // Waits longer than the 300 ms delay, so the answer comes due with the page already gone.
        // There is nothing to compare; the test passes if the process survives it.
        QTest::qWait(500);
    }

    void statusRules_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("load");
        QTest::newRow("cancelled") << u"cancelled"_s << u"#fff44336"_s << false << false;
        QTest::newRow("invoiced") << u"invoiced"_s << u"#ff1565c0"_s << true << false;
        QTest::newRow("draft") << u"draft"_s << u"#ff43a047"_s << false << true;
        // A status outside the three known ones shares the draft's badge colour but allows neither
        // printing nor loading.
        QTest::newRow("unknown") << u"held"_s << u"#ff43a047"_s << false << false;
    }
    void statusRules()
    {
        QFETCH(QString, status);
        QTEST(SalesWidgetRules::badgeColor(status).name(QColor::HexArgb), "badge");
        QTEST(SalesWidgetRules::canPrint(status), "print");
        QTEST(SalesWidgetRules::canLoad(status), "load");
    }

    void figures()
    {
        auto noPayType = order("S1");
        noPayType.erase("pay_by");
        QCOMPARE(SalesWidgetRules::payBy(OrderModel::fromJson(noPayType)->payType()), u"Pay By-"_s);
        QCOMPARE(SalesWidgetRules::payBy(u"upi"_s), u"Pay By-upi"_s);
        // Sends the percentage through the JSON as text, as the back end does, so both the parsing
        // and the display with one decimal are covered: "10" becomes 10.0.
        auto withPercent = [](const char *percent) {
            auto json = order("S1");
            json["discount_percent"] = percent;
            return SalesWidgetRules::percent(OrderModel::fromJson(json)->discountPercent());
        };
        QCOMPARE(withPercent("12.5"), u"12.5"_s);
        QCOMPARE(withPercent("0"), u"0.0"_s);
        QCOMPARE(withPercent("10"), u"10.0"_s);
        // The list shows the figures the back end stored, as they stand.
        auto stored = order("S1");
        // These totals do not follow from the subtotal of 200.00 and the 10 % in the same order,
        // so a model that recalculated them would fail here.
        stored["total_amount"] = "40.72";
        stored["discount_total"] = "4.53";
        const auto record = OrderModel::fromJson(stored);
        QCOMPARE(record->totalAmount().toString(), u"40.72"_s);
        QCOMPARE(record->discountTotal().toString(), u"4.53"_s);
    }

    void loadDraftIntoTill()
    {
        Json list = Json::array({order("S1", "invoiced"), order("S2", "draft")});
        m_server.answer(
            "GET", pageTarget(1),
            {200, list.dump(), "application/json", {{"x-pagination-total-count", "2"}}});
        auto &state = open();
        Navigator navigator;
        state.setProperty("navigator", QVariant::fromValue(&navigator));
        QSignalSpy pushed(&navigator, &Navigator::pushRequested);
        QSignalSpy messages(&state, &SalesScreenState::message);

        // Only a draft goes back to the till.
        QVERIFY(!state.load(state.sales()->orderAt(0).get()));
        QVERIFY(state.load(nullptr) == false);
        QVERIFY(m_services->pos().order()->saleNo().isEmpty());

        const auto draft = state.sales()->orderAt(1);
        // The result tells whether the till's page opened, not whether the order was taken over:
        // the draft is the open order in both branches below.
        const bool opened = state.load(draft.get());
        // The very object of the list becomes the open order.
        QCOMPARE(m_services->pos().openOrder(), draft);
        if (RouteTable::pageFor(u"/pos"_s)) {
            QVERIFY(opened);
            QCOMPARE(pushed.size(), 1);
            QCOMPARE(pushed.first().at(0).toUrl(), *RouteTable::pageFor(u"/pos"_s));
            QCOMPARE(navigator.currentName(), u"/pos"_s);
            QCOMPARE(messages.size(), 0);
        } else {
            // Until the till's page is in the route table, the cashier is told it did not open.
            QVERIFY(!opened);
            QCOMPARE(messages.size(), 1);
        }
    }

    void search()
    {
        Json first = Json::array();
        // On this page only S4 has another customer name and only S7 another contact, so each
        // search can match a single order.
        for (int n = 1; n <= 20; ++n)
            first.push_back(order("S" + std::to_string(n), "draft", n == 4 ? "Asha Rao" : "Ravi",
                                  n == 7 ? "9000011111" : "9876543210"));
        m_server.answer(
            "GET", pageTarget(1),
            {200, first.dump(), "application/json", {{"x-pagination-total-count", "45"}}});
        Json second = Json::array();
        for (int n = 21; n <= 40; ++n)
            second.push_back(order("S" + std::to_string(n)));
        m_server.answer(
            "GET", pageTarget(2),
            {200, second.dump(), "application/json", {{"x-pagination-total-count", "45"}}});
        // The header promises 45 orders, hence 3 pages, but this page brings just one. The state
        // ends with 20 + 20 + 1 = 41 orders and must still not ask for a page 4.
        Json third = Json::array({order("X-99", "draft", "Meera")});
        m_server.answer(
            "GET", pageTarget(3),
            {200, third.dump(), "application/json", {{"x-pagination-total-count", "45"}}});
        auto &state = open();

        // By sale number, customer name or contact, ignoring case; fewer than a page of matches
        // keeps the next pages coming without scrolling, until the history ends.
        state.setSearchText(u"asha"_s);
        // Checked without waiting: the filter works at once on the orders already loaded, while
        // further pages are still to come.
        QCOMPARE(shownSaleNos(state), QStringList{u"S4"_s});
        QVERIFY(QTest::qWaitFor([&] { return state.sales()->count() == 41; }, 10000));
        QCOMPARE(pagesAsked(m_server), (QList<int>{1, 2, 3}));
        state.setSearchText(u"x-9"_s);
        QCOMPARE(shownSaleNos(state), QStringList{u"X-99"_s});
        state.setSearchText(u"11111"_s);
        QCOMPARE(shownSaleNos(state), QStringList{u"S7"_s});
        state.setSearchText(u"nobody"_s);
        QCOMPARE(state.shown()->count(), 0);

        // The cross empties the field: everything shows again, and nothing more is asked for.
        state.setSearchText(QString());
        QCOMPARE(state.shown()->count(), 41);
        QCOMPARE(pagesAsked(m_server).size(), 3);
        // Thirty characters go in and 25 are kept, the longest search text the state accepts.
        state.setSearchText(QString(30, u'9'));
        QCOMPARE(state.searchText().size(), 25);
    }

    void searchStopsAtFailedPage()
    {
        serveHistory(m_server, 45);
        m_server.answer("GET", pageTarget(2), {503, "{}"});
        auto &state = open();
        // With no match the search would go on asking for pages by itself. The failed page 2 has
        // to end that, and the wait leaves time for an unwanted repeat to show up in the log.
        state.setSearchText(u"nothing like it"_s);
        QTest::qWait(300);
        QCOMPARE(pagesAsked(m_server), (QList<int>{1, 2}));
        QCOMPARE(state.failureText(), u"Could not load the sales."_s);
    }
};

QTEST_MAIN(TestSales)
#include "tst_sales.moc"
