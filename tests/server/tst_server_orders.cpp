// Orders as a till drives them: the flow from draft to bill, refusals once an order is closed,
// parallel taps on one order, the sales history and what survives a restart.

#include "server_fixture.h"

#include <thread>

using fixture::Answer;
using fixture::Backend;
using fixture::Json;

namespace {

// Demo products (config id, price incl. GST, GST rate): see the demo seed.
constexpr const char *kTea = "101";  // 145.00, 5 %
constexpr const char *kCola = "105"; // 45.00, 28 %
// Scanning this code adds a 45.00 line: in the order flow it takes the subtotal from 290.00 to
// 335.00.
constexpr const char *kColaBarcode = "8901234000052";

// Body for the requests that change a line by item. The id goes out as a string of digits, because
// an integer itemId is answered with 400. The key here is saleNo, whereas billing and cancelling
// use saleno.
Json line(const std::string &saleNo, const std::string &item)
{
    return Json{{"saleNo", saleNo}, {"itemId", item}};
}

// Checks types, not values, of the answer a till redraws from. The mix is deliberate to the
// contract tested here: total_amount and tds_amount are numbers, while the other sums and the
// percentage are strings. An order without lines passes too, since the loop then has nothing to
// look at.
bool isOrderUpdate(const Json &a)
{
    if (!fixture::hasTypes(
            a, {{"sale", Json::value_t::object}, {"saleDetails", Json::value_t::array}}))
        return false;
    // Reached only after the outer check has passed. The order matters because looking up a
    // missing key in a const Json is undefined behaviour.
    if (!fixture::hasTypes(a["sale"], {{"total_amount", Json::value_t::number_float},
                                       {"sub_total", Json::value_t::string},
                                       {"tds_amount", Json::value_t::number_float},
                                       {"discount_percent", Json::value_t::string},
                                       {"discount_total", Json::value_t::string},
                                       {"status", Json::value_t::string}}))
        return false;
    for (const auto &l : a["saleDetails"]) {
        if (!fixture::hasTypes(l, {{"service_id", Json::value_t::number_integer},
                                   {"service_name", Json::value_t::string},
                                   {"services_quantity", Json::value_t::number_integer},
                                   {"amount", Json::value_t::string},
                                   {"price", Json::value_t::string}}))
            return false;
    }
    return true;
}

// Works out the figures as a till would: 190.0 at 10 % gives a discount of 19.0 and a total of
// 171.0. Percentages are not limited here, so the refusal tests can send impossible ones. The tax
// is sent as 0.0 whatever the order holds; the flow test does so for an order with 16.74 of tax
// and still expects 200.
Json bill(const std::string &saleNo, double subtotal, double percent, const std::string &pay)
{
    const double discount = subtotal * percent / 100;
    return Json{{"saleno", saleNo},
                {"subtotal", subtotal},
                {"tdsamount", 0.0},
                {"total", subtotal - discount},
                {"discounttotal", discount},
                {"discountpercent", percent},
                {"pay", pay}};
}

} // namespace

// Drives a demo shop through its requests and checks the answers. Most slots share one backend, so
// orders pile up in it from slot to slot; each of these slots therefore works on an order it has
// just created. The paging and restart tests depend on exact order counts and start backends of
// their own.
class TestServerOrders : public QObject
{
    Q_OBJECT

private:
    // Lives from initTestCase to cleanupTestCase, which Qt Test calls once before the first test
    // and once after the last. Data written by one slot is still there for the next.
    std::unique_ptr<Backend> m_backend;

    // Opens a draft and returns its number, the handle for every later request on that order. The
    // defaults suit tests that do not care who the customer is.
    std::string newOrder(const std::string &contact = "9876543210",
                         const std::string &name = "Asha")
    {
        const Answer a = m_backend->post("pos/create-order",
                                         Json{{"customer_no", contact}, {"customer_name", name}});
        // QCOMPARE cannot be used here, because on failure it returns without a value and this
        // method has to return a string. qFatal ends the whole run instead, with the server's
        // answer in the message.
        if (a.status != 200)
            qFatal("create-order failed: %s", a.raw.c_str());
        return a.body["saleno"];
    }

private Q_SLOTS:
    void initTestCase() { m_backend = std::make_unique<Backend>(Backend::Shop::Demo); }
    void cleanupTestCase() { m_backend.reset(); }

