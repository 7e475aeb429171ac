/*
 * Checks which toasts, requests and order changes follow when the panel's actions run against a
 * fixture HTTP server. Each test gets a fresh bed that holds the panel state, the services and the
 * server. A test brings the order into the wanted state through PosProvider, sets the server's
 * answer, attaches its spies and only then triggers the action. Answers arrive through the event
 * loop, so outcomes are waited for and not read at once. The tables pair an order status and an
 * answer with the expected toast, so a further case can be one more row.
 */
#include "layout/panel_right/panel_right.h"
#include "sale_test_bed.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Start = std::function<void(PanelRightPageState &)>;

// Turns the name in a data row into a call that the test runs later on its own panel. Whatever is
// not matched falls through to the barcode call, so a new operation needs its own branch above it.
Start operation(const QString &name)
{
    if (name == u"add")
        return [](PanelRightPageState &s) { s._addItems(12); };
    if (name == u"decrease")
        return [](PanelRightPageState &s) { s._decreaseItem(12); };
    if (name == u"remove")
        return [](PanelRightPageState &s) { s._removeItem(12); };
    return [](PanelRightPageState &s) { s._addItemsByBarcode(u"8901 x"_s); };
}

} // namespace

class TestPanelRight : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() { m_bed = std::make_unique<SaleBed<PanelRightPageState>>(); }
    void cleanup() { m_bed.reset(); }

    // The toast tells what happened, and only once it has: never a success before the answer.
    void lineToastsByStatusAndOutcome_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("status"); // of the open order; empty: none open
        QTest::addColumn<int>("answer");     // 0: well-formed order; else an HTTP status
        QTest::addColumn<QString>("toast");

        // The "cannot be" texts belong to actions stopped before anything is sent, because no
        // draft is open.
        QTest::newRow("add, no order") << u"add"_s << QString() << 0 << u"Item cannot be added"_s;
        QTest::newRow("decrease, cancelled")
            << u"decrease"_s << u"cancelled"_s << 0 << u"Item cannot be decreased"_s;
        QTest::newRow("remove, invoiced")
            << u"remove"_s << u"invoiced"_s << 0 << u"Item cannot be Removed"_s;
        QTest::newRow("barcode, no order")
            << u"barcode"_s << QString() << 0 << u"Item cannot be added"_s;
        QTest::newRow("add, applied") << u"add"_s << u"draft"_s << 0 << u"Item Added"_s;
        QTest::newRow("decrease, applied")
            << u"decrease"_s << u"draft"_s << 0 << u"Item decreased"_s;
        QTest::newRow("remove, applied") << u"remove"_s << u"draft"_s << 0 << u"Item Removed"_s;
        QTest::newRow("barcode, applied") << u"barcode"_s << u"draft"_s << 0 << u"Item Added"_s;
        // The "not added", "not decreased" and "not removed" texts mean that the request was sent
        // and failed.
        QTest::newRow("add, server error") << u"add"_s << u"draft"_s << 500 << u"Item not added"_s;
        QTest::newRow("decrease, nonsense answer")
            << u"decrease"_s << u"draft"_s << 299 << u"Item not decreased"_s;
        QTest::newRow("remove, hung up")
            << u"remove"_s << u"draft"_s << -1 << u"Item not removed"_s;
        QTest::newRow("barcode, unknown code")
            << u"barcode"_s << u"draft"_s << 404 << u"Item not added"_s;
    }

    void lineToastsByStatusAndOutcome()
    {
        QFETCH(QString, op);
        QFETCH(QString, status);
        QFETCH(int, answer);
        QFETCH(QString, toast);

        PosProvider &pos = m_bed->pos();
        // With an empty status no order is opened, which is the "no order" case.
        if (!status.isEmpty()) {
            QVERIFY(pos.createOrder(SaleAnswers::created()));
            QVERIFY(pos.updateOrder(SaleAnswers::update({{"status", status.toStdString()}})));
        }
        // The answer has two lines where the open order has one, even for decrease and remove. A
        // count of 2 therefore shows that the lines were taken from the answer and not worked out
        // in the panel.
        FixtureServer::Answer reply{200, SaleAnswers::update({{"sub_total", "290.00"}}, 2).dump()};
        reply.delayMs = 150;
        // The answer column also holds two markers that are never sent as a status: -1 drops the
        // connection, and 299 keeps status 200 but sends a sale with nothing except its status.
        // Other non-zero values replace the whole answer, delay included.
        if (answer == -1)
            reply.hangUp = true;
        else if (answer == 299)
            reply.body = R"({"sale":{"status":"draft"}})";
        else if (answer != 0)
            reply = {answer, R"({"message":"no"})"};
        m_bed->server.answerOthers(reply);
        const bool sends = status == PosProvider::draft;

        const qsizetype linesBefore = pos.order()->orderDetailsList().size();
        QSignalSpy toasts(&m_bed->services->toasts(), &Toasts::toastRequested);
        operation(op)(*m_bed->state);
        if (sends)
            QCOMPARE(toasts.size(), 0); // still waiting for the back end
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), toast);
        // An action refused on the spot must not reach the server at all.
        QCOMPARE(m_bed->server.requests().size(), sends ? 1u : 0u);
        const bool applied = sends && answer == 0;
        // After a failure the lines stay as they were before the action.
        QCOMPARE(pos.order()->orderDetailsList().size(), applied ? 2 : linesBefore);
    }

    // The panel may be swiped away before the answer: the outcome still reaches the cashier.
    void anAnswerAfterThePanelIsGone()
    {
        PosProvider &pos = m_bed->pos();
        QVERIFY(pos.createOrder(SaleAnswers::created()));
        m_bed->server.answerOthers(
            {200, SaleAnswers::update().dump(), "application/json", {}, false, 150});
        QSignalSpy toasts(&m_bed->services->toasts(), &Toasts::toastRequested);
        m_bed->state->_addItems(12);
        // Destroys the panel while its request is unanswered. The services stay alive in the bed,
        // so the toast can still be raised and the spy remains valid.
        m_bed->state.reset();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), u"Item Added"_s);
    }

    void cancelling_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("status"); // afterwards
        QTest::addColumn<QStringList>("toasts");
        // A successful cancel raises no toast; the changed status is the only sign.
        QTest::newRow("cancelled") << true << 200 << u"cancelled"_s << QStringList();
        QTest::newRow("gateway error page")
            << true << 502 << u"draft"_s << QStringList{u"Order not cancelled"_s};
        // The 200 is never used here, since without an order nothing is sent.
        QTest::newRow("no order") << false << 200 << QString()
                                  << QStringList{u"Order not cancelled"_s};
    }

    void cancelling()
    {
        QFETCH(bool, open);
        QFETCH(int, httpStatus);
        QFETCH(QString, status);
        QFETCH(QStringList, toasts);

        PosProvider &pos = m_bed->pos();
        if (open)
            QVERIFY(pos.createOrder(SaleAnswers::created()));
        // The success body also goes out as text/html, so a cancel must not depend on the content
        // type to count as accepted.
        m_bed->server.answerOthers(
            {httpStatus, httpStatus == 200 ? R"({"success":true})" : "<html>", "text/html"});
        QSignalSpy shown(&m_bed->services->toasts(), &Toasts::toastRequested);
        QSignalSpy draftChanged(m_bed->state.get(), &PanelRightPageState::draftChanged);
        m_bed->state->_cancelOrder();
        QTRY_COMPARE(m_bed->server.requests().size(), open ? 1u : 0u);
        QTRY_COMPARE(pos.order()->saleStatus(), status);
        QTRY_COMPARE(shown.size(), toasts.size());
        // Where no toast is expected, the wait above passes at once; the pause gives a stray one
        // time to appear.
        QTest::qWait(50);
        QCOMPARE(toastTexts(shown), toasts);
        QCOMPARE(m_bed->state->draft(), status == PosProvider::draft);
        // The signal fires once when the draft is cancelled, and not at all when the order stays a
        // draft or none was open.
        QCOMPARE(draftChanged.size(), status == u"cancelled" ? 1 : 0);
    }

    void openedDateHasNoLeadingZeros()
    {
        // The date comes from the panel and not from the clock, so a run across midnight cannot
        // fail. The fifth of March must begin "5-3-" and not "05-03-".
        const QDate today = m_bed->state->openedAt().date();
        QCOMPARE(m_bed->state->openedDate(),
                 u"%1-%2-%3"_s.arg(today.day()).arg(today.month()).arg(today.year()));
    }

private:
    std::unique_ptr<SaleBed<PanelRightPageState>> m_bed;
};

QTEST_MAIN(TestPanelRight)
#include "tst_panel_right.moc"
