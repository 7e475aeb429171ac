// Tenders on the bill page: the arithmetic of the rows, what the bill sends, and refusals shown on
// the page with the order left a draft.
#include "pages/pos/generate_bill.h"
#include "pages/pos/tender_state.h"
#include "sale_test_bed.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// The rows as the bill sends them, amounts as text: "cash 100.00/500.00", "upi 235.00".
QStringList rowsOf(const QList<BillTender> &tenders)
{
    // The slash part appears only where cash handed over is set, so "upi 235.00" also checks that
    // the row carries no such amount at all, as opposed to a zero.
    QStringList out;
    for (const BillTender &t : tenders)
        out << t.type + u' ' + t.amount.toString() +
                   (t.tendered ? u'/' + t.tendered->toString() : QString());
    return out;
}

// Comparing texts instead of Money values pins the two decimals and makes a failed comparison
// readable.
QStringList texts(const QList<Money> &amounts)
{
    QStringList out;
    for (const Money m : amounts)
        out << m.toString();
    return out;
}

} // namespace

// The tests first settle whether the back end takes tenders, then open an order, work on the rows
// of TenderState and read the result there, in the bill state or in the request sent. Expected
// values are worked out by hand in the tables and are not computed by the tests.
class TestTenders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_bed = std::make_unique<SaleBed<GenerateBillState>>();
        m_tenders = std::make_unique<TenderState>();
        // The tenders take the total from the order provider and learn from the capabilities
        // whether they may be used; both must be the bed's own for the server's answers to reach
        // them.
        m_tenders->setPos(&m_bed->pos());
        m_tenders->setCapabilities(&m_bed->services->capabilities());
        // Links the rows to the bill page, whose canConfirm() then depends on them. The test keeps
        // ownership.
        m_bed->state->setTenders(m_tenders.get());
    }
    void cleanup()
    {
        m_tenders.reset();
        m_bed.reset();
    }

    // Each step is "add TYPE", "type ROW TYPE", "amount ROW TEXT", "tendered ROW TEXT" or
    // "remove ROW"; the rows start as a new order's: one cash row for the whole total.
    void arithmetic_data()
    {
        // Sent as the order's subtotal; without a discount it is the total as well.
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows"); // as sent
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("problem"); // empty: balanced
        // The expected amounts fit one pattern: the cash part itself, then the next multiple of
        // 10, 50, 100 and 500 above it, with repeats dropped. For 290.00 the first three are all
        // 300.00, so only 290.00, 300.00 and 500.00 remain.
        QTest::addColumn<QStringList>("quick");
        QTest::addColumn<QString>("pay");

        // Until something is typed, the cash handed over equals the cash part, so an untouched
        // bill is balanced.
        QTest::newRow("exact cash")
            << u"290.00"_s << QStringList() << QStringList{u"cash 290.00/290.00"_s} << u"0.00"_s
            << QString() << QStringList{u"290.00"_s, u"300.00"_s, u"500.00"_s} << u"cash"_s;
        // Change is the cash handed over less the cash part: 500.00 - 290.00 = 210.00. The amount
        // of the row itself does not move.
        QTest::newRow("over-tendered cash")
            << u"290.00"_s << QStringList{u"tendered 0 500"_s}
            << QStringList{u"cash 290.00/500.00"_s} << u"210.00"_s << QString()
            << QStringList{u"290.00"_s, u"300.00"_s, u"500.00"_s} << u"cash"_s;
        // Too little cash gives a problem and a change of 0.00, never a negative one: 290.00 -
        // 289.99 leaves 0.01 short.
        QTest::newRow("short cash")
            << u"290.00"_s << QStringList{u"tendered 0 289.99"_s}
            << QStringList{u"cash 290.00/289.99"_s} << u"0.00"_s
            << u"The cash handed over is \u20B90.01 short"_s
            << QStringList{u"290.00"_s, u"300.00"_s, u"500.00"_s} << u"cash"_s;
        // A multiple of each step still gets the next one above it.
        QTest::newRow("round amount")
            << u"500.00"_s << QStringList() << QStringList{u"cash 500.00/500.00"_s} << u"0.00"_s
            << QString()
            << QStringList{u"500.00"_s, u"510.00"_s, u"550.00"_s, u"600.00"_s, u"1000.00"_s}
            << u"cash"_s;
        // The steps are rounded from the exact amount, paise included: above 45.25 both 10 and 50
        // lead to 50.00, which is offered once.
        QTest::newRow("paise") << u"45.25"_s << QStringList{u"tendered 0 100"_s}
                               << QStringList{u"cash 45.25/100.00"_s} << u"54.75"_s << QString()
                               << QStringList{u"45.25"_s, u"50.00"_s, u"100.00"_s, u"500.00"_s}
                               << u"cash"_s;
        // Adding UPI and typing its part leaves cash the rest.
        QTest::newRow("split cash and UPI")
            << u"335.00"_s << QStringList{u"add upi"_s, u"amount 1 235"_s, u"tendered 0 500"_s}
            << QStringList{u"cash 100.00/500.00"_s, u"upi 235.00"_s} << u"400.00"_s << QString()
            << QStringList{u"100.00"_s, u"110.00"_s, u"150.00"_s, u"200.00"_s, u"500.00"_s}
            << u"split"_s;
        // Typed amounts may leave out digits, as in "100.5" and ".75". The cash row, never typed,
        // takes what is left: 335.00 - 100.50 - 0.75 = 233.75, and its cash handed over follows.
        QTest::newRow("three tenders, paise")
            << u"335.00"_s
            << QStringList{u"add card"_s, u"amount 1 100.5"_s, u"add upi"_s, u"amount 2 .75"_s}
            << QStringList{u"cash 233.75/233.75"_s, u"card 100.50"_s, u"upi 0.75"_s} << u"0.00"_s
            << QString()
            << QStringList{u"233.75"_s, u"240.00"_s, u"250.00"_s, u"300.00"_s, u"500.00"_s}
            << u"split"_s;
        // A row turned from cash to card loses its cash handed over, and with no cash row there
        // are no quick amounts.
        QTest::newRow("card for all")
            << u"335.00"_s << QStringList{u"type 0 card"_s} << QStringList{u"card 335.00"_s}
            << u"0.00"_s << QString() << QStringList() << u"card"_s;
        // Once every row is typed none follows the total: the gap is told, either way.
        QTest::newRow("typed short of the total")
            << u"335.00"_s << QStringList{u"amount 0 300"_s} << QStringList{u"cash 300.00/300.00"_s}
            << u"0.00"_s << u"\u20B935.00 still to pay"_s
            << QStringList{u"300.00"_s, u"310.00"_s, u"350.00"_s, u"400.00"_s, u"500.00"_s}
            << u"cash"_s;
        // Typing the cash amount stops that row from following the total, so nothing absorbs the
        // excess: 300.00 + 40.00 is 5.00 above 335.00.
        QTest::newRow("typed beyond the total")
            << u"335.00"_s << QStringList{u"add upi"_s, u"amount 1 40"_s, u"amount 0 300"_s}
            << QStringList{u"cash 300.00/300.00"_s, u"upi 40.00"_s} << u"0.00"_s
            << u"\u20B95.00 more than the total"_s
            << QStringList{u"300.00"_s, u"310.00"_s, u"350.00"_s, u"400.00"_s, u"500.00"_s}
            << u"split"_s;
        // The rows do add up here, yet a part of 0.00 still blocks the bill until it is filled in
        // or removed.
        QTest::newRow("a part of nothing")
            << u"335.00"_s << QStringList{u"add card"_s}
            << QStringList{u"cash 335.00/335.00"_s, u"card 0.00"_s} << u"0.00"_s
            << u"Enter the Card amount, or remove it"_s
            << QStringList{u"335.00"_s, u"340.00"_s, u"350.00"_s, u"400.00"_s, u"500.00"_s}
            << u"split"_s;
        // A text that cannot be read as an amount is not rounded: the row counts as 0.00, has no
        // cash handed over and offers no quick amounts, and the problem names the row's type.
        QTest::newRow("three decimals") << u"335.00"_s << QStringList{u"amount 0 335.001"_s}
                                        << QStringList{u"cash 0.00"_s} << u"0.00"_s
                                        << u"Enter the Cash amount as rupees with at most two"
                                           " decimals"_s
                                        << QStringList() << u"cash"_s;
        // The card row was never typed, so once it is alone it takes the whole total.
        QTest::newRow("cash removed, card pays it all")
            << u"335.00"_s << QStringList{u"add card"_s, u"remove 0"_s}
            << QStringList{u"card 335.00"_s} << u"0.00"_s << QString() << QStringList()
            << u"card"_s;
        // Cash had dropped to 300.00 beside the typed 35.00; removing that row brings it back to
        // 335.00.
        QTest::newRow("removed part goes back to cash")
            << u"335.00"_s << QStringList{u"add upi"_s, u"amount 1 35"_s, u"remove 1"_s}
            << QStringList{u"cash 335.00/335.00"_s} << u"0.00"_s << QString()
            << QStringList{u"335.00"_s, u"340.00"_s, u"350.00"_s, u"400.00"_s, u"500.00"_s}
            << u"cash"_s;
    }
    void arithmetic()
    {
        QFETCH(QString, total);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rows);
        QFETCH(QString, change);
        QFETCH(QString, problem);
        QFETCH(QStringList, quick);
        QFETCH(QString, pay);
        // The tests settle the capability before the order is opened, so the rows start out with
        // tenders on offer.
        offerTenders(true);
        openOrder(total);
        TenderState &t = *m_tenders;
        QCOMPARE(t.total().toString(), total);
        for (const QString &step : steps) {
            // Rows count from 0 in the order they were added: "tendered 0 500" sets 500 on the
            // first row. The arguments contain no spaces, so splitting on them is enough.
            const QStringList w = step.split(u' ');
            if (w[0] == u"add")
                t.addTender(w[1]);
            else if (w[0] == u"type")
                t.setType(w[1].toInt(), w[2]);
            else if (w[0] == u"amount")
                t.setAmount(w[1].toInt(), w[2]);
            else if (w[0] == u"tendered")
                t.setTendered(w[1].toInt(), w[2]);
            else if (w[0] == u"remove")
                t.removeTender(w[1].toInt());
            else
                QFAIL(qPrintable(step));
        }
        QCOMPARE(rowsOf(t.billTenders()), rows);
        QCOMPARE(t.change().toString(), change);
        QCOMPARE(t.problem(), problem);
        // An empty problem and a balanced bill must mean the same, and the bill page must allow
        // confirming in exactly those cases.
        QCOMPARE(t.balanced(), problem.isEmpty());
        QCOMPARE(m_bed->state->canConfirm(), problem.isEmpty());
        QCOMPARE(texts(t.quickAmounts()), quick);
        // Two rows make it "split" even while one of them is still 0.00, as in the row "a part of
        // nothing".
        QCOMPARE(t.payType(), pay);
    }

    // A row that follows the total follows a discount; a new order starts afresh.
    void followsTheOrder()
    {
        offerTenders(true);
        openOrder(u"200.00"_s);
        // With 50 typed on the card, cash follows with 150.00, and 200 is handed over for it.
        m_tenders->addTender(u"card"_s);
        m_tenders->setAmount(1, u"50"_s);
        m_tenders->setTendered(0, u"200"_s);
        // Ten percent off 200.00 leaves 180.00. The typed card part stays at 50.00, cash drops to
        // 130.00, and the change grows to 200.00 - 130.00 = 70.00.
        m_bed->pos().addDiscountToOrder(10);
        QCOMPARE(rowsOf(m_tenders->billTenders()),
                 (QStringList{u"cash 130.00/200.00"_s, u"card 50.00"_s}));
        QCOMPARE(m_tenders->change().toString(), u"70.00"_s);

        // Opening S-2 must drop the card row and the typed cash of the order before, leaving one
        // cash row that covers the new total.
        QVERIFY(m_bed->pos().createOrder(SaleAnswers::created("S-2")));
        QVERIFY(m_bed->pos().updateOrder(SaleAnswers::update()));
        QCOMPARE(rowsOf(m_tenders->billTenders()), QStringList{u"cash 200.00/200.00"_s});
    }

    // What the bill sends: with the capability the tenders, amounts as two-decimal text, "pay"
    // the one type or "split"; without it the body is as it always was.
    void billBody_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("body"); // "pay" and "tenders" of the bill
        // UPI takes the typed 100 and cash the other 100.00. The reference is typed with spaces
        // around it and must be sent without them.
        QTest::newRow("split with change")
            << true
            << uR"({"pay":"split","tenders":[{"type":"cash","amount":"100.00","tendered":"500.00"},
                  {"type":"upi","amount":"100.00","ref":"412345678901"}]})"_s;
        QTest::newRow("without the capability") << false << uR"({"pay":"cash"})"_s;
    }
    void billBody()
    {
        QFETCH(bool, offered);
        QFETCH(QString, body);
        offerTenders(offered);
        openOrder(u"200.00"_s);
        // The same steps run in both rows. Without the capability they must leave no trace in the
        // request: no tenders, and "pay" stays "cash".
        m_tenders->addTender(u"upi"_s);
        m_tenders->setAmount(1, u"100"_s);
        m_tenders->setRef(1, u" 412345678901 "_s);
        m_tenders->setTendered(0, u"500"_s);
        m_bed->server.answer("POST", "pos/generate-bill",
                             {200, SaleAnswers::update({{"status", "invoiced"}}).dump()});
        m_bed->server.clearRequests();
        m_bed->state->_generateBill();
        QTRY_VERIFY(!m_bed->state->billing());
        QCOMPARE(m_bed->pos().order()->saleStatus(), u"invoiced"_s);

        QCOMPARE(m_bed->server.requests().size(), 1u);
        const Json sent = Json::parse(m_bed->server.requests().at(0).body);
        Json got = Json::object();
        // Only keys that were really sent are copied, so a "tenders" member sent without the
        // capability makes the comparison fail.
        for (const char *key : {"pay", "tenders"}) {
            if (sent.contains(key))
                got[key] = sent[key];
        }
        // Comparing parsed JSON ignores spacing but not types: an amount sent as the number 100.0
        // would not equal the text "100.00".
        QCOMPARE(got, Json::parse(body.toStdString()));
        // The figures go as they always did, and the receipt names how it was paid.
        QCOMPARE(sent.value("total", 0.0), 200.0);
        QCOMPARE(m_bed->pos().order()->payType(), offered ? u"split"_s : u"cash"_s);
    }

    // A refused bill is said on the page in words the cashier can act on; nothing is shown as
    // billed and the order stays a draft that may be confirmed again.
    void refusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        // For an error code the page knows, its own wording replaces the server's message, so the
        // 199.00 is not shown.
        QTest::newRow("tenders mismatch")
            << 400 << uR"({"error":"tenders_mismatch","message":"the tenders add up to 199.00"})"_s
            << u"Bill refused: the tenders do not add up to the total. Check the amounts and"
               " confirm again."_s;
        QTest::newRow("tendered short")
            << 400 << uR"({"status":400,"error":"tendered_short","message":"short"})"_s
            << u"Bill refused: the cash handed over is less than its part of the bill."_s;
        // A code without wording of its own falls back to the server's message behind "Bill
        // refused: ".
        QTest::newRow("another refusal, its message")
            << 409 << uR"({"error":"totals_mismatch","message":"the figures differ"})"_s
            << u"Bill refused: the figures differ"_s;
        // Status 200 does not make it a bill; the error member is treated like the refusal with
        // status 400.
        QTest::newRow("error member in a 200")
            << 200 << uR"({"error":"tenders_mismatch"})"_s
            << u"Bill refused: the tenders do not add up to the total. Check the amounts and"
               " confirm again."_s;
        // An error page says nothing the cashier can act on: the toast alone tells it.
        QTest::newRow("gateway page") << 502 << u"<html>Bad gateway</html>"_s << QString();
    }
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        offerTenders(true);
        openOrder(u"200.00"_s);
        // Typed before the refusal so that the test can tell later whether it was kept.
        m_tenders->setTendered(0, u"500"_s);
        m_bed->server.answer("POST", "pos/generate-bill", {status, answer.toStdString()});
        QSignalSpy toasts(&m_bed->services->toasts(), &Toasts::toastRequested);

        m_bed->state->_generateBill();
        QTRY_VERIFY(!m_bed->state->billing());
        QCOMPARE(m_bed->state->refusal(), shown);
        QCOMPARE(m_bed->pos().order()->saleStatus(), u"draft"_s);
        QVERIFY(!m_bed->state->canPrint());
        QVERIFY(m_bed->state->canConfirm());
        // The toast comes in every case, also for the gateway page, where the refusal text stays
        // empty.
        QTRY_COMPARE(toastTexts(toasts), QStringList{GenerateBillState::billNotGenerated});
        // The tenders stay as typed, to be put right.
        QCOMPARE(m_tenders->change().toString(), u"300.00"_s);

        // The next try clears it; a bill that goes through leaves nothing said.
        m_bed->server.answer("POST", "pos/generate-bill",
                             {200, SaleAnswers::update({{"status", "invoiced"}}).dump()});
        m_bed->state->_generateBill();
        // Read straight after the call, before the event loop can deliver an answer: the old
        // refusal has to go when the new try starts, not when it succeeds.
        QVERIFY(m_bed->state->refusal().isEmpty());
        QTRY_COMPARE(m_bed->pos().order()->saleStatus(), u"invoiced"_s);
        QVERIFY(m_bed->state->refusal().isEmpty());
    }