    void createOrderAnswersAFreshDraft()
    {
        // The quotes in the name have to survive JSON escaping on the way in and on the way back.
        const Answer a =
            m_backend->post("pos/create-order",
                            Json{{"customer_no", "9123456780"}, {"customer_name", "Ravi \"R\" K"}});
        QCOMPARE(a.status, 200);
        QVERIFY(fixture::hasTypes(a.body, {{"saleno", Json::value_t::string},
                                           {"customerContact", Json::value_t::string},
                                           {"customerName", Json::value_t::string},
                                           {"saleStatus", Json::value_t::string}}));
        QVERIFY(a.body["saleStatus"] == "draft");
        QVERIFY(a.body["customerName"] == "Ravi \"R\" K");
        QVERIFY(a.body["saleno"] != newOrder()); // every order its own number

        // The customer is now offered as a suggestion.
        const Answer s = m_backend->get("pos/get-customer-suggestions/91234");
        QCOMPARE(s.status, 200);
        QVERIFY(s.body.is_array());
        // Exactly one match is expected, so no other customer in the shared backend may have a
        // contact that matches 91234. The default contact of newOrder starts with 98765 and does
        // not get in the way.
        QCOMPARE(s.body.size(), size_t(1));
        QVERIFY(fixture::hasTypes(s.body[0], {{"contact", Json::value_t::string},
                                              {"name", Json::value_t::string},
                                              {"label", Json::value_t::string}}));
        QVERIFY(s.body[0]["contact"] == "9123456780");
        QVERIFY(m_backend->get("pos/get-customer-suggestions/0000").body.empty());
    }

