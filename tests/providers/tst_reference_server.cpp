// The data layer against the real reference back end: every record the server sends must convert,
// a whole sale must go through the holders, the figures of a sale must agree to the paisa on
// screen, in the bill sent, in the books and on the receipt, and a refusal must never be applied.
#include "fault_proxy.h"
#include "models/customer_model.h"
#include "models/json_conversions.h"
#include "models/order_model.h"
#include "models/product_model.h"
#include "printing/receipt.h"
#include "providers/categories_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_units_provider.h"
#include "test_services.h"
#include "utils/auth_utils.h"
#include "utils/network_utils.h"
#include "wait.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The same two values go to the server through its environment and into the login call in
// initTestCase, so changing them here keeps both ends matched.
const QString contact = u"9876500042"_s;
const QString password = u"ref-test-1"_s;

/// The amount at the right of the receipt line that starts with `label`, sign included.
QString receiptFigure(const Receipt &receipt, const QString &label)
{
    // The first matching line wins, and its last space-separated piece is the amount, whatever the
    // padding between. The match is case sensitive, so "TOTAL" does not pick up the "Subtotal"
    // line.
    for (const ReceiptLine &line : receipt.lines()) {
        if (line.text.startsWith(label))
            return line.text.split(u' ', Qt::SkipEmptyParts).last();
    }
    // Returning text that names the label, not an empty string, makes a failed comparison show
    // which receipt line was absent.
    return u"(no line %1)"_s.arg(label);
}

/// The JSON body of the last request to `path` that the proxy saw.
Json lastBodyTo(const FaultProxy &proxy, const std::string &path)
{
    const auto requests = proxy.requests();
    // The search runs from the newest request back, because earlier tests and data rows have
    // already sent requests to the same paths.
    for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
        const auto headEnd = it->find("\r\n\r\n");
        // The spaces on both sides make the whole path match, so a longer path with the same
        // beginning is passed over. The body starts four characters after headEnd, past the blank
        // line. Parsing without exceptions turns a malformed body into a discarded value, which is
        // not an object.
        if (it->find(" /pos/api/web/v1/" + path + " ") != std::string::npos &&
            headEnd != std::string::npos)
            return Json::parse(it->substr(headEnd + 4), nullptr, false);
    }
    // A null Json is not an object either, so one is_object() check in the caller covers both no
    // request and an unreadable body.
    return {};
}

} // namespace

