/*
 * Checks the bill page's state: which content it shows, what each order status allows, the billing
 * call, automatic printing and the business customer's details. A test usually puts an order into
 * the till with createOrder() and updateOrder(), which take back-end answers directly and need no
 * request. It then calls _generateBill(), which returns at once, and waits for billing() to become
 * false. The results are read from the order's status, the toasts, the body the fixture server
 * received and the jobs at the fixture printer.
 */
#include "../printing/receipt_fixture.h"
#include "fixture_printer.h"
#include "pages/pos/generate_bill.h"
#include "pages/pos/sale_format.h"
#include "printing/receipt_print_state.h"
#include "sale_test_bed.h"

#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;

class TestGenerateBill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Moves the standard paths to Qt's test locations before a test runs, so that saved files stay
    // apart from the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A new server, services and page state for each test and data row, so no order, toast or
    // request carries over.
    void init() { m_bed = std::make_unique<SaleBed<GenerateBillState>>(); }
    void cleanup() { m_bed.reset(); }

    // Chosen when the page is built, not on every change of the order.
    void contentIsChosenWhenBuilt()
    {
        using C = GenerateBillState::Content;
        PosProvider &pos = m_bed->pos();
        QCOMPARE(m_bed->state->content(), C::NoOrder);

        QVERIFY(pos.createOrder(SaleAnswers::created()));
        QCOMPARE(m_bed->state->content(), C::NoOrder);
        // The new order alone did not change the content; it is chosen again only by this call.
        // The order has no lines yet, hence NoItems and not Bill.
        m_bed->state->buildGenarateBill();
        QCOMPARE(m_bed->state->content(), C::NoItems);

        // The answer brings one sale line by default, yet the content stays at NoItems until the
        // next build.
        QVERIFY(pos.updateOrder(SaleAnswers::update()));
        QCOMPARE(m_bed->state->content(), C::NoItems);
        m_bed->state->buildGenarateBill();
        QCOMPARE(m_bed->state->content(), C::Bill);

        // A page made for an order with lines starts on the bill.
        GenerateBillState other;
        // Giving a fresh state its till is enough to choose the content, with no separate build
        // call.
        other.setPos(&pos);
        QCOMPARE(other.content(), C::Bill);
    }

    // Changing and confirming go with "draft" alone, printing with "invoiced" alone. The
    // comparison is exact, so "Draft" allows neither.
    void enablingByStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<bool>("print");
        QTest::newRow("no order") << QString() << false << false;
        QTest::newRow("draft") << u"draft"_s << true << false;
        QTest::newRow("invoiced") << u"invoiced"_s << false << true;
        QTest::newRow("cancelled") << u"cancelled"_s << false << false;
        QTest::newRow("Draft is not draft") << u"Draft"_s << false << false;
    }

    void enablingByStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, changes);
        QFETCH(bool, print);
        QSignalSpy statusChanged(m_bed->state.get(), &GenerateBillState::statusChanged);
        // An empty status stands for having no order at all, so the state is checked as it was
        // built.
        if (!status.isEmpty()) {
            QVERIFY(m_bed->pos().createOrder(SaleAnswers::created()));
            // The created order is a draft; this update puts the row's status in its place and has
            // to be announced by statusChanged.
            QVERIFY(
                m_bed->pos().updateOrder(SaleAnswers::update({{"status", status.toStdString()}})));
            QVERIFY(statusChanged.size() > 0);
        }
        QCOMPARE(m_bed->state->changesAllowed(), changes);
        QCOMPARE(m_bed->state->canConfirm(), changes);
        QCOMPARE(m_bed->state->canPrint(), print);
    }

    // One bill at a time: while the call is under way "Confirm Order  " is off, and a second
    // press sends nothing.
    void billing_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("billed") << 200 << u"invoiced"_s << QStringList();
        QTest::newRow("gateway error page")
            << 502 << u"draft"_s << QStringList{u"Bill not generated"_s};
        // The -1 is no HTTP status but a mark for this test, which turns it into a connection
        // closed without an answer.
        QTest::newRow("hung up") << -1 << u"draft"_s << QStringList{u"Bill not generated"_s};
    }

    void billing()
    {
        QFETCH(int, httpStatus);
        QFETCH(QString, status);
        QFETCH(QStringList, toasts);

        PosProvider &pos = m_bed->pos();
        QVERIFY(pos.createOrder(SaleAnswers::created()));
        QVERIFY(pos.updateOrder(SaleAnswers::update()));
        // Discount and payment type are set only in the till here. They reach the back end with
        // the bill, where the request body is checked for them.
        pos.addDiscountToOrder(10);
        pos.addPayType(u"card"_s);
        FixtureServer::Answer reply{
            httpStatus,
            SaleAnswers::update({{"status", "invoiced"}, {"discount_percent", "10"}}).dump()};
        reply.hangUp = httpStatus < 0;
        // A gateway's page is HTML and not JSON, so the failure has to be handled without a
        // readable body.
        if (httpStatus == 502)
            reply = {502, "<html>Bad gateway</html>", "text/html"};
        // Keeps the call open long enough for the checks of billing() and the second press below
        // to happen while it is under way.
        reply.delayMs = 200;
        m_bed->server.answerOthers(reply);
        QSignalSpy shown(&m_bed->services->toasts(), &Toasts::toastRequested);

        m_bed->state->_generateBill();
        QVERIFY(m_bed->state->billing());
        QVERIFY(!m_bed->state->canConfirm());
        // Must send nothing, as the request count of 1 below confirms.
        m_bed->state->_generateBill();
        QTRY_VERIFY(!m_bed->state->billing());

        QCOMPARE(m_bed->server.requests().size(), 1u);
        const Json sent = Json::parse(m_bed->server.requests().at(0).body);
        QCOMPARE(sent.value("pay", ""), "card");
        QCOMPARE(sent.value("discountpercent", 0.0), 10.0);
        QCOMPARE(pos.order()->saleStatus(), status);
        // After a failure the order is still a draft and can be confirmed again; after success
        // only printing is left.
        QCOMPARE(m_bed->state->canConfirm(), status == PosProvider::draft);
        QCOMPARE(m_bed->state->canPrint(), status == PosProvider::invoiced);
        // Gives a late toast time to appear. This matters most for the billed row, which expects
        // none and would otherwise pass too early.
        QTest::qWait(50);
        QCOMPARE(toastTexts(shown), toasts);
    }

    void billAnsweredAfterThePageIsGone()
    {
        PosProvider &pos = m_bed->pos();
        QVERIFY(pos.createOrder(SaleAnswers::created()));
        QVERIFY(pos.updateOrder(SaleAnswers::update()));
        // The last value delays the answer by 150 ms, so it arrives after the page state has been
        // destroyed.
        m_bed->server.answerOthers({500, "{}", "application/json", {}, false, 150});
        QSignalSpy shown(&m_bed->services->toasts(), &Toasts::toastRequested);
        m_bed->state->_generateBill();
        m_bed->state.reset();
        // The toast still comes: the services outlive the page, and the cashier must learn of the
        // failed bill even after leaving it.
        QTRY_COMPARE(shown.size(), 1);
    }

    // A bill that goes through prints its receipt at once when auto-print is on; a bill that
    // fails prints nothing.
    void autoPrintAfterBill_data()
    {
        // "receipts" is the number of print jobs expected: 1 only when auto-print is on and the
        // bill went through.
        QTest::addColumn<bool>("autoPrint");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<int>("receipts");
        QTest::newRow("on, billed") << true << 200 << 1;
        QTest::newRow("off, billed") << false << 200 << 0;
        QTest::newRow("on, not billed") << true << -1 << 0;
    }

    void autoPrintAfterBill()
    {
        QFETCH(bool, autoPrint);
        QFETCH(int, httpStatus);
        QFETCH(int, receipts);
        QTemporaryDir settingsDir;
        // Has to come before save() below, so that the printer settings are written to the
        // temporary directory, which is removed when the test ends.
        ReceiptFixture::useSettingsIn(settingsDir);
        FixturePrinter printer;
        PrinterSettings settings;
        settings.address = u"127.0.0.1"_s;
        // The fixture printer's own port, so the job lands there and can be counted.
        settings.port = printer.port();
        settings.autoPrint = autoPrint;
        // Saved before the print state is created, so that it finds these values whenever it reads
        // them.
        settings.save();
        ReceiptPrintState printState;
        m_bed->state->setProperty("receipts", QVariant::fromValue(&printState));
        QSignalSpy printed(&printState, &ReceiptPrintState::printed);

        PosProvider &pos = m_bed->pos();
        QVERIFY(pos.createOrder(SaleAnswers::created()));
        QVERIFY(pos.updateOrder(SaleAnswers::update()));
        FixtureServer::Answer reply{httpStatus,
                                    SaleAnswers::update({{"status", "invoiced"}}).dump()};
        reply.hangUp = httpStatus < 0;
        m_bed->server.answerOthers(reply);
        m_bed->state->_generateBill();
        QTRY_VERIFY(!m_bed->state->billing());
        // Waits for the printed signal only where a receipt is due; in the other rows it would
        // never come and the wait would fail.
        if (receipts > 0)
            QTRY_COMPARE(printed.size(), 1);
        // Leaves time for a job that should not be there, either an unwanted receipt or a second
        // copy, before the jobs are counted.
        QTest::qWait(100);
        QCOMPARE(printer.jobs().size(), receipts);
        if (receipts > 0)
            QVERIFY(printer.jobs().first().contains("Rs.200.00"));
    }

    // Discount arithmetic as the bill shows it: 200.00 at 10 % is 20.00 off, 180.00 to pay.
    void figuresAsShown()
    {
        PosProvider &pos = m_bed->pos();
        QVERIFY(pos.createOrder(SaleAnswers::created()));
        QVERIFY(pos.updateOrder(SaleAnswers::update()));
        // The answer before this gave a total of 999 and no discount. The 180.00 below therefore
        // comes from the till's own calculation on the subtotal: 200.00 less 20.00.
        pos.addDiscountToOrder(10);
        QCOMPARE(pos.order()->subTotal().toString(), u"200.00"_s);
        QCOMPARE(pos.order()->discountTotal().toString(), u"20.00"_s);
        QCOMPARE(pos.order()->totalAmount().toString(), u"180.00"_s);
        QCOMPARE(SaleFormat::percent(pos.order()->discountPercent()), u"10.0"_s);
        // The discount is worked out locally and nothing goes to the back end until the bill is
        // generated.
        QCOMPARE(m_bed->server.requests().size(), 0u);

        // Not-a-number must show as 0.0 rather than as "nan" on the bill.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const QList<QPair<double, QString>> percents = {
            {0, u"0.0"_s}, {20, u"20.0"_s}, {12.5, u"12.5"_s}, {0.1, u"0.1"_s}, {nan, u"0.0"_s},
        };
        for (const auto &[value, text] : percents)
            QCOMPARE(SaleFormat::percent(value), text);
    }

    // "Business customer": offered only by a back end that issues invoices; the GSTIN must be
    // right before the bill goes, and only the members given go with it. A back end that refuses
    // the GSTIN leaves the order a draft.
    void businessCustomer_data()
    {
        QTest::addColumn<bool>("invoices");
        QTest::addColumn<QStringList>("typed"); // GSTIN, name, address
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("httpStatus");
        // "{}" means a bill goes out without buyer members, while an empty string means that no
        // request may be sent at all.
        QTest::addColumn<QString>("sent"); // the buyer members of the bill
        QTest::addColumn<QString>("status");
        const QStringList none{QString(), QString(), QString()};
        QTest::newRow("none") << true << none << true << 200 << u"{}"_s << u"invoiced"_s;
        // The GSTIN is sent in capitals with its inner space removed, and the address without the
        // spaces around it.
        QTest::newRow("typed in lower case, padded")
            << true << QStringList{u"27aapfu 0939f1zv"_s, u"Acme Traders"_s, u" Pune "_s} << true
            << 200
            << uR"({"buyer_gstin":"27AAPFU0939F1ZV","buyer_name":"Acme Traders","buyer_address":"Pune"})"_s
            << u"invoiced"_s;
        QTest::newRow("name alone") << true << QStringList{QString(), u"Acme"_s, QString()} << true
                                    << 200 << uR"({"buyer_name":"Acme"})"_s << u"invoiced"_s;
        // Differs from the valid GSTIN only in its last character, W for V. That is enough to turn
        // confirming off and keep the bill from going.
        QTest::newRow("wrong check character")
            << true << QStringList{u"27AAPFU0939F1ZW"_s, QString(), QString()} << false << 200
            << QString() << u"draft"_s;
        QTest::newRow("refused by the back end")
            << true << QStringList{u"27AAPFU0939F1ZV"_s, QString(), QString()} << true << 400
            << uR"({"buyer_gstin":"27AAPFU0939F1ZV"})"_s << u"draft"_s;
        // What was typed neither blocks the bill nor goes with it when the back end does not offer
        // invoices.
        QTest::newRow("back end without invoices")
            << false << QStringList{u"27AAPFU0939F1ZV"_s, u"Acme"_s, QString()} << true << 200
            << u"{}"_s << u"invoiced"_s;
    }
    void businessCustomer()
    {
        QFETCH(bool, invoices);
        QFETCH(QStringList, typed);
        QFETCH(bool, confirm);
        QFETCH(int, httpStatus);
        QFETCH(QString, sent);
        QFETCH(QString, status);
        FixtureServer &server = m_bed->server;
        server.answer("GET", "pos/capabilities",
                      invoices ? FixtureServer::Answer{200, R"({"invoice":true})"}
                               : FixtureServer::Answer{404, R"({"status":404})"});
        server.answer(
            "POST", "pos/generate-bill",
            httpStatus == 200
                ? FixtureServer::Answer{200, SaleAnswers::update({{"status", "invoiced"}}).dump()}
                : FixtureServer::Answer{httpStatus, R"({"error":"invalid_gstin"})"});
        Capabilities &capabilities = m_bed->services->capabilities();
        capabilities.refresh();
        // Where no invoices are expected, the comparison below could succeed before the question
        // was even asked. Waiting for the request first makes sure it was sent.
        QTRY_VERIFY(!server.requests().empty());
        QTRY_COMPARE(capabilities.invoice(), invoices);
        BusinessCustomer customer;
        customer.setCapabilities(&capabilities);
        m_bed->state->setBuyer(&customer);
        QCOMPARE(customer.offered(), invoices);

        PosProvider &pos = m_bed->pos();
        QVERIFY(pos.createOrder(SaleAnswers::created()));
        QVERIFY(pos.updateOrder(SaleAnswers::update()));
        // Entered after the order is created, because a new order empties the customer's fields.
        customer.setGstin(typed[0]);
        customer.setName(typed[1]);
        customer.setAddress(typed[2]);
        QCOMPARE(m_bed->state->canConfirm(), confirm);
        QSignalSpy shown(&m_bed->services->toasts(), &Toasts::toastRequested);
        // Drops the capabilities request from the log, so the counts below cover the bill alone.
        server.clearRequests();
        // Called even where canConfirm() is false: the method itself must refuse, not just the
        // button.
        m_bed->state->_generateBill();
        QTRY_VERIFY(!m_bed->state->billing());
        QTest::qWait(50);
        QCOMPARE(pos.order()->saleStatus(), status);

        const auto requests = server.requests();
        // Nothing was sent, so there is no body to look into; the order's status has been checked
        // above.
        if (sent.isEmpty()) {
            QCOMPARE(requests.size(), 0u);
            return;
        }
        QCOMPARE(requests.size(), 1u);
        const Json body = Json::parse(requests.at(0).body);
        Json buyer = Json::object();
        // Picks out the buyer members only, so the bill's other members do not affect the
        // comparison. An unexpected buyer member would still make it fail.
        for (const auto &[key, value] : body.items()) {
            if (key.starts_with("buyer_"))
                buyer[key] = value;
        }
        QCOMPARE(buyer, Json::parse(sent.toStdString()));
        if (status == PosProvider::invoiced) {
            // Once billed, the details are cleared and cannot slip into the next bill.
            QVERIFY(customer.gstin().isEmpty() && customer.name().isEmpty());
        } else {
            QCOMPARE(toastTexts(shown), QStringList{GenerateBillState::billNotGenerated});
            // After a refusal the GSTIN stays as it was typed, ready to be corrected and sent
            // again.
            QCOMPARE(customer.gstin(), typed[0]);
        }
    }

    // A customer typed for one order does not go out with the next.
    void businessCustomerStaysWithItsOrder()
    {
        m_bed->server.answer("GET", "pos/capabilities", {200, R"({"invoice":true})"});
        m_bed->services->capabilities().refresh();
        QTRY_VERIFY(m_bed->services->capabilities().invoice());
        BusinessCustomer customer;
        customer.setCapabilities(&m_bed->services->capabilities());
        m_bed->state->setBuyer(&customer);
        PosProvider &pos = m_bed->pos();
        QVERIFY(pos.createOrder(SaleAnswers::created("S-1")));
        customer.setName(u"Acme"_s);
        // An update of the same order keeps the name; what clears it is the change from S-1 to S-2
        // below.
        QVERIFY(pos.updateOrder(SaleAnswers::update()));
        QCOMPARE(customer.name(), u"Acme"_s);
        QVERIFY(pos.createOrder(SaleAnswers::created("S-2")));
        QVERIFY(pos.updateOrder(SaleAnswers::update()));
        QVERIFY(customer.name().isEmpty());
    }

private:
    // SaleBed's members are destroyed in reverse order: the page state, then the services it uses,
    // then the server they talk to.
    std::unique_ptr<SaleBed<GenerateBillState>> m_bed;
};

QTEST_MAIN(TestGenerateBill)
#include "tst_generate_bill.moc"
