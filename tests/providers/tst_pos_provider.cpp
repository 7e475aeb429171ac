/*
 * Takes PosProvider through the life of an order: opening, changing lines, discount, billing,
 * cancelling and replacement by another order. createOrder(), updateOrder(), loadOrder(),
 * addPayType() and addDiscountToOrder() act at once, while line changes, the bill and the
 * cancellation go to a local server and report through a callback. Those requests leave one at a
 * time, need a draft order, and must not touch an order that has replaced theirs. Most checks
 * compare snapshot(), one text with all the figures, and the number of changed signals. A proxy
 * that drops connections shows what is sent when the network fails.
 */
#include "fault_proxy.h"
#include "fixture_server.h"
#include "providers/pos_provider.h"
#include "test_services.h"
#include "utils/network_utils.h"

#include "wait.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Lets the enum be used as a QTest data column. It has to stand at global scope and before the
// first addColumn() for this type.
Q_DECLARE_METATYPE(FaultProxy::Mode)

namespace {

// The one line most answers carry: 2 x 45.00 = 90.00, shown as "Teax2" in snapshots. The quantity
// is a number while both amounts are text, and the rows about refused answers depend on such
// differences.
const Json line12 = Json::parse(R"({"service_id":12,"service_name":"Tea","services_quantity":2,
                                     "amount":"90.00","price":"45.00"})");

/// An order-update answer; `sale` members replace the defaults.
Json update(const Json &sale = Json::object(), const Json &lines = Json::array({line12}))
{
    // total_amount 999 and discount_total "7" disagree with a subtotal of 90.00 at 0 % on purpose.
    // A snapshot thus shows where its figures come from: 90.00 and 0.00 were worked out by the
    // provider, 999.00 and 7.00 were taken from the answer.
    Json header = Json::parse(R"({"total_amount":999,"sub_total":"90.00","tds_amount":4.5,
                                  "discount_percent":"0","discount_total":"7","status":"draft"})");
    // A null value does not remove the member but sets it to JSON null. To leave a member out, a
    // test has to erase it from the result.
    for (const auto &[key, value] : sale.items())
        header[key] = value;
    return Json{{"sale", header}, {"saleDetails", lines}};
}

std::string text(const Json &json)
{
    return json.dump();
}

Json created(const char *saleNo)
{
    return Json{{"saleno", saleNo},
                {"customerContact", "9876543210"},
                {"customerName", "Ravi"},
                {"saleStatus", "draft"}};
}

/// What a page shows of the open order.
QString snapshot(const PosProvider &pos)
{
    // Relies on order() not being null, even before any order was created; aNewHolderHasNoOrder()
    // covers that state. The calls to arg() below fill the lowest marker still open, so their
    // order must follow the numbering.
    const OrderModel &order = *pos.order();
    QStringList lines;
    for (const auto &line : order.orderDetailsList())
        lines << u"%1x%2"_s.arg(line.serviceName()).arg(line.servicesQuantity());
    return u"%1 %2 sub=%3 tax=%4 disc=%5%/%6 total=%7 pay=%8 [%9]"_s
        .arg(order.saleNo(), order.saleStatus())
        .arg(order.subTotal().toString(), order.taxAmount().toString())
        .arg(order.discountPercent())
        .arg(order.discountTotal().toString(), order.totalAmount().toString())
        .arg(order.payType(), lines.join(u','));
}

using LineOperation = std::function<void(PosProvider &, Completion)>;

// Gives the four line changes one signature, so a test can run the same check on each and name the
// one that failed.
QList<QPair<QString, LineOperation>> lineOperations()
{
    return {
        {u"add"_s, [](PosProvider &p, Completion d) { p.addItemToOrder(12, d); }},
        {u"add by barcode"_s,
         [](PosProvider &p, Completion d) { p.addItemToOrderByBarcode(u"890"_s, d); }},
        {u"decrease"_s, [](PosProvider &p, Completion d) { p.decreaseItemToOrder(12, d); }},
        {u"remove"_s, [](PosProvider &p, Completion d) { p.removeItemToOrder(12, d); }},
    };
}

} // namespace

