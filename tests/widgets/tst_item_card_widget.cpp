/*
 * Runs the item card's add action against a local HTTP fixture server and checks the toasts
 * raised, the lines left in the order and the request sent. QtTest calls init() and cleanup()
 * around every data row, so each row starts with a fresh server, services, card and toast spy, and
 * no order or recorded request carries over. The add tests put an order into the POS provider,
 * call _addItems and read the spy; the price test uses only the product model.
 */
#include "app_services.h"
#include "fixture_server.h"
#include "models/product_model.h"
#include "providers/pos_provider.h"
#include "test_services.h"
#include "widgets/item_card_widget.h"
#include "widgets/toasts.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The single saleDetails entry is what the "added" row later counts as one order line.
const std::string updateAnswer =
    R"({"sale":{"total_amount":45,"sub_total":"45.00","tds_amount":0,"discount_percent":"0",
               "discount_total":"0","status":"draft"},
        "saleDetails":[{"service_id":12,"service_name":"Tea","services_quantity":1,
                        "amount":"45.00","price":"45.00"}]})";

Json created(const char *status)
{
    return Json{{"saleno", "S-1"},
                {"customerContact", "9876543210"},
                {"customerName", "Ravi"},
                {"saleStatus", status}};
}

} // namespace

class TestItemCardWidget : public QObject
{
    Q_OBJECT

private:
    // The services are given the server's base URL and the card holds pointers into the services,
    // so these are built in this order and cleanup() resets them in reverse.
    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<ItemCardWidgetState> m_card;
    std::unique_ptr<QSignalSpy> m_toasts;

    // Returns the texts in the order they were raised. Comparing the whole list with one entry
    // therefore also proves that no second toast followed.
    QStringList toastTexts() const
    {
        QStringList texts;
        for (const auto &args : *m_toasts)
            texts << args.at(0).toString();
        return texts;
    }

private Q_SLOTS:
    // Test mode moves the standard paths to separate locations, away from the user's real settings
    // and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_server = std::make_unique<FixtureServer>();
        m_services = makeServices(m_server->baseUrl());
        m_card = std::make_unique<ItemCardWidgetState>();
        // Properties are matched by name at run time, so renaming one on the card must be repeated
        // here; the compiler will not notice.
        m_card->setProperty("pos", QVariant::fromValue(&m_services->pos()));
        m_card->setProperty("toasts", QVariant::fromValue(&m_services->toasts()));
        m_toasts = std::make_unique<QSignalSpy>(&m_services->toasts(), &Toasts::toastRequested);
    }

    void cleanup()
    {
        m_card.reset();
        m_services.reset();
        m_server.reset();
    }

    void tapIsRefusedWithoutADraftOrder_data()
    {
        QTest::addColumn<QString>("status");
        // An empty status means that no order is created at all, unlike the other rows, which have
        // an order that is no longer a draft.
        QTest::newRow("no order yet") << QString();
        QTest::newRow("invoiced") << u"invoiced"_s;
        QTest::newRow("cancelled") << u"cancelled"_s;
    }

    void tapIsRefusedWithoutADraftOrder()
    {
        QFETCH(QString, status);
        if (!status.isEmpty())
            QVERIFY(m_services->pos().createOrder(created(qPrintable(status))));
        QVERIFY(!m_card->_addItems(77));
        QCOMPARE(toastTexts(), QStringList{u"Item cannot be added"_s});
        // A request would leave through the event loop, so it gets 50 ms to show up; checked at
        // once, the list could be empty merely because nothing had run yet.
        QTest::qWait(50);
        QVERIFY(m_server->requests().empty());
    }

    void toastTellsOnceTheAnswerIsIn_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<bool>("orderAnswer");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("lines");
        QTest::newRow("added") << 200 << false << true << u"Item Added"_s << 1;
        QTest::newRow("refused") << 500 << false << false << u"Item not added"_s << 0;
        // Status and body are those of a success, so only the hang-up can cause the failure toast.
        QTest::newRow("connection dropped") << 200 << true << true << u"Item not added"_s << 0;
    }

    void toastTellsOnceTheAnswerIsIn()
    {
        QFETCH(int, status);
        QFETCH(bool, hangUp);
        QFETCH(bool, orderAnswer);
        QFETCH(QString, toast);
        QFETCH(int, lines);
        FixtureServer::Answer answer{status, orderAnswer ? updateAnswer : R"({"message":"no"})"};
        answer.hangUp = hangUp;
        // The delay keeps the answer outstanding while the checks right after the tap run.
        answer.delayMs = 100;
        m_server->answer("POST", "pos/add-items-list", answer);
        QVERIFY(m_services->pos().createOrder(created("draft")));

        // True means the request was started, not that the item was added: the failing rows expect
        // it too.
        QVERIFY(m_card->_addItems(77));
        QVERIFY(m_toasts->isEmpty()); // nothing claimed before the answer
        QTRY_COMPARE(toastTexts(), QStringList{toast});
        QCOMPARE(m_services->pos().order()->orderDetailsList().size(), lines);
        const auto requests = m_server->requests();
        // Exactly one request also shows that createOrder sends nothing and that a failed add is
        // not repeated.
        QCOMPARE(requests.size(), std::size_t(1));
        const Json body = Json::parse(requests.front().body);
        QCOMPARE(body.value("itemId", std::string()), std::string("77"));
    }

    void priceShowsItsShortestForm_data()
    {
        QTest::addColumn<QString>("price"); // as the back end sends it
        QTest::addColumn<QString>("shown");
        // Trailing zeros go but one decimal stays: "120.00" becomes "120.0" and "0" becomes "0.0".
        QTest::newRow("whole") << u"120.00"_s << u"120.0"_s;
        QTest::newRow("half") << u"99.5"_s << u"99.5"_s;
        QTest::newRow("tenths that a double cannot hold") << u"0.1"_s << u"0.1"_s;
        QTest::newRow("zero") << u"0"_s << u"0.0"_s;
        QTest::newRow("large") << u"1234567.25"_s << u"1234567.25"_s;
    }

    void priceShowsItsShortestForm()
    {
        QFETCH(QString, price);
        QFETCH(QString, shown);
        const auto product = ProductsModel::fromJson(Json{{"price", price.toStdString()}});
        QVERIFY(product);
        QCOMPARE(product->productPriceText(), shown);
    }
};

QTEST_MAIN(TestItemCardWidget)
#include "tst_item_card_widget.moc"
