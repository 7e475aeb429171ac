// Every order call refused by the back end: the order stays exactly as the cashier saw it, and
// the page says the change did not happen.
#include "layout/panel_right/panel_right.h"
#include "pages/create_order_form.h"
#include "pages/pos/generate_bill.h"
#include "sale_test_bed.h"
#include "wait.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// What the cashier sees of the open order.
QString shown(const OrderModel &order)
{
    // Chained arg calls fill the lowest-numbered markers still left, so the calls must keep the
    // order of %1 to %8: three texts, the percentage, three texts, the line count. The percent
    // sign after %4 has no digit behind it and stays as text, giving "disc=10%/4.53".
    return u"%1 %2 sub=%3 disc=%4%/%5 total=%6 pay=%7 lines=%8"_s
        .arg(order.saleNo(), order.saleStatus(), order.subTotal().toString())
        .arg(order.discountPercent())
        .arg(order.discountTotal().toString(), order.totalAmount().toString(), order.payType())
        .arg(order.orderDetailsList().size());
}

// Goes into the server's 409 answer and into the expected cancel message, so the two cannot drift
// apart.
const std::string notDraft = "the order is invoiced and can no longer change";

} // namespace

class TestOrderRefusals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode sends QStandardPaths to separate test locations, which keeps the user's own
    // settings and data out of the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test runs this before each data row too, so the request log and the order start fresh for
    // every refusal.
    void init()
    {
        m_bed = std::make_unique<SaleBed<PanelRightPageState>>();
        // m_bill lives as long as the test object while the bed is replaced, so it has to be
        // pointed at the new bed each time.
        m_bill.setPos(&m_bed->pos());
        m_bill.setProperty("toasts", QVariant::fromValue(&m_bed->services->toasts()));
        m_form = std::make_unique<CreateOrderFormState>();
        m_form->setProperty("network", QVariant::fromValue(&m_bed->services->network()));
        m_form->setProperty("pos", QVariant::fromValue(&m_bed->pos()));
    }

    // The form holds pointers into the bed and is destroyed first; m_bill outlives the bed, so it
    // is detached from the order provider before that goes.
    void cleanup()
    {
        m_form.reset();
        m_bill.setPos(nullptr);
        m_bed.reset();
    }

    void aRefusalIsNeverApplied_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("httpStatus");
        /// Besides the refusal, the answer carries what a success would (an order, a sale number).
        QTest::addColumn<bool>("withOrder");
        QTest::addColumn<QString>("message");

        struct Call
        {
            const char *name;
            const char *path;
            QString refused;
        };
        // The loop below recognises the cancel by this text, not by the row's name.
        const QString notCancelled = PanelRightPageState::orderNotCancelled;
        const QList<Call> calls{
            {"add", "pos/add-items-list", PanelRightPageState::itemNotAdded},
            {"add by barcode", "pos/add-items-list-barcode", PanelRightPageState::itemNotAdded},
            {"decrease", "pos/decrease-items-list", PanelRightPageState::itemNotDecreased},
            {"remove", "pos/delete-items-list", PanelRightPageState::itemNotRemoved},
            {"cancel", "pos/cancel-order", notCancelled},
            {"bill, with its discount and pay type", "pos/generate-bill",
             GenerateBillState::billNotGenerated},
            {"create order", "pos/create-order", CreateOrderFormState::orderNotCreated},
        };
        // Seven calls with three kinds of refusal each make 21 rows.
        for (const Call &call : calls) {
            // The reason reaches the cashier where a message has room for it: the cancel.
            const QString withReason =
                call.refused == notCancelled
                    ? notCancelled + u": "_s + QString::fromStdString(notDraft)
                    : call.refused;
            QTest::addRow("%s: 409 with a reason", call.name)
                << QString::fromLatin1(call.name) << QByteArray(call.path) << 409 << false
                << withReason;
            // This answer has an error code but no message, so even the cancel is expected to show
            // its plain text.
            QTest::addRow("%s: 422 carrying an order", call.name)
                << QString::fromLatin1(call.name) << QByteArray(call.path) << 422 << true
                << call.refused;
            // The HTTP status says success and an order is there to read; only the error member
            // tells that it is a refusal.
            QTest::addRow("%s: error member in a 200", call.name)
                << QString::fromLatin1(call.name) << QByteArray(call.path) << 200 << true
                << call.refused;
        }
    }

    void aRefusalIsNeverApplied()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, path);
        QFETCH(int, httpStatus);
        QFETCH(bool, withOrder);
        QFETCH(QString, message);

        PosProvider &pos = m_bed->pos();
        // Subtotal, discount and pay type are all set before the snapshot, so that a refused
        // answer overwriting one of them shows up in the comparison at the end.
        QVERIFY(pos.createOrder(SaleAnswers::created()));
        QVERIFY(pos.updateOrder(SaleAnswers::update({{"sub_total", "45.25"}})));
        pos.addDiscountToOrder(10);
        pos.addPayType(u"card"_s);
        const QString before = shown(*pos.order());

        Json body = Json::object();
        if (withOrder) {
            // The order in the refusal differs from the open one on purpose: sale number S-2 for a
            // create, otherwise cancelled, 1.00 and three lines. Applying any of it would alter
            // shown().
            body = call == u"create order"
                       ? SaleAnswers::created("S-2")
                       : SaleAnswers::update({{"status", "cancelled"}, {"sub_total", "1.00"}}, 3);
            body["error"] = "locked";
        } else {
            body = Json{{"status", httpStatus}, {"error", "not_draft"}, {"message", notDraft}};
        }
        m_bed->server.answerOthers({httpStatus, body.dump()});

        // The spies are attached after the setup calls, so what those calls emit is not counted.
        QSignalSpy toasts(&m_bed->services->toasts(), &Toasts::toastRequested);
        QSignalSpy changed(&pos, &PosProvider::changed);
        PanelRightPageState &panel = *m_bed->state;
        if (call == u"add")
            panel._addItems(12);
        else if (call == u"add by barcode")
            panel._addItemsByBarcode(u"8901"_s);
        else if (call == u"decrease")
            panel._decreaseItem(12);
        else if (call == u"remove")
            panel._removeItem(12);
        else if (call == u"cancel")
            panel._cancelOrder();
        else if (call.startsWith(u"bill"))
            m_bill._generateBill();
        else {
            m_form->contactEdited(u"9876543210"_s);
            m_form->nameEdited(u"Ravi"_s);
            // A form that declined to submit would not be submitting, and the wait below would
            // pass without any request; hence the check here.
            QVERIFY(m_form->submit());
        }

        // The form keeps its error on itself, while the other calls report through a toast. Either
        // one also marks the moment the answer has been handled.
        if (call == u"create order") {
            QTRY_VERIFY(!m_form->isSubmitting());
            QCOMPARE(m_form->submitError(), message);
        } else {
            QTRY_COMPARE(toasts.size(), 1);
            QCOMPARE(toasts.at(0).at(0).toString(), message);
        }
        const auto requests = m_bed->server.requests();
        // One request in all: the refusal is not retried, and the bill's discount and pay type
        // cause no calls of their own.
        QCOMPARE(requests.size(), 1u);
        QCOMPARE(QByteArray::fromStdString(requests.front().target), "/pos/api/web/v1/" + path);
        QCOMPARE(shown(*pos.order()), before);
        // Catches a change that was applied and then taken back, which comparing the two texts
        // would miss.
        QCOMPARE(changed.size(), 0);
        // The cashier can still confirm the bill or go on editing the draft after the refusal.
        QVERIFY(m_bill.canConfirm());
        QVERIFY(panel.draft());
    }

    // The cashier cancels while the bill is on its way: the bill is applied, and the cancel,
    // no longer for a draft, is not sent; the order stays billed and printable.
    void aCancelQueuedBehindTheBill()
    {
        PosProvider &pos = m_bed->pos();
        QVERIFY(pos.createOrder(SaleAnswers::created()));
        QVERIFY(pos.updateOrder(SaleAnswers::update({{"sub_total", "45.25"}})));
        pos.addDiscountToOrder(10);
        // The answer is held back so that the cancel is pressed while the bill is in flight. Its
        // figures agree with the 10% discount: 4.525 on 45.25 becomes 4.53, leaving 40.72.
        m_bed->server.answer("POST", "pos/generate-bill",
                             {200,
                              SaleAnswers::update({{"status", "invoiced"},
                                                   {"sub_total", "45.25"},
                                                   {"discount_percent", "10.00"},
                                                   {"discount_total", "4.53"},
                                                   {"total_amount", 40.72}})
                                  .dump(),
                              "application/json",
                              {},
                              false,
                              200});
        // Set only to expose a cancel that is sent after all: there would be a second request, and
        // the toast would carry the reason "billed".
        m_bed->server.answer("POST", "pos/cancel-order",
                             {409, R"({"error":"not_draft","message":"billed"})"});
        QSignalSpy toasts(&m_bed->services->toasts(), &Toasts::toastRequested);

        m_bill._generateBill();
        m_bed->state->_cancelOrder(); // pressed before the bill's answer
        // Proves that the bill was still unanswered when the cancel was pressed.
        QVERIFY(m_bill.billing());
        QTRY_COMPARE(toasts.size(), 1);
        QTRY_VERIFY(!m_bill.billing());

        // The plain text without a reason, and the only toast: the bill that went through adds
        // none.
        QCOMPARE(toastTexts(toasts), QStringList{PanelRightPageState::orderNotCancelled});
        QCOMPARE(m_bed->server.requests().size(), 1u);
        QCOMPARE(shown(*pos.order()),
                 u"S-1 invoiced sub=45.25 disc=10%/4.53 total=40.72 pay=cash lines=1"_s);
        QVERIFY(m_bill.canPrint());
        QVERIFY(!m_bed->state->draft()); // "Cancel Order" is off now
    }

private:
    // Members are destroyed in reverse order, so the form and the bill go before the bed they
    // point into.
    std::unique_ptr<SaleBed<PanelRightPageState>> m_bed;
    GenerateBillState m_bill;
    std::unique_ptr<CreateOrderFormState> m_form;
};

QTEST_MAIN(TestOrderRefusals)
#include "tst_order_refusals.moc"