    // Follows one order through adding, scanning, reducing and billing, each step building on the
    // last. The expected tax depends on rounding each line first: 6.90 + 9.84 = 16.74, while the
    // unrounded parts, 6.9048 and 9.8438, add up to 16.7486 and would give 16.75.
    void orderFlowFromDraftToBill()
    {
        const std::string saleNo = newOrder();
        Answer a = m_backend->post("pos/add-items-list", line(saleNo, kTea));
        QCOMPARE(a.status, 200);
        QVERIFY2(isOrderUpdate(a.body), a.raw.c_str());
        a = m_backend->post("pos/add-items-list", line(saleNo, kTea));
        a = m_backend->post("pos/add-items-list-barcode",
                            Json{{"saleNo", saleNo}, {"barcode", kColaBarcode}});
        QCOMPARE(a.status, 200);
        // Three adds make two lines, because the second tea raises the quantity of the first
        // instead of opening a line of its own.
        QCOMPARE(a.body["saleDetails"].size(), size_t(2));
        const Json tea = a.body["saleDetails"][0];
        // The id comes back as an integer though it was sent as text. Its dump() is the bare
        // digits 101, which is what the next request needs as itemId.
        QVERIFY(tea["service_id"] == 101);
        QVERIFY(tea["services_quantity"] == 2);
        QVERIFY(tea["price"] == "145.00");
        QVERIFY(tea["amount"] == "290.00");
        QVERIFY(a.body["sale"]["sub_total"] == "335.00");

        // A line is changed by its service id, which is the id the tile sent.
        a = m_backend->post("pos/decrease-items-list", line(saleNo, tea["service_id"].dump()));
        QCOMPARE(a.status, 200);
        QVERIFY(a.body["saleDetails"][0]["services_quantity"] == 1);
        // One tea less: 335.00 - 145.00 = 190.00. This is also the subtotal the bill below has to
        // state.
        QVERIFY(a.body["sale"]["sub_total"] == "190.00");
        QVERIFY(a.body["sale"]["status"] == "draft");
        // Tax is what the GST-inclusive prices hold, line by line as the invoice will state it:
        // 145 − 145 × 100/105 = 6.90, 45 − 45 × 100/128 = 9.84.
        QCOMPARE(a.body["sale"]["tds_amount"].get<double>(), 16.74);

        // The bill stores discount, totals and pay type.
        a = m_backend->post("pos/generate-bill", bill(saleNo, 190.0, 10.0, "upi"));
        QCOMPARE(a.status, 200);
        QVERIFY2(isOrderUpdate(a.body), a.raw.c_str());
        QVERIFY(a.body["sale"]["status"] == "invoiced");
        // Sent as the number 10.0 and returned as text with two decimals. The discount is 10 % of
        // 190.00, which leaves 171.00 to pay.
        QVERIFY(a.body["sale"]["discount_percent"] == "10.00");
        QVERIFY(a.body["sale"]["discount_total"] == "19.00");
        QCOMPARE(a.body["sale"]["total_amount"].get<double>(), 171.0);
        QVERIFY(a.body["sale"]["pay_by"] == "upi");

        // An invoiced order takes no change of any kind, and keeps what it had.
        for (const auto &[path, body] :
             {std::pair{"pos/add-items-list", line(saleNo, kTea)},
              {"pos/decrease-items-list", line(saleNo, kTea)},
              {"pos/delete-items-list", line(saleNo, kCola)},
              {"pos/add-items-list-barcode", Json{{"saleNo", saleNo}, {"barcode", kColaBarcode}}},
              {"pos/generate-bill", bill(saleNo, 190.0, 0.0, "cash")},
              {"pos/cancel-order", Json{{"saleno", saleNo}}}}) {
            // Apart from the order being closed, these requests fit it: both products are on it
            // and 190.0 is its subtotal. The 409 therefore comes from the status and not from a
            // missing line or a stale sum.
            const Answer refused = m_backend->post(path, body);
            QVERIFY2(refused.status == 409, path);
            QVERIFY(fixture::isError(refused));
            QVERIFY(!refused.body.contains("sale")); // a till must not take it for an update
        }
        // Only the first page is searched. A page holds 20 orders, so this works as long as the
        // shared backend has few enough for the order to be on it.
        const Answer history = m_backend->get("orders?page=1");
        const auto order = std::find_if(history.body.begin(), history.body.end(),
                                        [&](const Json &o) { return o["sale_no"] == saleNo; });
        // Has to come before the iterator is used, since end() must not be dereferenced.
        QVERIFY(order != history.body.end());
        QVERIFY((*order)["status"] == "invoiced");
        // The history gives the total as text, unlike the order update, where the same 171 is a
        // number.
        QVERIFY((*order)["total_amount"] == "171.00");
        QVERIFY((*order)["pay_by"] == "upi");
        QCOMPARE((*order)["saleToOrderServices"].size(), size_t(2));
    }

    // A line can leave an order in two ways: by being reduced from one to zero, or by being
    // deleted whatever its quantity. Both are tried until the order is empty.
    void linesGoAwayAtZero()
    {
        const std::string saleNo = newOrder();
        m_backend->post("pos/add-items-list", line(saleNo, kTea));
        m_backend->post("pos/add-items-list", line(saleNo, kCola));
        Answer a = m_backend->post("pos/decrease-items-list", line(saleNo, kTea));
        QCOMPARE(a.body["saleDetails"].size(), size_t(1));
        // With the tea line gone, cola moves up to index 0.
        QVERIFY(a.body["saleDetails"][0]["service_id"] == 105);
        a = m_backend->post("pos/delete-items-list", line(saleNo, kCola));
        QCOMPARE(a.status, 200);
        QVERIFY(a.body["saleDetails"].empty());
        QVERIFY(a.body["sale"]["sub_total"] == "0.00");
        QCOMPARE(a.body["sale"]["total_amount"].get<double>(), 0.0);
        // Nothing left to take away, and nothing to bill.
        QCOMPARE(m_backend->post("pos/decrease-items-list", line(saleNo, kCola)).status, 404);
        // The subtotal of 0.0 agrees with the order, so the refusal is about the order having no
        // lines.
        QCOMPARE(m_backend->post("pos/generate-bill", bill(saleNo, 0.0, 0.0, "cash")).status, 409);
    }

