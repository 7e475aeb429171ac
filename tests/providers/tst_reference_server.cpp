// The data layer against the real reference back end: every record the server sends must convert,
// and a whole sale must go through the holders.
#include "models/customer_model.h"
#include "models/json_conversions.h"
#include "models/order_model.h"
#include "models/product_model.h"
#include "providers/categories_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_units_provider.h"
#include "utils/auth_utils.h"
#include "test_services.h"
#include "utils/network_utils.h"
#include "wait.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString contact = u"9876500042"_s;
const QString password = u"ref-test-1"_s;

} // namespace

class TestReferenceServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TILLWISE_DEMO_CONTACT"_s, contact);
        env.insert(u"TILLWISE_DEMO_PASSWORD"_s, password);
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral(TILLWISE_SERVER_BINARY),
                       {u"--db"_s, m_dir.filePath(u"shop.sqlite"_s), u"--listen"_s,
                        u"127.0.0.1:0"_s, u"--plain-http"_s, u"--demo"_s});
        QVERIFY2(m_server.waitForStarted(), qPrintable(m_server.errorString()));
        // Its first line on standard output names the base URL.
        QDeadlineTimer deadline(20000);
        while (!m_server.canReadLine() && !deadline.hasExpired())
            m_server.waitForReadyRead(200);
        const QString line = QString::fromUtf8(m_server.readLine()).trimmed();
        QVERIFY2(line.startsWith(u"listening on "_s), qPrintable(line));
        m_services = makeServices(QUrl(line.mid(13)));
        QVERIFY(m_services->network().configurationProblem().isEmpty());

        const auto answer = waitFor<NetworkUtils::Decoded>([this](QObject *ctx, auto done) {
            network().authenticateUser(contact, password, ctx, done);
        });
        QVERIFY(answer && answer->hasValue());
        QString error;
        QVERIFY2(m_services->auth().insertDetails(answer->value(), &error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        m_services.reset();
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }

    void catalogueConverts()
    {
        CategoriesProvider &categories = m_services->categories();
        QCOMPARE(complete([&](auto done) { categories.getCategoriesList(done); }), true);
        QVERIFY(!categories.categoriesList().isEmpty());
        QCOMPARE(categories.activeCategoryId(), categories.categoriesList().first().categoryId());

        ProductUnitsProvider &units = m_services->productUnits();
        QCOMPARE(complete([&](auto done) { units.getProductUnitsList(done); }), true);
        QVERIFY(!units.productUnitsList().isEmpty());

        const auto page = waitFor<NetworkUtils::Raw>(
            [this](QObject *ctx, auto done) { network().getAllProducts(1, ctx, done); });
        QVERIFY(page && page->hasValue());
        QVERIFY(!page->value().header("x-pagination-total-count").isEmpty());
        QString error;
        const auto products =
            listFromJson<ProductsModel>(*JsonText::parse(page->value().body), &error);
        QVERIFY2(products && !products->isEmpty(), qPrintable(error));

        const auto items = waitFor<NetworkUtils::Strict>([&](QObject *ctx, auto done) {
            network().fetchProductsByCategory(categories.activeCategoryId(), ctx, done);
        });
        QVERIFY(items && items->hasValue());
        QVERIFY2(listFromJson<ProductsModel>(items->value(), &error), qPrintable(error));
    }

    void aWholeSale()
    {
        const auto defaults = waitFor<NetworkUtils::Strict>(
            [this](QObject *ctx, auto done) { network().fetchDefaultItems(ctx, done); });
        QVERIFY(defaults && defaults->hasValue());
        QString error;
        const auto products = listFromJson<ProductsModel>(defaults->value(), &error);
        QVERIFY2(products && !products->isEmpty(), qPrintable(error));
        const ProductsModel product = products->first();

        PosProvider &pos = m_services->pos();
        const auto created = waitFor<NetworkUtils::Strict>([this](QObject *ctx, auto done) {
            network().createOrderPost(u"9876512345"_s, u"Test \"Customer\""_s, ctx, done);
        });
        QVERIFY(created && created->hasValue());
        QVERIFY(pos.createOrder(created->value()));
        QCOMPARE(pos.order()->saleStatus(), u"draft"_s);

        const int id = product.configProductId();
        QCOMPARE(complete([&](auto done) { pos.addItemToOrder(id, done); }), true);
        QCOMPARE(complete([&](auto done) { pos.addItemToOrder(id, done); }), true);
        QCOMPARE(pos.order()->orderDetailsList().size(), 1);
        QCOMPARE(pos.order()->orderDetailsList().first().servicesQuantity(), 2);
        QCOMPARE(pos.order()->subTotal(), 2 * product.productPrice());
        QCOMPARE(complete([&](auto done) { pos.decreaseItemToOrder(id, done); }), true);
        QCOMPARE(pos.order()->orderDetailsList().first().servicesQuantity(), 1);
        if (!product.barcode().isEmpty()) {
            QCOMPARE(
                complete([&](auto done) { pos.addItemToOrderByBarcode(product.barcode(), done); }),
                true);
            QCOMPARE(pos.order()->orderDetailsList().first().servicesQuantity(), 2);
        }

        pos.addDiscountToOrder(10);
        pos.addPayType(u"upi"_s);
        QCOMPARE(complete([&](auto done) { pos.generateBill(done); }), true);
        QCOMPARE(pos.order()->saleStatus(), u"invoiced"_s);
        QCOMPARE(complete([&](auto done) { pos.removeItemToOrder(id, done); }), false);

        // The sales list has it, and every order there converts.
        const QString saleNo = pos.order()->saleNo();
        const auto sales = waitFor<NetworkUtils::Raw>(
            [this](QObject *ctx, auto done) { network().getSalesList(1, ctx, done); });
        QVERIFY(sales && sales->hasValue());
        const Json list = *JsonText::parse(sales->value().body);
        QVERIFY(list.is_array() && !list.empty());
        QSharedPointer<OrderModel> ours;
        for (const Json &object : list) {
            auto order = OrderModel::fromJson(object, &error);
            QVERIFY2(order, qPrintable(error));
            if (order->saleNo() == saleNo)
                ours = order;
        }
        QVERIFY2(ours, "the newest sale is on the first page");
        QCOMPARE(ours->saleStatus(), u"invoiced"_s);
        QCOMPARE(ours->payType(), u"upi"_s);

        // A second order, cancelled.
        const auto second = waitFor<NetworkUtils::Strict>([this](QObject *ctx, auto done) {
            network().createOrderPost(u"9876512345"_s, u"Test"_s, ctx, done);
        });
        QVERIFY(second && second->hasValue() && pos.createOrder(second->value()));
        QCOMPARE(complete([&](auto done) { pos.cancelOrder(done); }), true);
        QCOMPARE(pos.order()->saleStatus(), u"cancelled"_s);
    }

    void customerSuggestionsConvert()
    {
        const auto suggestions =
            waitFor<CustomerModel::Suggestions>([this](QObject *ctx, auto done) {
                CustomerModel::getCustomerSuggestions(network(), u"98765"_s, ctx, done);
            });
        QVERIFY(suggestions);
        QVERIFY2(suggestions->hasValue(), qPrintable(suggestions->reason()));
    }

private:
    NetworkUtils &network() const { return m_services->network(); }

    std::unique_ptr<AppServices> m_services;
    QTemporaryDir m_dir;
    QProcess m_server;
};

QTEST_GUILESS_MAIN(TestReferenceServer)
#include "tst_reference_server.moc"