private:
    // Sets the server's answer to the capabilities call, has it fetched again and waits until the
    // tenders have taken it in.
    void offerTenders(bool offered)
    {
        FixtureServer &server = m_bed->server;
        server.answer("GET", "pos/capabilities",
                      offered ? FixtureServer::Answer{200, R"({"invoice":true,"tenders":true})"}
                              : FixtureServer::Answer{404, R"({"status":404})"});
        Capabilities &capabilities = m_bed->services->capabilities();
        capabilities.refresh();
        // Waiting for the request matters when nothing is offered: offered() may be false already,
        // and the next wait would then pass before the call was even made.
        QTRY_VERIFY(!server.requests().empty());
        QTRY_COMPARE(m_tenders->offered(), offered);
        // Forgets the capabilities request, so that tests counting requests see only their own.
        server.clearRequests();
    }

    // The order is created first and then given its subtotal by an update, the same way a server's
    // answer is applied. No discount is set, so subtotal and total are equal.
    void openOrder(const QString &subTotal)
    {
        QVERIFY(m_bed->pos().createOrder(SaleAnswers::created()));
        QVERIFY(
            m_bed->pos().updateOrder(SaleAnswers::update({{"sub_total", subTotal.toStdString()}})));
    }

    std::unique_ptr<SaleBed<GenerateBillState>> m_bed;
    std::unique_ptr<TenderState> m_tenders;
};

QTEST_MAIN(TestTenders)
#include "tst_tenders.moc"