// All tests share one server process, one proxy and one set of services, built in initTestCase. Qt
// Test runs the slots in the order they are declared, and the PosProvider keeps its order from one
// test to the next, so each test that changes a sale opens its own order first.
class TestReferenceServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode moves the standard paths away from the user's real settings and data. It has
        // to be on before the services are made.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());

        // Starting from the system environment keeps what the child process needs to run; only the
        // two login values are added.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"TILLWISE_DEMO_CONTACT"_s, contact);
        env.insert(u"TILLWISE_DEMO_PASSWORD"_s, password);
        m_server.setProcessEnvironment(env);
        // The server's error output goes straight to the test's own, while standard output stays
        // readable here for the line with the URL.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the system pick a free port, so the real one is known only from the server's
        // first line. The database lies in the temporary directory, so each run starts with a new
        // file.
        m_server.start(QStringLiteral(TILLWISE_SERVER_BINARY),
                       {u"--db"_s, m_dir.filePath(u"shop.sqlite"_s), u"--listen"_s,
                        u"127.0.0.1:0"_s, u"--plain-http"_s, u"--demo"_s});
        QVERIFY2(m_server.waitForStarted(), qPrintable(m_server.errorString()));
        // Its first line on standard output names the base URL.
        QDeadlineTimer deadline(20000);
        // Data may arrive with only part of a line, so the loop asks for a whole line and waits in
        // steps of 200 ms, up to 20 seconds in all.
        while (!m_server.canReadLine() && !deadline.hasExpired())
            m_server.waitForReadyRead(200);
        const QString line = QString::fromUtf8(m_server.readLine()).trimmed();
        // The prefix must be confirmed before the URL is cut out: "listening on " is 13 characters
        // long, which is the offset used below.
        QVERIFY2(line.startsWith(u"listening on "_s), qPrintable(line));
        // Every request passes a recording proxy, so a test can read what the till sent.
        const QUrl url(line.mid(13));
        m_proxy = std::make_unique<FaultProxy>("127.0.0.1", url.port(), FaultProxy::Mode::Record);
        // The services get the proxy's host and port but the server's own path, so requests keep
        // the base path that the server announced.
        m_services = makeServices(m_proxy->url(url.path()));
        QVERIFY(m_services->network().configurationProblem().isEmpty());

        // Login happens once, here. If any check in initTestCase fails, Qt Test runs none of the
        // test functions.
        const auto answer = waitFor<NetworkUtils::Decoded>([this](QObject *ctx, auto done) {
            network().authenticateUser(contact, password, ctx, done);
        });
        QVERIFY(answer && answer->hasValue());
        QString error;
        QVERIFY2(m_services->auth().insertDetails(answer->value(), &error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        // The teardown goes from client to server: the services point at the proxy and the proxy
        // at the server, so each goes before the one it talks to.
        m_services.reset();
        m_proxy.reset();
        m_server.terminate();
        // The server gets five seconds to end by itself before it is killed.
        if (!m_server.waitForFinished(5000))
            m_server.kill();
    }

    void catalogueConverts()
    {
        CategoriesProvider &categories = m_services->categories();
        QCOMPARE(complete([&](auto done) { categories.getCategoriesList(done); }), true);
        QVERIFY(!categories.categoriesList().isEmpty());
        // Loading the list also selects its first category, and the request for products by
        // category below relies on that selection.
        QCOMPARE(categories.activeCategoryId(), categories.categoriesList().first().categoryId());

        ProductUnitsProvider &units = m_services->productUnits();
        QCOMPARE(complete([&](auto done) { units.getProductUnitsList(done); }), true);
        QVERIFY(!units.productUnitsList().isEmpty());

        const auto page = waitFor<NetworkUtils::Raw>(
            [this](QObject *ctx, auto done) { network().getAllProducts(1, ctx, done); });
        QVERIFY(page && page->hasValue());
        // The total count comes in a response header, not in the body, which is why this call
        // takes the raw answer and parses the body itself.
        QVERIFY(!page->value().header("x-pagination-total-count").isEmpty());
        QString error;
        const auto products =
            listFromJson<ProductsModel>(*JsonText::parse(page->value().body), &error);
        // An empty list fails as well, since it would convert without testing a single product.
        QVERIFY2(products && !products->isEmpty(), qPrintable(error));

        const auto items = waitFor<NetworkUtils::Strict>([&](QObject *ctx, auto done) {
            network().fetchProductsByCategory(categories.activeCategoryId(), ctx, done);
        });
        QVERIFY(items && items->hasValue());
        // Only the conversion is checked here; a category without products passes.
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
        // The quotation marks in the name have to be escaped in the request body, or the server
        // could not parse it.
        const auto created = waitFor<NetworkUtils::Strict>([this](QObject *ctx, auto done) {
            network().createOrderPost(u"9876512345"_s, u"Test \"Customer\""_s, ctx, done);
        });
        QVERIFY(created && created->hasValue());
        QVERIFY(pos.createOrder(created->value()));
        QCOMPARE(pos.order()->saleStatus(), u"draft"_s);

        const int id = product.configProductId();
        // Adding the same product twice must give one line with quantity 2, not two lines, and a
        // subtotal of twice the price.
        QCOMPARE(complete([&](auto done) { pos.addItemToOrder(id, done); }), true);
        QCOMPARE(complete([&](auto done) { pos.addItemToOrder(id, done); }), true);
        QCOMPARE(pos.order()->orderDetailsList().size(), 1);
        QCOMPARE(pos.order()->orderDetailsList().first().servicesQuantity(), 2);
        QCOMPARE(pos.order()->subTotal(), product.productPrice() * 2);
        QCOMPARE(complete([&](auto done) { pos.decreaseItemToOrder(id, done); }), true);
        QCOMPARE(pos.order()->orderDetailsList().first().servicesQuantity(), 1);
        // This step depends on the product having a barcode. The decrease left the quantity at 1,
        // so the scan must find the same line and bring it back to 2. Nothing after this block
        // depends on the quantity.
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
        // Once invoiced, the order takes no more changes, so the removal must complete with false.
        QCOMPARE(complete([&](auto done) { pos.removeItemToOrder(id, done); }), false);

        // The sales list has it, and every order there converts.
        const QString saleNo = pos.order()->saleNo();
        const auto sales = waitFor<NetworkUtils::Raw>(
            [this](QObject *ctx, auto done) { network().getSalesList(1, ctx, done); });
        QVERIFY(sales && sales->hasValue());
        const Json list = *JsonText::parse(sales->value().body);
        QVERIFY(list.is_array() && !list.empty());
        QSharedPointer<OrderModel> ours;
        // The loop does not stop at our sale: each order on the page has to convert, and the first
        // that does not fails the test with its reason.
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
        // createOrder makes the second order the current one, so the cancel below acts on it and
        // not on the invoiced sale.
        QVERIFY(second && second->hasValue() && pos.createOrder(second->value()));
        QCOMPARE(complete([&](auto done) { pos.cancelOrder(done); }), true);
        QCOMPARE(pos.order()->saleStatus(), u"cancelled"_s);
    }

    // One rule, one rounding: discount = subtotal × rate, half away from zero to the paisa.
    void figuresAgreeEverywhere_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("total");
        // 10 % of 45.25 is 4.525, exactly half a paisa, which rounds up to 4.53 and leaves 40.72.
        QTest::newRow("45.25 at 10 %") << u"45.25"_s << 10.0 << u"4.53"_s << u"40.72"_s;
        QTest::newRow("55.5 at 20 %") << u"55.5"_s << 20.0 << u"11.10"_s << u"44.40"_s;
        QTest::newRow("200 at 10 %") << u"200"_s << 10.0 << u"20.00"_s << u"180.00"_s;
        // The smallest half: 10 % of 0.05 is 0.005, which becomes 0.01 and leaves 0.04.
        QTest::newRow("0.05 at 10 %") << u"0.05"_s << 10.0 << u"0.01"_s << u"0.04"_s;
        // 20 % of 99999.99 is 19999.998. Rounding to 20000.00 carries through all the digits, and
        // the total is 79999.99.
        QTest::newRow("99999.99 at 20 %")
            << u"99999.99"_s << 20.0 << u"20000.00"_s << u"79999.99"_s;
        // 20 % of 0.01 is 0.002, which rounds to nothing, so the total stays 0.01 although a rate
        // is set.
        QTest::newRow("0.01 at 20 %") << u"0.01"_s << 20.0 << u"0.00"_s << u"0.01"_s;
        QTest::newRow("no discount") << u"45.25"_s << 0.0 << u"0.00"_s << u"45.25"_s;
    }

    void figuresAgreeEverywhere()
    {
        QFETCH(QString, price);
        QFETCH(double, percent);
        QFETCH(QString, discount);
        QFETCH(QString, total);
        // Going through Money brings the price into the form the other figures use, so "55.5" is
        // compared as "55.50".
        const QString subTotal = Money::fromText(price)->toString();
        // productPriced answers 0 for any failure, so the id is checked before it is used.
        const int product = productPriced(price);
        QVERIFY(product != 0);
        QVERIFY(openOrderWith(product));
        PosProvider &pos = m_services->pos();
        pos.addDiscountToOrder(percent);
        pos.addPayType(u"card"_s);

        // The order subtotal, discount, total is shared with `expected` and with the JSON keys
        // below, because the lists are compared position by position.
        auto figures = [](const OrderModel &order) {
            return QStringList{order.subTotal().toString(), order.discountTotal().toString(),
                               order.totalAmount().toString()};
        };
        const QStringList expected{subTotal, discount, total};
        QCOMPARE(figures(*pos.order()), expected); // on screen before the bill

        QCOMPARE(complete([&](auto done) { pos.generateBill(done); }), true);
        const Json sent = lastBodyTo(*m_proxy, "pos/generate-bill");
        QVERIFY2(sent.is_object(), "the bill's body was seen");
        QStringList billed;
        for (const char *key : {"subtotal", "discounttotal", "total"}) {
            // The amounts must be written as floating-point numbers: 200 sent without a decimal
            // part would parse as an integer and fail here, as would a string.
            QVERIFY(sent[key].is_number_float());
            billed << Money::fromDouble(sent[key].get<double>())->toString();
        }
        QCOMPARE(billed, expected); // in the bill sent

        QCOMPARE(pos.order()->saleStatus(), u"invoiced"_s);
        QCOMPARE(figures(*pos.order()), expected); // the bill's answer, as shown after it
        // This reads the sale back from the server, so it checks what was stored and not what the
        // till remembers.
        const auto stored = storedSale(pos.order()->saleNo());
        QVERIFY(stored);
        QCOMPARE(stored->saleStatus(), u"invoiced"_s);
        QCOMPARE(figures(*stored), expected); // in the books

        // The receipt is made both from the order on the till and from the stored one, since a
        // reprint must show the same figures. `stored` owns the second order and outlives this
        // array.
        const OrderModel *const shownAndStored[] = {pos.order(), stored.get()};
        for (const OrderModel *order : shownAndStored) {
            const Receipt receipt = Receipt::forOrder(*order, {}, Receipt::columns80mm, false);
            QCOMPARE(receiptFigure(receipt, u"Subtotal"_s), u"Rs."_s + subTotal);
            // A discount prints with the minus before the currency, as in "-Rs.4.53", but a zero
            // one as "Rs.0.00". The row of 0.01 at 20 % also takes the unsigned form, because its
            // discount rounds to 0.00.
            QCOMPARE(receiptFigure(receipt, u"Discount"_s),
                     (discount == u"0.00" ? u"Rs."_s : u"-Rs."_s) + discount);
            QCOMPARE(receiptFigure(receipt, u"TOTAL"_s), u"Rs."_s + total);
        }
    }

    // A second till billed the order this one still shows as a draft: the back end refuses
    // every change, and the order stays exactly as it was shown.
    void refusalsLeaveTheOrder_data()
    {
        QTest::addColumn<QString>("call");
        // The text serves both as the row's name and as the value that picks the branch in the
        // test.
        for (const char *call : {"add", "add by barcode", "decrease", "remove", "cancel", "bill"})
            QTest::newRow(call) << QString::fromLatin1(call);
    }

    void refusalsLeaveTheOrder()
    {
        QFETCH(QString, call);
        const int product = productPriced(u"12.50"_s);
        QVERIFY(product != 0);
        QVERIFY(openOrderWith(product));
        PosProvider &pos = m_services->pos();
        const QString saleNo = pos.order()->saleNo();
        // The copy is fetched before the bill, so it still says draft. Loading it after the bill
        // puts the till behind the server; fetched later, it would already be invoiced.
        const auto stale = storedSale(saleNo);
        QVERIFY(stale);
        QCOMPARE(complete([&](auto done) { pos.generateBill(done); }), true); // the other till
        pos.loadOrder(stale);
        // The discount gives the order a figure to lose: 10 % of 12.50 is 1.25, leaving 11.25. A
        // refusal that reset the order would show up in the comparison.
        pos.addDiscountToOrder(10);
        QCOMPARE(pos.order()->saleStatus(), u"draft"_s);
        auto shown = [&pos] {
            const OrderModel &o = *pos.order();
            return QStringList{o.saleStatus(), o.subTotal().toString(),
                               o.discountTotal().toString(), o.totalAmount().toString(),
                               QString::number(o.orderDetailsList().size())};
        };
        const QStringList before = shown();
        // The spy starts only after the order is loaded and discounted, so the signals of that
        // setup are not counted and the expected number is zero.
        QSignalSpy changed(&pos, &PosProvider::changed);

        // Empty means that the callback has not run yet. Afterwards it holds the outcome and the
        // reason, which only the cancel branch fills in.
        std::optional<std::pair<bool, QString>> done;
        const auto finish = [&done](bool ok) { done.emplace(ok, QString()); };
        if (call == u"add")
            pos.addItemToOrder(product, finish);
        else if (call == u"add by barcode")
            pos.addItemToOrderByBarcode(u"0000"_s, Completion(finish));
        else if (call == u"decrease")
            pos.decreaseItemToOrder(product, finish);
        else if (call == u"remove")
            pos.removeItemToOrder(product, finish);
        else if (call == u"bill")
            pos.generateBill(finish);
        else
            pos.cancelOrder([&done](bool ok, const QString &why) { done.emplace(ok, why); });
        // This fails if the callback does not come within ten seconds, so a call that never
        // completes is not mistaken for a refusal.
        QVERIFY(spinUntilSet(done, 10000));
        QCOMPARE(done->first, false);
        QCOMPARE(shown(), before);
        QCOMPARE(changed.size(), 0);
        if (call == u"cancel")
            QCOMPARE(done->second, u"the order is invoiced and can no longer change"_s);
        // The server must still have the sale as invoiced; a refused change may not alter the
        // books either.
        const auto books = storedSale(saleNo);
        QVERIFY(books);
        QCOMPARE(books->saleStatus(), u"invoiced"_s);
    }

    // Cancel pressed while the bill is on its way: the bill is kept, the cancel is not sent.
    void aCancelQueuedBehindTheBill()
    {
        const int product = productPriced(u"7.25"_s);
        QVERIFY(product != 0);
        QVERIFY(openOrderWith(product));
        PosProvider &pos = m_services->pos();
        std::optional<bool> billed;
        std::optional<std::pair<bool, QString>> cancelled;
        pos.generateBill([&](bool ok) { billed = ok; });
        // No event loop runs between the two calls, so the cancel is asked for before any answer
        // to the bill can be handled.
        pos.cancelOrder([&](bool ok, const QString &why) { cancelled.emplace(ok, why); });
        // Both callbacks write to local variables by reference, so the wait covers the two of them
        // and not just the bill.
        QVERIFY(spinUntil([&] { return billed && cancelled; }, 10000));
        QCOMPARE(*billed, true);
        QCOMPARE(cancelled->first, false);
        QCOMPARE(pos.order()->saleStatus(), u"invoiced"_s);
        const auto books = storedSale(pos.order()->saleNo());
        QVERIFY(books);
        QCOMPARE(books->saleStatus(), u"invoiced"_s);

        // Sent all the same (another till's cancel), the back end refuses it with its reason.
        const auto refused = waitFor<NetworkUtils::Decoded>([&](QObject *ctx, auto done) {
            // Calling the network layer directly goes round the PosProvider, which would hold the
            // cancel back.
            network().cancelOrderPost(pos.order()->saleNo(), ctx, done);
        });
        QVERIFY(refused && refused->isRefused());
        QCOMPARE(refused->reason(), u"the order is invoiced and can no longer change"_s);
    }

    void aRefusedNewOrderOpensNothing()
    {
        PosProvider &pos = m_services->pos();
        // The number of the order that an earlier test left on the till.
        const QString before = pos.order()->saleNo();
        const auto refused = waitFor<NetworkUtils::Strict>([this](QObject *ctx, auto done) {
            network().createOrderPost(u"12"_s, u"Too short"_s, ctx, done);
        });
        QVERIFY(refused && refused->isRefused());
        // A refusal must come with a reason, but its wording is left open here.
        QVERIFY(!refused->reason().isEmpty());
        QCOMPARE(pos.order()->saleNo(), before);
    }

    void customerSuggestionsConvert()
    {
        const auto suggestions =
            waitFor<CustomerModel::Suggestions>([this](QObject *ctx, auto done) {
                // The digits are the start of the number used for the orders above. An empty list
                // of suggestions would pass too, as only the conversion is checked.
                CustomerModel::getCustomerSuggestions(network(), u"98765"_s, ctx, done);
            });
        QVERIFY(suggestions);
        QVERIFY2(suggestions->hasValue(), qPrintable(suggestions->reason()));
    }

