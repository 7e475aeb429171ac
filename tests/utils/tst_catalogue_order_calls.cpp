/*
 * Checks the catalogue and order calls of NetworkUtils against a local FixtureServer: the exact
 * request each one sends, the kind of outcome it gives for good, garbled and missing answers, and
 * how a refused order is told from an accepted one. calls() maps a name to a Call that starts one
 * request with fixed arguments, and run() looks the name up, starts it and waits for the kind. The
 * table rows refer to calls by these names, so a new call needs an entry in the map as well as its
 * rows.
 */
#include "fixture_server.h"
#include "test_services.h"
#include "utils/network_utils.h"
#include "wait.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Kind = Outcome<Json>::Kind;

/// Starts one call and reports the kind of its outcome.
struct Call
{
    // One signature for calls that differ in their arguments and outcome types. It takes the
    // network, the context object for the callback, and the function that is told the kind.
    std::function<void(NetworkUtils &, QObject *, std::function<void(const Kind &)>)> start;
};

// Adapts a callback that only wants the kind to the handler for Outcome<T>. The Kind nested in
// each Outcome<T> is a type of its own, so the cast carries it over by value to the Kind of
// Outcome<Json>; that works only while both list the same kinds in the same order.
template <typename T> auto report(std::function<void(const Kind &)> done)
{
    return [done = std::move(done)](const Outcome<T> &outcome) {
        done(static_cast<Kind>(outcome.kind()));
    };
}

// One maker per outcome type, so the table rows stay one line each.
template <typename F> Call decoded(F f)
{
    // For calls that deliver parsed JSON. The lambda f binds the fixed arguments and gets its
    // handler already wrapped by report.
    return {[f](NetworkUtils &n, QObject *ctx, auto done) {
        f(n, ctx, report<Json>(std::move(done)));
    }};
}
// The counterpart for calls that deliver the response unparsed; only the type given to report
// differs.
template <typename F> Call raw(F f)
{
    return {[f](NetworkUtils &n, QObject *ctx, auto done) {
        f(n, ctx, report<RawResponse>(std::move(done)));
    }};
}

// Shared by createProduct and updateProduct. The values show what must survive on the way to the
// body: quotes that need escaping, the leading zero of 0902 and the trailing zero of 45.50, both
// of which a JSON number would lose.
const ProductFields tea{.barcode = u"890123"_s,
                        .categoryId = 4,
                        .description = u"Loose \"first flush\""_s,
                        .hsnCode = u"0902"_s,
                        .name = u"Green tea"_s,
                        .price = u"45.50"_s,
                        .sku = u"GT-1"_s,
                        .unitId = 2};

// Takes paise, not rupees: rupees(2000) is 20 rupees and appears in a body as 20.0.
Money rupees(qint64 paise)
{
    return Money::fromPaise(paise);
}