// init() makes a new server and new services for each row, so the requests a test counts are its
// own.
class TestPosProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // The server comes first because its address goes into the services. Any request without
        // an answer of its own gets a valid draft order, so a line change succeeds unless a test
        // arranges otherwise.
        m_server = std::make_unique<FixtureServer>();
        m_server->answerOthers({200, text(update())});
        m_services = makeServices(m_server->baseUrl());
    }

    // The services go while the server may still be running. Some tests have already dropped the
    // server themselves; otherwise the next init() replaces it.
    void cleanup() { m_services.reset(); }

    void aNewHolderHasNoOrder()
    {
        PosProvider &pos = m_services->pos();
        // The two leading spaces are the empty sale number and the empty status. Cash is the pay
        // type before anyone chooses one.
        QCOMPARE(snapshot(pos), u"  sub=0.00 tax=0.00 disc=0%/0.00 total=0.00 pay=cash []"_s);
    }

    void lineOperationsNeedADraft_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("no order") << QString();
        QTest::newRow("invoiced") << u"invoiced"_s;
        QTest::newRow("cancelled") << u"cancelled"_s;
    }

    void lineOperationsNeedADraft()
    {
        QFETCH(QString, status);
        PosProvider &pos = m_services->pos();
        if (!status.isEmpty()) {
            // createOrder() gives a draft, and the update then moves it to the status under test.
            // An empty status skips both, which is the row without an order.
            QVERIFY(pos.createOrder(created("S-1")));
            QVERIFY(pos.updateOrder(update({{"status", status.toStdString()}})));
        }
        QSignalSpy changed(&pos, &PosProvider::changed);
        for (const auto &[name, operation] : lineOperations()) {
            std::optional<bool> done;
            operation(pos, [&done](bool ok) { done = ok; });
            QVERIFY2(done == false, qPrintable(name)); // at once, not after a round trip
        }
        // Leaves time for a request sent by mistake to arrive before the server's count is read.
        QTest::qWait(50);
        QCOMPARE(m_server->requests().size(), 0u);
        QCOMPARE(changed.size(), 0);
    }

    void orderUpdates_data()
    {
        // Carries the answer as JSON text, which the test body parses again.
        QTest::addColumn<QByteArray>("answer");
        /// Empty: the answer is refused and the order stays as it was.
        QTest::addColumn<QString>("expected");

        auto row = [](const char *name, const Json &answer, const QString &expected) {
            QTest::newRow(name) << QByteArray::fromStdString(answer.dump()) << expected;
        };
        const QString refused;
        // 10 % of 200.00 is 20.00, which leaves 180.00. For a draft the answer's own 999 and "7"
        // are ignored.
        row("own totals from sub_total text and discount",
            update({{"sub_total", "200.00"}, {"discount_percent", "10"}, {"tds_amount", 0}}),
            u"S-1 draft sub=200.00 tax=0.00 disc=10%/20.00 total=180.00 pay=cash [Teax2]"_s);
        // A subtotal is normally text, but the number 0 is accepted too. The tax of 4.50 stays on
        // show and is not added, so the total is 0.00.
        row("sub_total the number 0, no lines", update({{"sub_total", 0}}, Json::array()),
            u"S-1 draft sub=0.00 tax=4.50 disc=0%/0.00 total=0.00 pay=cash []"_s);
        row("sub_total the number 0.0", update({{"sub_total", 0.0}}, Json::array()),
            u"S-1 draft sub=0.00 tax=4.50 disc=0%/0.00 total=0.00 pay=cash []"_s);
        // 12.345 becomes 12.35, and the total stays at 90.00 because tax is no part of it.
        row("tax rounded half up", update({{"tds_amount", 12.345}}),
            u"S-1 draft sub=90.00 tax=12.35 disc=0%/0.00 total=90.00 pay=cash [Teax2]"_s);
        row("whole tax", update({{"tds_amount", 7}}),
            u"S-1 draft sub=90.00 tax=7.00 disc=0%/0.00 total=90.00 pay=cash [Teax2]"_s);
        // A billed order shows what the back end stored, not a figure worked out here.
        row("status from the answer, stored figures", update({{"status", "invoiced"}}),
            u"S-1 invoiced sub=90.00 tax=4.50 disc=0%/7.00 total=999.00 pay=cash [Teax2]"_s);
        // total_amount is text here, where a billed or cancelled order needs a number. Then
        // neither stored figure is used: the discount is worked out as 0.00 although "7" could
        // have been read.
        row("stored figures unreadable: worked out",
            update({{"status", "cancelled"}, {"total_amount", "999"}}),
            u"S-1 cancelled sub=90.00 tax=4.50 disc=0%/0.00 total=90.00 pay=cash [Teax2]"_s);
        // 10 % of 45.25 is 4.525, rounded up to 4.53. The total is taken from the rounded
        // discount: 45.25 - 4.53 = 40.72.
        row("discount rounded to the paisa",
            update({{"sub_total", "45.25"}, {"discount_percent", "10"}}),
            u"S-1 draft sub=45.25 tax=4.50 disc=10%/4.53 total=40.72 pay=cash [Teax2]"_s);
        row("sub_total a number other than 0", update({{"sub_total", 90}}), refused);
        row(
            "sub_total absent",
            [] {
                // update() can replace members but not leave one out, so it is erased afterwards.
                Json a = update();
                a["sale"].erase("sub_total");
                return a;
            }(),
            refused);
        row("sub_total not a number text", update({{"sub_total", "ninety"}}), refused);
        // Tax and discount are strict in opposite ways: tax must be a number, and the percentage
        // in the next row must be text.
        row("tax as text", update({{"tds_amount", "4.5"}}), refused);
        row("discount as number", update({{"discount_percent", 10}}), refused);
        row("discount above 100 %", update({{"discount_percent", "150"}}), refused);
        row("no status", update({{"status", nullptr}}), refused);
        row("no sale", Json{{"saleDetails", Json::array()}}, refused);
        row("lines not a list", update({}, Json::object()), refused);
        // The second line has no name and its quantity is text. It refuses the whole answer,
        // including the good line before it.
        row("one broken line",
            update({}, Json::array({line12, Json{{"service_id", 13}, {"services_quantity", "1"}}})),
            refused);
    }

    void orderUpdates()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);

        PosProvider &pos = m_services->pos();
        QVERIFY(pos.createOrder(created("S-1")));
        const QString before = snapshot(pos);
        QSignalSpy changed(&pos, &PosProvider::changed);
        const bool ok = pos.updateOrder(Json::parse(answer.toStdString()));
        // An empty expected text stands for a refusal, so the return value has to agree with it. A
        // refused answer must leave the snapshot exactly as it was, with no part applied.
        QCOMPARE(ok, !expected.isEmpty());
        QCOMPARE(snapshot(pos), ok ? expected : before);
        // Once for the whole change; never for a refused answer.
        QCOMPARE(changed.size(), ok ? 1 : 0);
    }

    void discountArithmetic()
    {
        PosProvider &pos = m_services->pos();
        QVERIFY(pos.createOrder(created("S-1")));
        // One decimal is enough in an answer: "55.5" is read as 55.50. 20 % of that is 11.10,
        // which leaves 44.40.
        QVERIFY(pos.updateOrder(update({{"sub_total", "55.5"}})));
        QSignalSpy changed(&pos, &PosProvider::changed);
        pos.addDiscountToOrder(20);
        QCOMPARE(pos.order()->discountTotal().toString(), u"11.10"_s);
        QCOMPARE(pos.order()->totalAmount().toString(), u"44.40"_s);
        QCOMPARE(pos.order()->taxAmount().toString(), u"4.50"_s); // no part of the total
        QCOMPARE(changed.size(), 1);

        // Neither a percentage off the scale nor a billed order takes a discount.
        pos.addDiscountToOrder(120);
        QVERIFY(pos.updateOrder(update({{"sub_total", "55.5"}, {"status", "invoiced"}})));
        pos.addDiscountToOrder(10);
        QCOMPARE(snapshot(pos),
                 u"S-1 invoiced sub=55.50 tax=4.50 disc=0%/7.00 total=999.00 pay=cash [Teax2]"_s);
        // One signal for the 20 % discount and one for updateOrder(). The two refused discounts,
        // 120 % and the one on the billed order, sent none.
        QCOMPARE(changed.size(), 2);
    }

    void aLineChangeBringsTheBackEndsOrder()
    {
        PosProvider &pos = m_services->pos();
        QVERIFY(pos.createOrder(created("S-1")));
        pos.addDiscountToOrder(10); // chosen on the bill page, then a line is added
        m_server->answer("POST", "pos/add-items-list",
                         {200, text(update({{"sub_total", "135.00"}, {"discount_percent", "5"}}))});
        QSignalSpy changed(&pos, &PosProvider::changed);
        QCOMPARE(complete([&](auto done) { pos.addItemToOrder(12, done); }), true);

        // The request names only the order and the item, with the id as text. The 10 % chosen
        // before is not sent.
        QCOMPARE(m_server->requests().at(0).body, R"({"saleNo":"S-1","itemId":"12"})");
        // The answer's 5 % replaces the 10 % chosen on the page: 5 % of 135.00 is 6.75, which
        // leaves 128.25.
        QCOMPARE(snapshot(pos),
                 u"S-1 draft sub=135.00 tax=4.50 disc=5%/6.75 total=128.25 pay=cash [Teax2]"_s);
        QVERIFY(changed.size() > 0);
    }

    void failedLineChangesLeaveTheOrder_data()
    {
        QTest::addColumn<bool>("dead");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("back end unreachable") << true << QByteArray();
        QTest::newRow("HTML page") << false << QByteArray("<html>Bad gateway</html>");
        QTest::newRow("JSON array") << false << QByteArray("[]");
        // Well-formed JSON with a sale but no figures in it. It must be refused as a whole and not
        // empty the order.
        QTest::newRow("broken answer") << false << QByteArray(R"({"sale":{}})");
    }

    void failedLineChangesLeaveTheOrder()
    {
        QFETCH(bool, dead);
        QFETCH(QByteArray, body);
        PosProvider &pos = m_services->pos();
        QVERIFY(pos.createOrder(created("S-1")));
        QVERIFY(pos.updateOrder(update()));
        const QString before = snapshot(pos);
        if (dead)
            m_server.reset(); // nothing listens there now
        else
            m_server->answerOthers({200, body.toStdString(), "text/html"});

        QSignalSpy changed(&pos, &PosProvider::changed);
        // All four operations run against the same failure, and the snapshot and signal count are
        // checked once after them. A change by any one of them would show.
        for (const auto &[name, operation] : lineOperations())
            QVERIFY2(complete([&](auto done) { operation(pos, done); }) == false, qPrintable(name));
        QCOMPARE(snapshot(pos), before);
        QCOMPARE(changed.size(), 0);
    }

    void lineChangesGoOutOneAfterAnother()
    {
        PosProvider &pos = m_services->pos();
        QVERIFY(pos.createOrder(created("S-1")));
        // Each answer is held back for a moment, so that calls sent too early would overlap and be
        // seen.
        m_server->answerOthers({200, text(update()), "application/json", {}, false, 200});

        std::vector<std::size_t> sentWhenAnswered;
        int finished = 0;
        // Notes how many requests the server had received when each answer was handed over.
        auto record = [&](bool ok) {
            QVERIFY(ok);
            sentWhenAnswered.push_back(m_server->requests().size());
            ++finished;
        };
        pos.addItemToOrder(1, record);
        pos.addItemToOrder(2, record);
        pos.decreaseItemToOrder(1, record);
        // The three calls have just been made, and at most the first may have left. The other two
        // wait inside the provider.
        QCOMPARE(m_server->requests().size() <= 1, true);
        QTRY_COMPARE_WITH_TIMEOUT(finished, 3, 5000);

        // Each answer was in before the next call left.
        QCOMPARE(sentWhenAnswered, (std::vector<std::size_t>{1, 2, 3}));
        const auto requests = m_server->requests();
        QCOMPARE(requests.at(0).body, R"({"saleNo":"S-1","itemId":"1"})");
        QCOMPARE(requests.at(1).body, R"({"saleNo":"S-1","itemId":"2"})");
        QCOMPARE(requests.at(2).target, "/pos/api/web/v1/pos/decrease-items-list");
    }

    void answersForAReplacedOrderAreDropped_data()
    {
        QTest::addColumn<bool>("load");
        QTest::newRow("new order") << false;
        QTest::newRow("loaded order") << true;
    }

    void answersForAReplacedOrderAreDropped()
    {
        QFETCH(bool, load);
        PosProvider &pos = m_services->pos();
        QVERIFY(pos.createOrder(created("S-1")));
        // The late answer says "invoiced", so if it were applied to the new order, the snapshot
        // would show the wrong status.
        m_server->answerOthers(
            {200, text(update({{"status", "invoiced"}})), "application/json", {}, false, 300});

        // An unset entry means that no callback came yet, which keeps "still waiting" apart from
        // "told false".
        std::vector<std::optional<bool>> done(3);
        pos.addItemToOrder(1, [&](bool ok) { done[0] = ok; });
        pos.addItemToOrder(2, [&](bool ok) { done[1] = ok; }); // waits for the first
        pos.generateBill([&](bool ok) { done[2] = ok; });      // waits too
        // The first request has to be out before the order is replaced, so that its answer really
        // comes back to a different order.
        QTRY_COMPARE(m_server->requests().size(), 1u);

        if (load) {
            const auto order = OrderModel::fromJson(Json::parse(R"({"sale_no":"S-7",
                "cust":{"contact":"1","name":"Asha"},"status":"draft","total_amount":"10",
                "sub_total":"10","tds_amount":"0","discount_percent":"0","discount_total":"0",
                "saleToOrderServices":[]})"));
            QVERIFY(order);
            pos.loadOrder(order);
        } else {
            QVERIFY(pos.createOrder(created("S-2")));
        }
        const QString replaced = snapshot(pos);
        QTRY_VERIFY_WITH_TIMEOUT(done[0] && done[1] && done[2], 5000);
        // All three callers are told false, even the first, whose request was answered with a
        // valid order.
        QCOMPARE(done, (std::vector<std::optional<bool>>{false, false, false}));
        QCOMPARE(snapshot(pos), replaced);
        QCOMPARE(m_server->requests().size(), 1u); // the waiting ones were for the old order
    }

    void cancelMarksOnlyWhatTheBackEndCancelled_data()
    {
        QTest::addColumn<int>("httpStatus"); // 0: nobody listens
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // the order afterwards
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("applied"); // the answer was taken, so observers heard of it

        // 10 % of 90.00 is 9.00, which leaves 81.00. This is the order before the cancellation,
        // and the rows that change nothing expect it back.
        const QString draftOrder =
            u"S-1 draft sub=90.00 tax=4.50 disc=10%/9.00 total=81.00 pay=cash [Teax2]"_s;
        auto row = [](const char *name, int status, const Json &body, const QString &expected,
                      bool applied, const QString &refusal = {}) {
            QTest::newRow(name) << status << QByteArray::fromStdString(body.dump()) << expected
                                << refusal << applied;
        };
        // An answer without an order in it still counts as success. Only the status changes and
        // the figures stay as they were.
        row("a plain answer", 200, Json{{"ok", true}},
            u"S-1 cancelled sub=90.00 tax=4.50 disc=10%/9.00 total=81.00 pay=cash [Teax2]"_s, true);
        // The answer carries the order, so its figures replace those on show: the 10 % discount
        // gives way to 0 % and the stored total of 90.00.
        row("the cancelled order, stored figures", 200,
            update({{"status", "cancelled"}, {"discount_total", "0"}, {"total_amount", 90}}),
            u"S-1 cancelled sub=90.00 tax=4.50 disc=0%/0.00 total=90.00 pay=cash [Teax2]"_s, true);
        // The answer is applied and a signal sent, but the callback reports false, because the
        // order that came back was not cancelled.
        row("the order still a draft", 200, update({{"discount_percent", "10"}}), draftOrder, true);
        row("refused with a reason", 409,
            Json{{"status", 409},
                 {"error", "not_draft"},
                 {"message", "the order is invoiced and can no longer change"}},
            draftOrder, false, u"the order is invoiced and can no longer change"_s);
        // A success status is not enough: an error member makes the answer a refusal. It has no
        // message, so the reason handed on is empty.
        row("an error member in a 200", 200, Json{{"error", "locked"}}, draftOrder, false);
        row("a status outside 2xx", 500, Json::object(), draftOrder, false);
        row("back end unreachable", 0, Json(), draftOrder, false);
        // Added without row(), because this body is not JSON.
        QTest::newRow("HTML page")
            << 200 << QByteArray("<html></html>") << draftOrder << QString() << false;
    }

    void cancelMarksOnlyWhatTheBackEndCancelled()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(QString, refusal);
        QFETCH(bool, applied);
        PosProvider &pos = m_services->pos();
        QVERIFY(pos.createOrder(created("S-1")));
        QVERIFY(pos.updateOrder(update()));
        pos.addDiscountToOrder(10);
        if (httpStatus == 0)
            m_server.reset();
        else
            m_server->answer("POST", "pos/cancel-order", {httpStatus, body.toStdString()});

        QSignalSpy changed(&pos, &PosProvider::changed);
        std::optional<std::pair<bool, QString>> done;
        pos.cancelOrder([&](bool ok, const QString &why) { done.emplace(ok, why); });
        QVERIFY(spinUntilSet(done, 10000));
        QCOMPARE(snapshot(pos), expected);
        // The callback's result must match the order: true exactly when the status is now
        // "cancelled".
        QCOMPARE(done->first, pos.order()->saleStatus() == u"cancelled"_s);
        QCOMPARE(done->second, refusal);
        QCOMPARE(changed.size(), applied ? 1 : 0);
        if (httpStatus != 0)
            QCOMPARE(m_server->requests().at(0).body, R"({"saleno":"S-1"})");

        // Only a draft is cancelled: once the order is not, nothing more is sent.
        const auto sent = httpStatus != 0 ? m_server->requests().size() : 0u;
        // The row without a server does not get in here, since its order is still a draft, so
        // m_server is not used after it was dropped.
        if (pos.order()->saleStatus() != PosProvider::draft) {
            QCOMPARE(complete([&](auto d) { pos.cancelOrder(d); }), false);
            QCOMPARE(m_server->requests().size(), sent);
        }
    }

    void theBillSendsTheOrdersFigures()
    {
        PosProvider &pos = m_services->pos();
        QVERIFY(pos.createOrder(created("S-1")));
        QVERIFY(pos.updateOrder(
            update({{"sub_total", "200.00"}, {"tds_amount", 0}, {"discount_percent", "10"}})));
        pos.addPayType(u"upi"_s);
        m_server->answer("POST", "pos/generate-bill",
                         {200, text(update({{"sub_total", "200.00"},
                                            {"tds_amount", 0},
                                            {"discount_percent", "10"},
                                            {"status", "invoiced"}}))});

        QCOMPARE(complete([&](auto done) { pos.generateBill(done); }), true);
        // Compared as text, so the order of the members counts as well. The figures go out as
        // numbers, not text, and are the ones worked out here: 20.0 off 200.0 leaves 180.0.
        QCOMPARE(
            m_server->requests().at(0).body,
            R"({"saleno":"S-1","subtotal":200.0,"tdsamount":0.0,"total":180.0,"discounttotal":20.0,"discountpercent":10.0,"pay":"upi"})");
        QCOMPARE(pos.order()->saleStatus(), u"invoiced"_s);
        QCOMPARE(pos.order()->payType(), u"upi"_s); // never taken from an answer

        // The order is billed now, so the removal is refused without a request and the server's
        // count stays at one.
        QCOMPARE(complete([&](auto done) { pos.removeItemToOrder(12, done); }), false);
        QCOMPARE(m_server->requests().size(), 1u);
    }

    void aLoadedOrderIsTheSalesListsRecord()
    {
        // Records from the sales list have their figures as text, tax and total included, unlike
        // the answers built by update().
        const auto order = OrderModel::fromJson(Json::parse(R"({"sale_no":"S-7",
            "cust":{"contact":"98","name":"Asha"},"status":"draft","total_amount":"180.00",
            "sub_total":"200.00","tds_amount":"0","discount_percent":"10","discount_total":"20.00",
            "pay_by":"card","saleToOrderServices":[]})"));
        QVERIFY(order);
        PosProvider &pos = m_services->pos();
        pos.loadOrder(order.get()); // as QML does
        // The provider holds the record itself and not a copy, so a change made on the bill page
        // shows in the sales list too.
        QCOMPARE(pos.order(), order.get());

        QSignalSpy recordChanged(order.get(), &OrderModel::changed);
        pos.addDiscountToOrder(20);
        QCOMPARE(order->discountTotal().toString(), u"40.00"_s); // the record changed in place
        QCOMPARE(recordChanged.size(), 1);

        // A new order keeps the totals and pay type on show, but leaves the record alone.
        QVERIFY(pos.createOrder(created("S-8")));
        // The new order starts with the subtotal, discount and pay type of the loaded one, but
        // with its own number and no lines. It is a separate object, so the pay type set below
        // does not reach the record.
        QCOMPARE(snapshot(pos),
                 u"S-8 draft sub=200.00 tax=0.00 disc=20%/40.00 total=160.00 pay=card []"_s);
        QCOMPARE(order->saleNo(), u"S-7"_s);
        QCOMPARE(order->customerName(), u"Asha"_s);
        pos.addPayType(u"cash"_s);
        QCOMPARE(order->payType(), u"card"_s);
    }

    void aCreateOrderAnswerNeedsItsFourTexts()
    {
        PosProvider &pos = m_services->pos();
        Json answer = created("S-1");
        // A number where text is expected. The answer is refused as a whole, so the order keeps
        // its empty sale number and nobody is notified.
        answer["saleno"] = 11;
        QSignalSpy changed(&pos, &PosProvider::changed);
        QVERIFY(!pos.createOrder(answer));
        QCOMPARE(pos.order()->saleNo(), QString());
        QCOMPARE(changed.size(), 0);
    }

    // A line change pressed while the bill is on its way must not reach an invoiced order.
    void aLineChangeQueuedBehindTheBillIsNotSent()
    {
        PosProvider &pos = m_services->pos();
        QVERIFY(pos.createOrder(created("S-1")));
        m_server->answer(
            "POST", "pos/generate-bill",
            {200, text(update({{"status", "invoiced"}})), "application/json", {}, false, 200});
        std::optional<bool> billed, added;
        pos.generateBill([&](bool ok) { billed = ok; });
        // The order is still a draft at this point, so the call is queued. The status has to be
        // looked at again when its turn comes, after the bill has been applied.
        pos.addItemToOrder(12, [&](bool ok) { added = ok; });
        QTRY_VERIFY(billed && added);
        QCOMPARE(*billed, true);
        QCOMPARE(*added, false);
        QCOMPARE(m_server->requests().size(), 1u);
        QCOMPARE(pos.order()->saleStatus(), u"invoiced"_s);
    }

    // A connection that drops, before or after the back end saw the request: each action reaches
    // the back end at most once, and the till is told it failed.
    void droppedConnectionsSendEachActionOnce_data()
    {
        QTest::addColumn<FaultProxy::Mode>("mode");
        QTest::addColumn<int>("reachesBackEnd");
        QTest::newRow("dropped after the back end answered")
            << FaultProxy::Mode::DropAfterForward << 1;
        QTest::newRow("dropped before it was passed on")
            << FaultProxy::Mode::DropBeforeForward << 0;
    }

    void droppedConnectionsSendEachActionOnce()
    {
        QFETCH(FaultProxy::Mode, mode);
        QFETCH(int, reachesBackEnd);
        m_server->answer("POST", "pos/create-order", {200, text(created("S-1"))});
        // Stands between the provider and the server. The services made here use its address, so
        // the ones from init() take no part.
        FaultProxy proxy("127.0.0.1", m_server->port(), mode);
        const auto services = makeServices(proxy.url(QString::fromLatin1(FixtureServer::basePath)));
        NetworkUtils &network = services->network();
        PosProvider &pos = services->pos();
        // Applies the answer locally without using the network, so it does not count among the
        // connections below.
        QVERIFY(pos.createOrder(created("S-1")));

        const auto opened = answerOf<NetworkUtils::Strict>([&](QObject *ctx, auto done) {
            network.createOrderPost(u"9876543210"_s, u"Ravi"_s, ctx, done);
        });
        QVERIFY(opened.isFailure());
        QCOMPARE(complete([&](auto done) { pos.addItemToOrder(12, done); }), false);
        QCOMPARE(complete([&](auto done) { pos.generateBill(done); }), false);
        // The cashier presses "Confirm" again: the repeat names the same action.
        QCOMPARE(complete([&](auto done) { pos.generateBill(done); }), false);

        const auto requests = m_server->requests();
        // Four actions were started: opening an order, adding an item, billing, and billing again.
        // With the drop after forwarding each reaches the server once, otherwise none does.
        QCOMPARE(int(requests.size()), 4 * reachesBackEnd);
        // One connection for each action shows that nothing below the provider quietly sent a
        // request again.
        QCOMPARE(proxy.connections(), 4);
        const auto sent = proxy.requests();
        QCOMPARE(sent.size(), 4u);
        // "Idempotency-Key: " is 17 characters long, and the key is read from behind it. A request
        // without the header gives an empty text.
        auto keyOf = [](const std::string &request) {
            const auto at = request.find("Idempotency-Key: ");
            return at == std::string::npos ? std::string() : request.substr(at + 17, 36);
        };
        // Needed before the comparison below, because two missing keys would also be equal.
        QVERIFY(!keyOf(sent[2]).empty());
        QCOMPARE(keyOf(sent[3]), keyOf(sent[2])); // the repeated bill
        QVERIFY(keyOf(sent[1]) != keyOf(sent[2]));
        // The server may have billed the order, but the till got no answer, so it must still show
        // a draft that can be billed again.
        QCOMPARE(pos.order()->saleStatus(), u"draft"_s);
    }

    // A back end that never answers holds the queue only until the time limit.
    void aSilentBackEndReleasesTheQueue()
    {
        // The answer is held back for 4 seconds, well past the limit of 1 second set below.
        m_server->answer("POST", "pos/add-items-list",
                         {200, text(update()), "application/json", {}, false, 4000});
        NetworkConfiguration config = NetworkConfiguration::forBaseUrl(m_server->baseUrl());
        config.timeoutSeconds = 1;
        const auto services = makeServices(config);
        PosProvider &pos = services->pos();
        QVERIFY(pos.createOrder(created("S-1")));
        std::optional<bool> added, decreased;
        pos.addItemToOrder(12, [&](bool ok) { added = ok; });
        pos.decreaseItemToOrder(12, [&](bool ok) { decreased = ok; });
        // The wait ends before the delayed answer is due at 4 seconds, so passing means that the
        // time limit freed the queue and not the answer.
        QTRY_VERIFY_WITH_TIMEOUT(added && decreased, 3500);
        QCOMPARE(*added, false);
        // The second call gets the default answer from init(), which shows that the queue went on
        // after the failure.
        QCOMPARE(*decreased, true);
    }

private:
    // Declared before the services, so the services are destroyed first. A test may reset it to
    // play a back end that is gone.
    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<AppServices> m_services;
};

// Runs without a GUI application, so no display is needed; the event loop that the network calls
// wait for is there all the same.
QTEST_GUILESS_MAIN(TestPosProvider)
#include "tst_pos_provider.moc"