    // Each row bills an order with one tea, 145.00. A subtotal that disagrees with the order is a
    // conflict, 409; a value that no order could accept is 422.
    void billRefusesStaleOrWrongFigures_data()
    {
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("pay");
        QTest::addColumn<int>("status");

        QTest::newRow("matches") << 145.0 << 20.0 << "card" << 200;
        QTest::newRow("stale subtotal") << 100.0 << 0.0 << "cash" << 409;
        QTest::newRow("unknown pay type") << 145.0 << 0.0 << "cheque" << 422;
        // Here bill() produces a discount of 217.5 and a total of -72.5. The subtotal is right, so
        // the percentage is what gets refused.
        QTest::newRow("discount above 100") << 145.0 << 150.0 << "cash" << 422;
        QTest::newRow("negative discount") << 145.0 << -5.0 << "cash" << 422;
    }
    void billRefusesStaleOrWrongFigures()
    {
        QFETCH(double, subtotal);
        QFETCH(double, percent);
        QFETCH(QString, pay);
        QFETCH(int, status);
        const std::string saleNo = newOrder();
        m_backend->post("pos/add-items-list", line(saleNo, kTea));
        const Answer a = m_backend->post("pos/generate-bill",
                                         bill(saleNo, subtotal, percent, pay.toStdString()));
        QCOMPARE(a.status, status);
        // Adding a second tea doubles as the probe: a closed order would answer 409 without a
        // sale. The discount still reading 0.00 shows that the refused percentage was not stored.
        if (status != 200) {
            // Refused: the order is still an open draft with its line.
            const Answer again = m_backend->post("pos/add-items-list", line(saleNo, kTea));
            QVERIFY(again.body["sale"]["status"] == "draft");
            QVERIFY(again.body["sale"]["discount_percent"] == "0.00");
        } else {
            // 20 % of 145.00 is 29.00, leaving 116.00.
            QVERIFY(a.body["sale"]["discount_total"] == "29.00");
            QCOMPARE(a.body["sale"]["total_amount"].get<double>(), 116.0);
        }
    }

    void cancelClosesTheOrder()
    {
        const std::string saleNo = newOrder();
        m_backend->post("pos/add-items-list", line(saleNo, kTea));
        Answer a = m_backend->post("pos/cancel-order", Json{{"saleno", saleNo}});
        QCOMPARE(a.status, 200);
        QVERIFY(a.body["sale"]["status"] == "cancelled");
        a = m_backend->post("pos/add-items-list", line(saleNo, kTea));
        QCOMPARE(a.status, 409);
        // The subtotal matches the single tea, which leaves the cancelled status as the reason for
        // the 409.
        QCOMPARE(m_backend->post("pos/generate-bill", bill(saleNo, 145.0, 0, "cash")).status, 409);
    }

    // The rows separate three kinds of refusal: 400 for a body that is broken or has missing or
    // wrongly typed fields, 404 for an order or barcode that does not exist, and 422 for a field
    // of the right type with an unacceptable value.
    void badOrderRequests_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");