/// Every call of the catalogue and the order, once.
QMap<QString, Call> calls()
{
    using N = NetworkUtils;
    // Built anew for each lookup. A key with a colon and a suffix is the same call with other
    // arguments, so that it can have a row of its own.
    return {
        {u"getCategories"_s, raw([](N &n, auto c, auto d) { n.getCategories(3, c, d); })},
        {u"createCategory"_s, decoded([](N &n, auto c, auto d) {
             // The text holds one backslash, which JSON must escape as two.
             n.createCategory(u"Tea"_s, u"Leaves \\ dust"_s, u"Active"_s, c, d);
         })},
        {u"updateCategory"_s, decoded([](N &n, auto c, auto d) {
             n.updateCategory(7, u"Chá"_s, u"Leaves"_s, u"Inactive"_s, c, d);
         })},
        {u"deleteCategory"_s, raw([](N &n, auto c, auto d) { n.deleteCategory(7, c, d); })},
        {u"getAllProducts"_s, raw([](N &n, auto c, auto d) { n.getAllProducts(2, c, d); })},
        {u"createProduct"_s, decoded([](N &n, auto c, auto d) { n.createProduct(tea, c, d); })},
        {u"updateProduct"_s,
         decoded([](N &n, auto c, auto d) { n.updateProduct(9, 15, tea, c, d); })},
        {u"deleteProduct"_s, raw([](N &n, auto c, auto d) { n.deleteProduct(9, c, d); })},
        {u"fetchProductUnits"_s, decoded([](N &n, auto c, auto d) { n.fetchProductUnits(c, d); })},
        {u"fetchPosCategories"_s,
         decoded([](N &n, auto c, auto d) { n.fetchPosCategories(c, d); })},
        {u"fetchDefaultItems"_s, decoded([](N &n, auto c, auto d) { n.fetchDefaultItems(c, d); })},
        {u"fetchProductsByCategory"_s,
         decoded([](N &n, auto c, auto d) { n.fetchProductsByCategory(5, c, d); })},
        {u"searchProducts"_s,
         raw([](N &n, auto c, auto d) { n.searchProducts(u"a/b c?"_s, c, d); })},
        {u"createOrderPost"_s, decoded([](N &n, auto c, auto d) {
             n.createOrderPost(u"9876543210"_s, u"Ravi \"R\""_s, c, d);
         })},
        {u"addItemsToCart"_s,
         decoded([](N &n, auto c, auto d) { n.addItemsToCart(u"S-1"_s, 12, c, d); })},
        {u"addItemsToCartByBarcode"_s, decoded([](N &n, auto c, auto d) {
             n.addItemsToCartByBarcode(u"S-1"_s, u"0089"_s, c, d);
         })},
        {u"decreaseItemsToCart"_s,
         decoded([](N &n, auto c, auto d) { n.decreaseItemsToCart(u"S-1"_s, 12, c, d); })},
        {u"removeItemsToCart"_s,
         decoded([](N &n, auto c, auto d) { n.removeItemsToCart(u"S-1"_s, 12, c, d); })},
        {u"cancelOrderPost"_s,
         decoded([](N &n, auto c, auto d) { n.cancelOrderPost(u"S-1"_s, c, d); })},
        {u"generateBillPost"_s, decoded([](N &n, auto c, auto d) {
             // In order: discount percent, discount, payment, sale number, subtotal, tdsamount and
             // total. Here 200.0 less 20.0 gives 180.0, which fits the 10 percent, and the empty
             // amount is sent as 0.0.
             n.generateBillPost(10, rupees(2000), u"upi"_s, u"S-1"_s, rupees(20000), {},
                                rupees(18000), c, d);
         })},
        {u"generateBillPost: fractions"_s, decoded([](N &n, auto c, auto d) {
             // 5550 paise less 1110 leaves 4440, sent as 55.5, 11.1 and 44.4 without padding
             // zeros; 1235 paise needs both decimals, 12.35.
             n.generateBillPost(20, rupees(1110), u"cash"_s, u"S-1"_s, rupees(5550), rupees(1235),
                                rupees(4440), c, d);
         })},
        {u"generateBillPost: shortest forms"_s, decoded([](N &n, auto c, auto d) {
             // 0.1 + 0.2 is not the double nearest 0.3, so it takes 17 digits to write:
             // 0.30000000000000004. One paisa becomes 0.01, 453 paise 4.53, and 10000000 paise
             // 100000.0.
             n.generateBillPost(0.1 + 0.2, rupees(453), u"card"_s, u"S-1"_s, rupees(15000),
                                rupees(1), rupees(10000000), c, d);
         })},
        {u"getCustomerSuggestions"_s,
         decoded([](N &n, auto c, auto d) { n.getCustomerSuggestions(u"98/76"_s, c, d); })},
        {u"getSalesList"_s, raw([](N &n, auto c, auto d) { n.getSalesList(2, c, d); })},
    };
}