private:
    NetworkUtils &network() const { return m_services->network(); }

    /// A product of this price, made on the server; its configProductId.
    int productPriced(const QString &price)
    {
        // The units and categories are loaded only when missing, so this works whether or not
        // catalogueConverts has run before.
        ProductUnitsProvider &units = m_services->productUnits();
        if (units.productUnitsList().isEmpty())
            complete([&](auto done) { units.getProductUnitsList(done); });
        CategoriesProvider &categories = m_services->categories();
        if (categories.categoriesList().isEmpty())
            complete([&](auto done) { categories.getCategoriesList(done); });
        if (units.productUnitsList().isEmpty() || categories.categoriesList().isEmpty())
            return 0;
        ProductFields fields;
        fields.name = u"Priced "_s + price;
        fields.price = price;
        // The counter keeps each SKU distinct even when a price repeats, as 45.25 does in the
        // figures test.
        fields.sku = u"P-"_s + QString::number(++m_products);
        fields.categoryId = categories.categoriesList().first().categoryId();
        fields.unitId = units.productUnitsList().first().unitId();
        const auto made = waitFor<NetworkUtils::Decoded>(
            [&](QObject *ctx, auto done) { network().createProduct(fields, ctx, done); });
        // The created product comes back inside an array, so an answer of another shape or an
        // empty array counts as a failure before element 0 is read.
        if (!made || !made->hasValue() || !made->value().is_array() || made->value().empty())
            return 0;
        const auto product = ProductsModel::fromJson(made->value()[0]);
        // Comparing as Money makes "55.5" equal to 55.50, and a product the server stored at
        // another price is turned down, since the figures of the test would not hold for it.
        return product && product->productPrice() == Money::fromText(price)
                   ? product->configProductId()
                   : 0;
    }

    /// A new draft order on the till with one line of this product.
    bool openOrderWith(int configProductId)
    {
        const auto created = waitFor<NetworkUtils::Strict>([this](QObject *ctx, auto done) {
            network().createOrderPost(u"9876512345"_s, u"Paisa"_s, ctx, done);
        });
        PosProvider &pos = m_services->pos();
        // The order opens on the till only when the server has created it; a missing or refused
        // answer leaves the current order in place.
        if (!created || !created->hasValue() || !pos.createOrder(created->value()))
            return false;
        pos.addPayType(u"cash"_s); // a new order keeps the pay type on show, which may be none
        return complete([&](auto done) { pos.addItemToOrder(configProductId, done); }) == true;
    }

    /// The order as the sales list has it.
    QSharedPointer<OrderModel> storedSale(const QString &saleNo)
    {
        // Only the first page is read, which is enough for sales made moments before.
        const auto sales = waitFor<NetworkUtils::Raw>(
            [this](QObject *ctx, auto done) { network().getSalesList(1, ctx, done); });
        if (!sales || !sales->hasValue())
            return {};
        const auto list = JsonText::parse(sales->value().body);
        // A body that does not parse is treated as an empty list, so the result is the same null
        // pointer as for a sale that is not there.
        for (const Json &object : list ? *list : Json::array()) {
            auto order = OrderModel::fromJson(object);
            // Orders that do not convert are passed over here; aWholeSale is the test that insists
            // on each of them.
            if (order && order->saleNo() == saleNo)
                return order;
        }
        return {};
    }

    // Members are destroyed in reverse order, so the services go before the proxy they point at,
    // even if cleanupTestCase did not get to run.
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<AppServices> m_services;
    int m_products = 0;
    // Declared before the server process, so the directory with the database is removed only after
    // the process object is gone.
    QTemporaryDir m_dir;
    QProcess m_server;
};

// The tests need an event loop for the network and the process but no windows, so they also run on
// a machine without a display.
QTEST_GUILESS_MAIN(TestReferenceServer)
#include "tst_reference_server.moc"