        // Bodies are kept as text so that the table can also hold one that is not valid JSON.
        const auto text = [](const Json &j) { return QString::fromStdString(j.dump()); };
        QTest::newRow("item id an integer")
            << "pos/add-items-list" << text(Json{{"saleNo", "SO000001"}, {"itemId", 101}}) << 400;
        QTest::newRow("item id not digits")
            << "pos/add-items-list" << text(Json{{"saleNo", "SO000001"}, {"itemId", "1a"}}) << 400;
        QTest::newRow("sale number missing")
            << "pos/add-items-list" << text(Json{{"itemId", "101"}}) << 400;
        // Item 101 is the tea that other tests add successfully, so the 404 is about the order
        // number.
        QTest::newRow("unknown order")
            << "pos/add-items-list" << text(Json{{"saleNo", "SO999999"}, {"itemId", "101"}}) << 404;
        QTest::newRow("unknown barcode")
            << "pos/add-items-list-barcode"
            << text(Json{{"saleNo", "SO000006"}, {"barcode", "000"}}) << 404;
        QTest::newRow("bill numbers as strings") << "pos/generate-bill"
                                                 << text(Json{{"saleno", "SO000006"},
                                                              {"subtotal", "1"},
                                                              {"tdsamount", "0"},
                                                              {"total", "1"},
                                                              {"discounttotal", "0"},
                                                              {"discountpercent", "0"},
                                                              {"pay", "cash"}})
                                                 << 400;
        QTest::newRow("contact with letters")
            << "pos/create-order"
            << text(Json{{"customer_no", "98765abcde"}, {"customer_name", ""}}) << 422;
        // The same digits are accepted as a string by newOrder; only the type is wrong here.
        QTest::newRow("contact a number")
            << "pos/create-order" << text(Json{{"customer_no", 9876543210}, {"customer_name", ""}})
            << 400;
        QTest::newRow("truncated JSON") << "pos/cancel-order"
                                        << "{\"saleno\":\"SO0" << 400;
    }
    void badOrderRequests()
    {
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        // Sends the text as it stands. The truncated row could not be expressed as a Json value.
        const Answer a = m_backend->sendRaw("POST", path.toStdString(), body.toStdString());
        QVERIFY2(a.status == status, (std::to_string(a.status) + " " + a.raw).c_str());
        QVERIFY(fixture::isError(a));
    }

    // Six threads add to one order at the same time. If two of them read the same old quantity and
    // both wrote it back plus one, an add would be lost although both were answered with 200, so
    // the test checks the answers and then the stored quantities.
    void parallelAddsAllCount()
    {
        const std::string saleNo = newOrder();
        // Keep this even. Threads 1, 3 and 5 share the tea line and 0, 2 and 4 add products 110,
        // 112 and 114, giving 6 / 2 + 1 = 4 lines. With 7 threads there would be five lines, but
        // the formula would still say four.
        constexpr int kThreads = 6;
        constexpr int kAddsEach = 8;
        // Atomic because all threads increment it. They only count, and the comparison waits until
        // they have been joined.
        std::atomic<int> ok{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The thread number is captured by value because the loop changes it while threads are
            // starting. The rest is captured by reference, which holds because every thread is
            // joined before these locals go away.
            threads.emplace_back([&, t] {
                // Half the threads hit the same line, half add their own product.
                const std::string item = t % 2 ? kTea : std::to_string(110 + t);
                for (int i = 0; i < kAddsEach; ++i) {
                    if (m_backend->post("pos/add-items-list", line(saleNo, item)).status == 200)
                        ++ok;
                }
            });
        }
        for (auto &t : threads)
            t.join();
        QCOMPARE(ok.load(), kThreads * kAddsEach);

        // Reads the order back by adding one more tea. That is the + 1 in the expected quantity, 6
        // × 8 + 1 = 49; the number of lines stays the same because tea already has one.
        const Answer a = m_backend->post("pos/add-items-list", line(saleNo, kTea));
        int quantity = 0;
        for (const auto &l : a.body["saleDetails"])
            quantity += l["services_quantity"].get<int>();
        QCOMPARE(quantity, kThreads * kAddsEach + 1);
        QCOMPARE(a.body["saleDetails"].size(), size_t(kThreads / 2 + 1));
    }

    void salesListShapeAndPaging()
    {
        // A backend of its own, since orders from other tests would upset the count of 41 below.
        Backend backend(Backend::Shop::Demo);
        const std::string expand =
            "orders?expand=saleToOrderServices,cust,saleToOrderServices.product&page=";
        Answer a = backend.get(expand + "1");
        QCOMPARE(a.status, 200);
        // The header counts all orders, not just those on this page, and so tells how many are
        // missing to reach 41.
        const auto total = std::stoi(a.header("x-pagination-total-count"));
        QVERIFY(total > 0);
        QSet<QString> statuses;
        for (const auto &o : a.body) {
            QVERIFY2(fixture::hasTypes(o, {{"sale_no", Json::value_t::string},
                                           {"cust", Json::value_t::object},
                                           {"status", Json::value_t::string},
                                           {"total_amount", Json::value_t::string},
                                           {"sub_total", Json::value_t::string},
                                           {"tds_amount", Json::value_t::string},
                                           {"discount_percent", Json::value_t::string},
                                           {"discount_total", Json::value_t::string},
                                           {"saleToOrderServices", Json::value_t::array}}),
                     o.dump().c_str());
            QVERIFY(fixture::hasTypes(
                o["cust"], {{"contact", Json::value_t::string}, {"name", Json::value_t::string}}));
            const std::string status = o["status"];
            statuses.insert(QString::fromStdString(status));
            // Only a billed order has a pay type; a draft carries none rather than a made-up one.
            QCOMPARE(o.contains("pay_by"), status == "invoiced");
            for (const auto &l : o["saleToOrderServices"]) {
                QVERIFY(fixture::hasTypes(l, {{"service_id", Json::value_t::number_integer},
                                              {"services_quantity", Json::value_t::number_integer},
                                              {"amount", Json::value_t::string},
                                              {"services_price", Json::value_t::string},
                                              {"product", Json::value_t::object}}));
                QVERIFY(l["product"]["name"].is_string());
            }
        }
        // Equality works both ways: the first page of the demo data must show all three statuses,
        // and no fourth may turn up.
        QCOMPARE(statuses, (QSet<QString>{"draft", "invoiced", "cancelled"}));

        // Fill up to 41 orders: pages of 20, 20 and 1.
        for (int i = total; i < 41; ++i)
            backend.post("pos/create-order",
                         Json{{"customer_no", "9000011111"}, {"customer_name", "X"}});
        QCOMPARE(backend.get(expand + "1").body.size(), size_t(20));
        QCOMPARE(backend.get(expand + "2").body.size(), size_t(20));
        a = backend.get(expand + "3");
        QCOMPARE(a.body.size(), size_t(1));
        // The last page holds one order, yet the header still gives the full count.
        QCOMPARE(a.header("x-pagination-total-count"), std::string("41"));
    }

    void restartKeepsEveryCommittedSale()
    {
        // Declared before both backends and so destroyed after them; the database has to outlast
        // whatever has it open.
        const fixture::ScratchDatabase scratch;
        const std::string &db = scratch.location();
        std::vector<std::string> saleNos;
        std::string billed;
        {
            // The inner block ends this backend before the next one opens the same database, which
            // is what makes it a restart.
            Backend backend(Backend::Shop::Demo, db);
            for (int i = 0; i < 3; ++i) {
                const Answer a =
                    backend.post("pos/create-order",
                                 Json{{"customer_no", "9000022222"}, {"customer_name", "R"}});
                saleNos.push_back(a.body["saleno"]);
                backend.post("pos/add-items-list", line(saleNos.back(), kCola));
            }
            // Only the first order is billed, for its single cola at 45.00. The other two stay
            // drafts, so both states are carried across the restart.
            backend.post("pos/generate-bill", bill(saleNos[0], 45.0, 0, "card"));
        }
        Backend reopened(Backend::Shop::Demo, db); // same file: no second seeding
        const Answer a = reopened.get("orders?page=1");
        // A second seeding would raise this number. Eleven orders also fit on one page of 20, so
        // the search below can rely on page 1 alone.
        QCOMPARE(a.header("x-pagination-total-count"), std::string("11")); // 8 demo + 3
        for (const auto &saleNo : saleNos) {
            const auto o = std::find_if(a.body.begin(), a.body.end(),
                                        [&](const Json &x) { return x["sale_no"] == saleNo; });
            QVERIFY(o != a.body.end());
            QCOMPARE((*o)["saleToOrderServices"].size(), size_t(1));
            QVERIFY((*o)["status"] == (saleNo == saleNos[0] ? "invoiced" : "draft"));
        }
        // A draft from before the restart carries on.
        const Answer more = reopened.post("pos/add-items-list", line(saleNos[1], kCola));
        // One cola from before the restart and one from after it share a line, so the reopened
        // order was continued and not started afresh.
        QVERIFY(more.body["saleDetails"][0]["services_quantity"] == 2);
    }
};

QTEST_GUILESS_MAIN(TestServerOrders)
#include "tst_server_orders.moc"