// An unknown name yields a Call with an empty function, and starting that throws
// std::bad_function_call, so a mistyped row can't pass unnoticed.
Kind run(NetworkUtils &network, const QString &name)
{
    const Call call = calls().value(name);
    return answerOf<Kind>([&](QObject *ctx, auto done) { call.start(network, ctx, done); });
}

} // namespace

class TestCatalogueOrderCalls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void requestsAreBuiltExactly_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        /// Empty: the request has no body.
        QTest::addColumn<QByteArray>("body");
        /// Empty: the request carries no header of its own.
        QTest::addColumn<QByteArray>("contentType");

        const QByteArray json = "application/json";
        // Requests with a body name the charset; those that name a type without having a body use
        // the plain form above.
        const QByteArray withBody = "application/json; charset=utf-8";
        // The end of both product bodies. It has no opening brace, so that updateProduct can put
        // configproductid in front. Bodies are compared byte for byte, hence the order of the
        // members matters; the numeric ids 4 and 2 are sent as text.
        const QByteArray product =
            // Plain literals where a body holds a backslash: moc misreads one in a raw string.
            "\"name\":\"Green tea\",\"price\":\"45.50\",\"sku\":\"GT-1\",\"category\":\"4\","
            "\"description\":\"Loose \\\"first flush\\\"\",\"product_hsncode\":\"0902\","
            "\"product_unit\":\"2\",\"barcode\":\"890123\"}";
        // Adds the row under the name of its call and puts the API path in front of the target, so
        // the rows list only what differs.
        auto row = [](const char *call, QByteArray method, QByteArray target, QByteArray body,
                      QByteArray type) {
            QTest::newRow(call) << QString::fromUtf8(call) << method << "/pos/api/web/v1/" + target
                                << body << type;
        };

        row("getCategories", "GET", "categories?page=3", {}, {});
        row("createCategory", "POST", "categories",
            "{\"categoryname\":\"Tea\",\"status\":\"Active\",\"description\":\"Leaves \\\\ dust\"}",
            withBody);
        row("updateCategory", "PUT", "categories/7",
            "{\"categoryname\":\"Ch\xc3\xa1\",\"status\":\"Inactive\",\"description\":\"Leaves\"}",
            withBody);
        // A DELETE has no body and yet names a content type.
        row("deleteCategory", "DELETE", "categories/7", {}, json);
        row("getAllProducts", "GET", "products?page=2", {}, {});
        row("createProduct", "POST", "products", "{" + product, withBody);
        // The two ids are not interchangeable: 9, the first argument, goes into the body, and 15,
        // the second, into the path.
        row("updateProduct", "PUT", "products/15", R"({"configproductid":"9",)" + product,
            withBody);
        row("deleteProduct", "DELETE", "products/9", {}, json);
        row("fetchProductUnits", "GET", "product-units", {}, {});
        // This call and the next send the same request; they differ in the member of the answer
        // that each one needs, categories or defaultItems.
        row("fetchPosCategories", "GET", "pos", {}, {});
        row("fetchDefaultItems", "GET", "pos", {}, {});
        row("fetchProductsByCategory", "GET", "pos/getitems/5", {}, {});
        // The search term has to stay a single path segment: in "a/b c?" the slash becomes %2F,
        // the space %20 and the question mark %3F, so it can neither split the path nor start a
        // query.
        row("searchProducts", "GET", "pos/search/a%2Fb%20c%3F", {}, {});
        row("createOrderPost", "POST", "pos/create-order",
            "{\"customer_no\":\"9876543210\",\"customer_name\":\"Ravi \\\"R\\\"\"}", withBody);
        row("addItemsToCart", "POST", "pos/add-items-list", R"({"saleNo":"S-1","itemId":"12"})",
            withBody);
        // The barcode travels as text, which keeps the leading zeros of 0089.
        row("addItemsToCartByBarcode", "POST", "pos/add-items-list-barcode",
            R"({"saleNo":"S-1","barcode":"0089"})", withBody);
        row("decreaseItemsToCart", "POST", "pos/decrease-items-list",
            R"({"saleNo":"S-1","itemId":"12"})", withBody);
        row("removeItemsToCart", "POST", "pos/delete-items-list",
            R"({"saleNo":"S-1","itemId":"12"})", withBody);
        // Cancelling and billing spell the member saleno, the cart calls above saleNo. JSON names
        // are case-sensitive, so the two can't be merged.
        row("cancelOrderPost", "POST", "pos/cancel-order", R"({"saleno":"S-1"})", withBody);
        // Amounts and the percentage are JSON numbers here, unlike the product price, which is
        // sent as text.
        row("generateBillPost", "POST", "pos/generate-bill",
            R"({"saleno":"S-1","subtotal":200.0,"tdsamount":0.0,"total":180.0,"discounttotal":20.0,"discountpercent":10.0,"pay":"upi"})",
            withBody);
        row("generateBillPost: fractions", "POST", "pos/generate-bill",
            R"({"saleno":"S-1","subtotal":55.5,"tdsamount":12.35,"total":44.4,"discounttotal":11.1,"discountpercent":20.0,"pay":"cash"})",
            withBody);
        // Whole values keep ".0", no exponent creeps in, and no digit is added that is not
        // needed to read the same double back: an amount is the double nearest its paise.
        row("generateBillPost: shortest forms", "POST", "pos/generate-bill",
            R"({"saleno":"S-1","subtotal":150.0,"tdsamount":0.01,"total":100000.0,"discounttotal":4.53,"discountpercent":0.30000000000000004,"pay":"card"})",
            withBody);
        // The one GET in this table that names a content type. The slash in the number is escaped
        // as in the search.
        row("getCustomerSuggestions", "GET", "pos/get-customer-suggestions/98%2F76", {}, json);
        // The commas of the expand list stay unescaped, and the page number comes last.
        row("getSalesList", "GET",
            "orders?expand=saleToOrderServices,cust,saleToOrderServices.product&page=2", {}, {});
    }

    void requestsAreBuiltExactly()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);

        FixtureServer server;
        server.answerOthers({200, "{}"});
        const auto services = makeServices(server.baseUrl());
        // The returned kind is dropped: run() serves only to wait until the call is over, so that
        // the server has recorded its request.
        run(services->network(), call);

        const auto requests = server.requests();
        // Exactly one request: a repeated or additional one would fail the row.
        QCOMPARE(requests.size(), 1u);
        const auto &request = requests.front();
        QCOMPARE(QByteArray::fromStdString(request.method), method);
        QCOMPARE(QByteArray::fromStdString(request.target), target);
        QCOMPARE(QByteArray::fromStdString(request.body), body);
        // Changes carry their idempotency key besides; reads carry nothing more.
        std::vector<std::string> own;
        if (!contentType.isEmpty())
            own.push_back("content-type");
        if (method != "GET")
            own.push_back("idempotency-key");
        // Compares whole lists, so a surplus header fails as well. getCategories expects none,
        // getCustomerSuggestions only content-type, and deleteCategory content-type followed by
        // idempotency-key.
        QCOMPARE(request.ownHeaderNames(), own);
        if (!contentType.isEmpty())
            QCOMPARE(QByteArray::fromStdString(request.header("Content-type")), contentType);
    }

    void outcomeKinds_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<Kind>("good");
        QTest::addColumn<Kind>("html");
        QTest::addColumn<Kind>("dead");
        QTest::addColumn<Kind>("brokenAnswer");

        // good: a JSON object every call can take, with status 404: the catalogue calls do not
        // look at the status, the order calls take it as a refusal. html: a 200 text/html page.
        // dead: nobody listens. brokenAnswer: the connection drops part-way through the answer.
        auto row = [](const char *call, Kind good, Kind html, Kind dead) {
            // The last two columns share one value: a connection that breaks during the answer
            // must look the same to the caller as a server that isn't there.
            QTest::newRow(call) << QString::fromUtf8(call) << good << html << dead << dead;
        };
        const Kind value = Kind::Value, networkError = Kind::NetworkError, nothing = Kind::Nothing,
                   failure = Kind::Failure, refused = Kind::Refused;
        // Calls that deliver the raw response pass an HTML page on as a value, because nothing is
        // parsed; getSalesList, in the last row, is the exception.
        row("getCategories", value, value, networkError);
        // Calls that decode their answer report Nothing when it isn't JSON, which keeps it apart
        // from a network error.
        row("createCategory", value, nothing, networkError);
        row("updateCategory", value, nothing, networkError);
        row("deleteCategory", value, value, networkError);
        row("getAllProducts", value, value, networkError);
        row("createProduct", value, nothing, networkError);
        row("updateProduct", value, nothing, networkError);
        row("deleteProduct", value, value, networkError);
        // These four fold an unusable page and a lost connection into Failure, so the caller can't
        // tell them apart.
        row("fetchProductUnits", value, failure, failure);
        row("fetchPosCategories", value, failure, failure);
        row("fetchDefaultItems", value, failure, failure);
        row("fetchProductsByCategory", value, failure, failure);
        row("searchProducts", value, value, networkError);
        // Differs from the other order calls, which keep Nothing and NetworkError apart: here both
        // come out as Failure.
        row("createOrderPost", refused, failure, failure);
        row("addItemsToCart", refused, nothing, networkError);
        row("addItemsToCartByBarcode", refused, nothing, networkError);
        row("decreaseItemsToCart", refused, nothing, networkError);
        row("removeItemsToCart", refused, nothing, networkError);
        row("cancelOrderPost", refused, nothing, networkError);
        row("generateBillPost", refused, nothing, networkError);
        row("getCustomerSuggestions", value, nothing, networkError);
        // Gives Failure for an HTML page although it delivers the raw response.
        row("getSalesList", value, failure, failure);
    }

    void outcomeKinds()
    {
        QFETCH(QString, call);
        QFETCH(Kind, good);
        QFETCH(Kind, html);
        QFETCH(Kind, dead);
        QFETCH(Kind, brokenAnswer);

        {
            // One body that every call can take: an object with each member a strict call names.
            FixtureServer server;
            server.answerOthers(
                {404, R"({"categories":[],"defaultItems":[],"items":[],"saleno":"S-1"})"});
            // Product units get an array instead of the shared object. An answer set for one path
            // goes before answerOthers, so each stage below has to set both; otherwise
            // fetchProductUnits would still see the previous stage's answer.
            server.answer("GET", "product-units", {200, "[]"});
            const auto services = makeServices(server.baseUrl());
            NetworkUtils &network = services->network();
            QCOMPARE(run(network, call), good);

            server.answerOthers({200, "<html><body>Bad gateway</body></html>", "text/html"});
            server.answer("GET", "product-units", {200, "<html></html>", "text/html"});
            QCOMPARE(run(network, call), html);

            server.answerOthers({.hangUp = true});
            server.answer("GET", "product-units", {.hangUp = true});
            QCOMPARE(run(network, call), brokenAnswer);
        }
        int deadPort = 0;
        {
            // The server is destroyed at the end of this block and leaves behind a port number on
            // which nobody listens any more.
            FixtureServer gone;
            deadPort = gone.port();
        }
        const auto services =
            makeServices(QUrl(u"http://127.0.0.1:%1/pos/api/web/v1/"_s.arg(deadPort)));
        QCOMPARE(run(services->network(), call), dead);
    }

    // An order call's answer with an "error" member is a refusal whatever its status, with the
    // back end's message as the reason; a 2xx object without one is the answer.
    void orderCallsTellRefusals()
    {
        FixtureServer server;
        const auto services = makeServices(server.baseUrl());
        NetworkUtils &network = services->network();
        using N = NetworkUtils;
        using Start = std::function<void(N &, QObject *, N::Handler<N::Decoded>)>;
        // run() yields only the kind, whereas the reason and the refused answer are checked here,
        // so these entries keep the handler for the whole outcome. Their names must match the keys
        // of calls(), because the loop also passes them to run().
        const QList<QPair<QString, Start>> orderCalls{
            {u"createOrderPost"_s,
             [](N &n, QObject *c, auto d) { n.createOrderPost(u"98765"_s, u"R"_s, c, d); }},
            {u"addItemsToCart"_s,
             [](N &n, QObject *c, auto d) { n.addItemsToCart(u"S-1"_s, 12, c, d); }},
            {u"addItemsToCartByBarcode"_s,
             [](N &n, QObject *c, auto d) { n.addItemsToCartByBarcode(u"S-1"_s, u"8"_s, c, d); }},
            {u"decreaseItemsToCart"_s,
             [](N &n, QObject *c, auto d) { n.decreaseItemsToCart(u"S-1"_s, 12, c, d); }},
            {u"removeItemsToCart"_s,
             [](N &n, QObject *c, auto d) { n.removeItemsToCart(u"S-1"_s, 12, c, d); }},
            {u"cancelOrderPost"_s,
             [](N &n, QObject *c, auto d) { n.cancelOrderPost(u"S-1"_s, c, d); }},
            {u"generateBillPost"_s,
             [](N &n, QObject *c, auto d) {
                 // The amounts are left empty, as only the server's answer matters in this test.
                 n.generateBillPost(0, {}, u"cash"_s, u"S-1"_s, {}, {}, {}, c, d);
             }},
        };
        for (const auto &[call, start] : orderCalls) {
            // Status 200 and a sale number look like success; the error member alone has to turn
            // this into a refusal.
            server.answerOthers({200, R"({"saleno":"S-1","error":"not_draft","message":"No."})"});
            const auto refused = answerOf<N::Decoded>(
                [&, start = start](QObject *ctx, auto done) { start(network, ctx, done); });
            QVERIFY2(refused.isRefused(), qPrintable(call));
            QCOMPARE(refused.reason(), u"No."_s);
            QCOMPARE(refused.refusedAnswer().value("error", ""), "not_draft");

            // An error member that is null counts as no error, and 201 is accepted just like 200.
            server.answerOthers({201, R"({"saleno":"S-1","error":null})"});
            QCOMPARE(run(network, call), Kind::Value);
        }
        // Elsewhere an "error" member is left to the caller, as before.
        server.answerOthers({200, R"({"error":"taken","message":"No."})"});
        QCOMPARE(run(network, u"createCategory"_s), Kind::Value);
    }

    void strictCallsNeedTheirMember()
    {
        FixtureServer server;
        server.answerOthers({200, R"({"categories":[]})"});
        // The path is answered with valid JSON of the wrong shape, an array; the other calls get
        // an object that holds only categories.
        server.answer("POST", "pos/create-order", {200, R"(["S-1"])"});
        const auto services = makeServices(server.baseUrl());
        NetworkUtils &network = services->network();
        QCOMPARE(run(network, u"fetchPosCategories"_s), Kind::Value);
        // The same request and answer as the line above, but without the defaultItems member that
        // this call needs.
        QCOMPARE(run(network, u"fetchDefaultItems"_s), Kind::Failure);
        QCOMPARE(run(network, u"fetchProductsByCategory"_s), Kind::Failure);
        QCOMPARE(run(network, u"createOrderPost"_s), Kind::Failure); // JSON, but not an object
    }
};

QTEST_GUILESS_MAIN(TestCatalogueOrderCalls)
#include "tst_catalogue_order_calls.moc"
