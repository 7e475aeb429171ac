/*
 * Checks how JSON from the back end becomes records, lists and numbers, and how the customer
 * suggestion call behaves against a local HTTP server. The conversion table names a kind of
 * record, and make() picks the matching reader and returns the result as a map of property names
 * to values. That lets a single test function compare records of quite different types. The later
 * tests call the list reader, the number parsers and the suggestion call directly.
 */
#include "fixture_server.h"
#include "models/category_model.h"
#include "models/customer_model.h"
#include "models/json_conversions.h"
#include "models/order_details_model.h"
#include "models/order_model.h"
#include "models/product_model.h"
#include "models/product_unit_model.h"
#include "test_services.h"
#include "utils/network_utils.h"
#include "wait.h"

#include <QMetaProperty>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// A property's value as the tables write it: amounts as their text.
QVariant shown(const QVariant &value)
{
    // Amounts become text here so that the tables can state them as plain strings such as "45.50".
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toString();
    return value;
}

/// Every readable property of a record, as QML would see it.
QVariantMap propertiesOf(const QMetaObject &meta, const void *gadget)
{
    QVariantMap map;
    // Starting at propertyOffset() leaves out properties inherited from a base class. The untyped
    // pointer must point to an object of exactly the type `meta` describes, as readOnGadget()
    // cannot check it.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        map.insert(QString::fromLatin1(meta.property(i).name()),
                   shown(meta.property(i).readOnGadget(gadget)));
    return map;
}

// Carries a failed conversion through as nullopt and turns a made record into its property map.
// Record must be a gadget type, since its staticMetaObject is what lists the properties.
template <typename Record> std::optional<QVariantMap> gadget(const std::optional<Record> &record)
{
    if (!record)
        return std::nullopt;
    return propertiesOf(Record::staticMetaObject, &*record);
}

QString describe(const OrderDetailsModel &line)
{
    // Each arg() call fills the lowest numbered places still open, so the order of the calls
    // matters. Two of an article at 45.00 reads "Tea x2 @45.00 =90.00".
    return u"%1 x%2 @%3 =%4"_s.arg(line.serviceName())
        .arg(line.servicesQuantity())
        .arg(line.price().toString(), line.amount().toString());
}

/// Makes the record `kind` names from `json`; its properties, or nullopt when it cannot be made.
std::optional<QVariantMap> make(const QString &kind, const Json &json)
{
    // These names must match the kinds used in conversions_data(). "line" and "sales line" make
    // the same type through two readers, because the two calls name their members differently.
    if (kind == u"category")
        return gadget(CategoriesModel::fromJson(json));
    if (kind == u"product")
        return gadget(ProductsModel::fromJson(json));
    if (kind == u"unit")
        return gadget(ProductUnitsModel::fromJson(json));
    if (kind == u"line")
        return gadget(OrderDetailsModel::fromJson(json));
    if (kind == u"sales line")
        return gadget(OrderDetailsModel::fromJsonForOrderWithProductApi(json));
    if (kind == u"customer")
        return gadget(CustomerModel::fromJson(json));
    if (kind == u"order") {
        // An order is a QObject held by pointer, not a gadget in an optional, so it cannot go
        // through gadget(). Its properties are read with read() instead of readOnGadget().
        const auto order = OrderModel::fromJson(json);
        if (!order)
            return std::nullopt;
        QVariantMap map;
        const QMetaObject &meta = OrderModel::staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            map.insert(QString::fromLatin1(meta.property(i).name()),
                       shown(meta.property(i).read(order.get())));
        // The order lines are added under a key of their own, as text, so a row can state them as
        // a simple list of strings.
        QStringList lines;
        for (const auto &line : order->orderDetailsList())
            lines << describe(line);
        map.insert(u"lines"_s, lines);
        return map;
    }
    // Stops the program on a mistyped kind. Returning nullopt would let such a row pass whenever
    // it expects a broken record.
    qFatal("unknown record kind");
}

// The order that the order rows start from. Its discount adds up: 10 percent of 200.00 is 20.00,
// which leaves 180.00. The one line comes to 2 x 45.00 = 90.00, not to the subtotal, and the order
// is still accepted, so the conversion does not require the lines to add up.
const char *salesOrder = R"({"sale_no":"S-7","cust":{"contact":"9876543210","name":"Ravi"},
    "status":"draft","total_amount":"180.00","sub_total":"200.00","tds_amount":"3.5",
    "discount_percent":"10","discount_total":"20.00","pay_by":"card",
    "saleToOrderServices":[{"service_id":12,"services_quantity":2,"amount":"90.00",
        "services_price":"45.00","product":{"name":"Tea"}}]})";

Json salesOrderWith(const std::function<void(Json &)> &change)
{
    // Parsing afresh on each call keeps one row's change out of the next row.
    Json order = Json::parse(salesOrder);
    change(order);
    return order;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void conversions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("json");
        /// Empty: the record cannot be made. Otherwise the properties to check.
        QTest::addColumn<QVariantMap>("expected");

        // An empty map stands for "cannot be made", so a row that expects success must list at
        // least one property.
        const QVariantMap broken;
        // The JSON is stored as text and parsed again in conversions(). Dumping keeps the
        // difference between 3 and 3.0, which the rows about ids depend on.
        auto row = [](const char *name, const char *kind, const Json &json, QVariantMap expected) {
            QTest::newRow(name) << QString::fromLatin1(kind)
                                << QByteArray::fromStdString(json.dump()) << expected;
        };
        auto j = [](const char *text) { return Json::parse(text); };

        // The id is a JSON number but the product count comes as text, and both end up as
        // integers.
        row("category: all members", "category",
            j(R"({"id":3,"categoryname":"Tea","status":"Active","description":"Leaves","countproducts":"12"})"),
            {{"categoryId", 3},
             {"categoryName", "Tea"},
             {"categoryStatus", "Active"},
             {"categoryDescription", "Leaves"},
             {"productsCount", 12}});
        // Only the listed properties are compared, so a row can name just the defaults it is
        // about. A null member gets the same default as an absent one, as the next row shows.
        row("category: defaults when absent", "category", j(R"({"id":3,"categoryname":"Tea"})"),
            {{"categoryStatus", "Inactive"}, {"categoryDescription", ""}, {"productsCount", 0}});
        row("category: defaults when null", "category",
            j(R"({"id":3,"categoryname":"Tea","status":null,"description":null,"countproducts":null})"),
            {{"categoryStatus", "Inactive"}, {"categoryDescription", ""}, {"productsCount", 0}});
        // A category id must be a JSON integer. Neither the text "3" nor the real 3.0 is
        // converted, although both hold a whole number.
        row("category: id as text", "category", j(R"({"id":"3","categoryname":"Tea"})"), broken);
        row("category: id as real", "category", j(R"({"id":3.0,"categoryname":"Tea"})"), broken);
        // 4294967296 is 2 to the power of 32, which would become 0 if cut down to 32 bits. It has
        // to be refused, not shortened.
        row("category: id beyond int", "category", j(R"({"id":4294967296,"categoryname":"Tea"})"),
            broken);
        row("category: no name", "category", j(R"({"id":3})"), broken);
        row("category: null name", "category", j(R"({"id":3,"categoryname":null})"), broken);
        row("category: count as number", "category",
            j(R"({"id":3,"categoryname":"Tea","countproducts":12})"), broken);
        // The count must be a number from its first character to its last, so the leading space is
        // enough to refuse the whole category.
        row("category: count not whole text", "category",
            j(R"({"id":3,"categoryname":"Tea","countproducts":" 12"})"), broken);
        row("category: status not text", "category",
            j(R"({"id":3,"categoryname":"Tea","status":1})"), broken);
        row("category: not an object", "category", j(R"([1])"), broken);

        // Product ids come as text, unlike category ids. The price appears in two forms: the
        // amount keeps two decimals, "45.50", while productPriceText drops the last zero and gives
        // "45.5".
        row("product: all members", "product",
            j(R"({"product_id":"15","config_product_id":"9","name":"Green tea","description":"Loose",
                  "price":"45.50","product_hsncode":"0902","sku":"GT-1","category_id":"3",
                  "category_name":"Tea","unit_id":"2","unit_short":"kg","barcode":"890123",
                  "product_igst":"5.00"})"),
            {{"productId", 15},
             {"configProductId", 9},
             {"productName", "Green tea"},
             {"productDescription", "Loose"},
             {"productPrice", "45.50"},
             {"productPriceText", "45.5"},
             {"productHsnCode", "0902"},
             {"productSku", "GT-1"},
             {"categoryId", 3},
             {"categoryName", "Tea"},
             {"unitId", 2},
             {"unitShortForm", "kg"},
             {"barcode", "890123"}});
        // No member of a product is required, so even an empty object makes one, with ids of 0 and
        // a price of 0.00. The broken rows below fail because a member is present with a wrong
        // type or unreadable text.
        row("product: everything absent", "product", j("{}"),
            {{"productId", 0}, {"configProductId", 0}, {"productPrice", "0.00"}, {"barcode", ""}});
        row("product: null barcode", "product", j(R"({"barcode":null})"), {{"barcode", ""}});
        // 1.5e2 is 1.5 x 100, so the amount is 150.00.
        row("product: price with exponent", "product", j(R"({"price":"1.5e2"})"),
            {{"productPrice", "150.00"}});
        // The third decimal is rounded, not cut: 45.255 becomes 45.26.
        row("product: price past the paisa rounds", "product", j(R"({"price":"45.255"})"),
            {{"productPrice", "45.26"}});
        row("product: id as number", "product", j(R"({"product_id":15})"), broken);
        row("product: price as number", "product", j(R"({"price":45.5})"), broken);
        row("product: price with comma", "product", j(R"({"price":"45,50"})"), broken);
        row("product: price empty", "product", j(R"({"price":""})"), broken);
        row("product: price nan", "product", j(R"({"price":"nan"})"), broken);
        row("product: name as number", "product", j(R"({"name":5})"), broken);

        row("unit", "unit", j(R"({"id":2,"short_form":"kg","label":"Kilogram"})"),
            {{"unitId", 2}, {"unitShortForm", "kg"}, {"unitLabel", "Kilogram"}});
        // Units follow the rule of categories, with the id as a JSON number, and not the rule of
        // products. The label and the short form have no defaults.
        row("unit: id as text", "unit", j(R"({"id":"2","short_form":"kg","label":"Kilogram"})"),
            broken);
        row("unit: no short form", "unit", j(R"({"id":2,"label":"Kilogram"})"), broken);
        row("unit: null label", "unit", j(R"({"id":2,"short_form":"kg","label":null})"), broken);

        const char *line = R"({"service_id":12,"service_name":"Tea","services_quantity":2,
                               "amount":"90.00","price":"45.00"})";
        row("line", "line", j(line),
            {{"serviceId", 12},
             {"serviceName", "Tea"},
             {"servicesQuantity", 2},
             {"amount", "90.00"},
             {"price", "45.00"}});
        // Makes a copy of `line` with one member replaced or removed. A discarded value asks for
        // removal, because null is itself a value that the rows need to set.
        auto lineWith = [&](const char *key, const Json &value) {
            Json json = Json::parse(line);
            if (value.is_discarded())
                json.erase(key);
            else
                json[key] = value;
            return json;
        };
        const Json absent(Json::value_t::discarded);
        row("line: quantity as text", "line", lineWith("services_quantity", "2"), broken);
        // An amount has no default: absent and null are both refused, where a category would fall
        // back.
        row("line: amount absent", "line", lineWith("amount", absent), broken);
        row("line: amount null", "line", lineWith("amount", nullptr), broken);
        row("line: price as number", "line", lineWith("price", 45), broken);
        row("line: no name", "line", lineWith("service_name", absent), broken);

        // The same sale as `line` in the other shape: the name sits inside "product" and the unit
        // price is called "services_price".
        const char *salesLine = R"({"service_id":12,"services_quantity":2,"amount":"90.00",
                                    "services_price":"45.00","product":{"name":"Tea"}})";
        row("sales line: name from product, price from services_price", "sales line", j(salesLine),
            {{"serviceName", "Tea"}, {"price", "45.00"}, {"amount", "90.00"}});
        row("sales line: no product", "sales line",
            j(R"({"service_id":12,"services_quantity":2,"amount":"90.00","services_price":"45.00"})"),
            broken);
        row("sales line: product without name", "sales line",
            j(R"({"service_id":12,"services_quantity":2,"amount":"90.00","services_price":"45.00","product":{}})"),
            broken);
        // The readers are not interchangeable. This shape has "service_name" and "price", which
        // the sales reader does not accept in place of its own members.
        row("sales line: order-call shape", "sales line", j(line), broken);

        // The contact may be a number and still becomes text; 9876543210 is too large for a 32-bit
        // int. The raw string needs the delimiter x because the label ends in a parenthesis
        // followed by a quote, which would otherwise close it.
        row("customer: contact as number", "customer",
            j(R"x({"contact":9876543210,"name":"Ravi","label":"Ravi (9876543210)"})x"),
            {{"contact", "9876543210"}, {"name", "Ravi"}, {"label", "Ravi (9876543210)"}});
        // A null contact and an absent label both turn into the text "null", not into an empty
        // string. The name has no such fallback, as the next row shows.
        row("customer: null and absent as null", "customer", j(R"({"contact":null,"name":"Ravi"})"),
            {{"contact", "null"}, {"label", "null"}});
        row("customer: no name", "customer", j(R"({"contact":"98"})"), broken);

        // "3.5" is shown as 3.50 because amounts are written with two decimals, while the discount
        // percent is a plain number.
        row("order: sales list", "order", j(salesOrder),
            {{"saleNo", "S-7"},
             {"customerContact", "9876543210"},
             {"customerName", "Ravi"},
             {"saleStatus", "draft"},
             {"totalAmount", "180.00"},
             {"subTotal", "200.00"},
             {"taxAmount", "3.50"},
             {"discountPercent", 10.0},
             {"discountTotal", "20.00"},
             {"payType", "card"},
             {"lines", QStringList{"Tea x2 @45.00 =90.00"}}});
        // An order read from JSON gets an empty pay type here, while one made by
        // OrderModel::create() starts with cash.
        row("order: no pay_by gives no pay type", "order",
            salesOrderWith([](Json &o) { o.erase("pay_by"); }), {{"payType", ""}});
        row("order: total as number", "order",
            salesOrderWith([](Json &o) { o["total_amount"] = 180; }), broken);
        row("order: tax absent", "order", salesOrderWith([](Json &o) { o.erase("tds_amount"); }),
            broken);
        row("order: no customer", "order", salesOrderWith([](Json &o) { o.erase("cust"); }),
            broken);
        row("order: customer without contact", "order",
            salesOrderWith([](Json &o) { o["cust"].erase("contact"); }), broken);
        row("order: lines not an array", "order",
            salesOrderWith([](Json &o) { o["saleToOrderServices"] = Json::object(); }), broken);
        // The added line has its id as text and lacks its other members. One unreadable line
        // refuses the whole order, so no order is shown with part of its lines missing.
        row("order: one broken line", "order", salesOrderWith([](Json &o) {
                o["saleToOrderServices"].push_back(Json::parse(R"({"service_id":"13"})"));
            }),
            broken);
    }

    void conversions()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, json);
        QFETCH(QVariantMap, expected);

        const auto record = make(kind, Json::parse(json.toStdString()));
        // This must come before the loop. QCOMPARE leaves the function when it fails, so the loop
        // below cannot dereference a record that was not made. For a broken row the map is empty
        // and the loop does not run.
        QCOMPARE(record.has_value(), !expected.isEmpty());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(record->value(it.key()), it.value());
    }

    void anEmptyOrderIsReadyForANewSale()
    {
        const auto order = OrderModel::create();
        QCOMPARE(order->saleNo(), QString());
        QCOMPARE(order->saleStatus(), QString());
        // The sale starts with cash chosen, while its number and status stay empty and its total
        // is zero.
        QCOMPARE(order->payType(), u"cash"_s);
        QCOMPARE(order->totalAmount(), Money());
        QVERIFY(order->orderDetailsList().isEmpty());
    }

    void aListFailsAsAWhole()
    {
        QString error;
        const Json units = Json::parse(R"([{"id":1,"short_form":"kg","label":"Kilogram"},
                                           {"id":2,"short_form":"pc"}])");
        // Elements are counted from 0, so the second unit, which has no label, is reported as
        // element 1. The message has to name both the element and the missing member.
        QVERIFY(!listFromJson<ProductUnitsModel>(units, &error));
        QVERIFY2(error.contains(u"element 1"_s) && error.contains(u"label"_s), qPrintable(error));
        // Something that is not an array is a failure, but an empty array is a valid list with no
        // elements.
        QVERIFY(!listFromJson<ProductUnitsModel>(Json::object(), &error));
        QCOMPARE(listFromJson<ProductUnitsModel>(Json::array())->size(), 0);
    }

    void decimalTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << u"200"_s << true << 200.0;
        QTest::newRow("two decimals") << u"45.50"_s << true << 45.5;
        QTest::newRow("negative") << u"-3.25"_s << true << -3.25;
        // Digits may be missing on one side of the point, but not on both, as the "point alone"
        // row shows.
        QTest::newRow("leading point") << u".5"_s << true << 0.5;
        QTest::newRow("trailing point") << u"5."_s << true << 5.0;
        QTest::newRow("exponent") << u"1e3"_s << true << 1000.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("sign alone") << u"-"_s << false << 0.0;
        QTest::newRow("point alone") << u"."_s << false << 0.0;
        // Nothing is trimmed or skipped: the text has to be a number from end to end.
        QTest::newRow("spaces") << u" 5"_s << false << 0.0;
        QTest::newRow("trailing text") << u"5kg"_s << false << 0.0;
        // The C function strtod would accept hex and infinity, so these rows fix a narrower
        // grammar than the C library's.
        QTest::newRow("hex") << u"0x10"_s << false << 0.0;
        QTest::newRow("infinity") << u"inf"_s << false << 0.0;
        QTest::newRow("bare exponent") << u"1e"_s << false << 0.0;
        // This character is a digit in Unicode, but only ASCII digits count here.
        QTest::newRow("arabic-indic digits") << u"\u0665"_s << false << 0.0;
    }

    void decimalTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto parsed = JsonConversions::parseDecimalNumber(text.toStdString());
        QCOMPARE(parsed.has_value(), valid);
        // In the refused rows the 0.0 is a filler and is not compared, as there is no parsed value
        // to dereference.
        if (valid)
            QCOMPARE(*parsed, value);
    }

    void integerTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The column holds the optional itself, so one comparison covers both whether the text is
        // accepted and what it gives.
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("plain") << QByteArray("12") << std::optional<int>(12);
        QTest::newRow("plus") << QByteArray("+12") << std::optional<int>(12);
        QTest::newRow("minus") << QByteArray("-12") << std::optional<int>(-12);
        QTest::newRow("leading zeros") << QByteArray("007") << std::optional<int>(7);
        // The largest 32-bit int passes and the next number gives nothing, so the parser must
        // notice overflow and not wrap round.
        QTest::newRow("int max") << QByteArray("2147483647") << std::optional<int>(2147483647);
        QTest::newRow("beyond int") << QByteArray("2147483648") << std::optional<int>();
        QTest::newRow("empty") << QByteArray() << std::optional<int>();
        QTest::newRow("sign alone") << QByteArray("-") << std::optional<int>();
        QTest::newRow("two signs") << QByteArray("+-1") << std::optional<int>();
        QTest::newRow("fraction") << QByteArray("1.0") << std::optional<int>();
        QTest::newRow("space") << QByteArray(" 1") << std::optional<int>();
        // These two bytes are the UTF-8 form of the same digit that decimalTexts_data() uses.
        QTest::newRow("arabic-indic digit") << QByteArray("\xd9\xa5") << std::optional<int>();
    }

    void integerTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(JsonConversions::parseDecimalInteger(text.toStdString()), expected);
    }

    void customerSuggestions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<bool>("sent");
        /// Empty with `failed`: the operation fails.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("failed");

        // The second contact is a number, so the list also checks that both forms can stand in one
        // answer.
        const QByteArray two = R"([{"contact":"9876500001","name":"Asha","label":"A"},
                                   {"contact":9876500002,"name":"Ravi","label":"R"}])";
        const QString json = u"application/json"_s;
        // Text this short is a success with an empty list, not a failure. The answer holding two
        // customers is still set up, so a request sent by mistake would show up in the names as
        // well as in the count.
        QTest::newRow("three characters: nothing sent")
            << u"987"_s << two << json << false << QStringList() << false;
        QTest::newRow("four characters: asked")
            << u"9876"_s << two << json << true << QStringList{"Asha", "Ravi"} << false;
        QTest::newRow("not an array") << u"9876"_s << QByteArray(R"({"name":"Asha"})") << json
                                      << true << QStringList() << true;
        // The page comes with status 200, so the failure has to come from its content and not from
        // the status.
        QTest::newRow("HTML page") << u"9876"_s << QByteArray("<html></html>") << u"text/html"_s
                                   << true << QStringList() << true;
        // This customer has no name, and one such element fails the whole list.
        QTest::newRow("broken element") << u"9876"_s << QByteArray(R"([{"contact":"1"}])") << json
                                        << true << QStringList() << true;
    }

    void customerSuggestions()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, answer);
        QFETCH(QString, contentType);
        QFETCH(bool, sent);
        QFETCH(QStringList, names);
        QFETCH(bool, failed);

        FixtureServer server;
        server.answerOthers({200, answer.toStdString(), contentType.toStdString()});
        const auto services = makeServices(server.baseUrl());

        // The call hands over its outcome through `done`, so waitFor() turns the callback into a
        // value the test can check. `server` and `services` are locals of the test and stay alive
        // while it waits.
        const auto outcome = waitFor<CustomerModel::Suggestions>([&](QObject *ctx, auto done) {
            CustomerModel::getCustomerSuggestions(services->network(), text, ctx, done);
        });
        // Makes sure there is an outcome before the lines below dereference it.
        QVERIFY(outcome);
        QCOMPARE(outcome->isFailure(), failed);
        // A failed outcome has no list to read, so value() is used only after success.
        if (!failed) {
            QStringList got;
            for (const auto &customer : outcome->value())
                got << customer.name();
            QCOMPARE(got, names);
        }
        // The exact count fails both a request that should not be sent and one that is sent twice.
        QCOMPARE(server.requests().size(), sent ? 1u : 0u);
    }

    void customerSuggestionsFailWithoutTheBackEnd()
    {
        int deadPort = 0;
        {
            // The server exists only inside this block. Its port is noted before it goes away,
            // which gives an address where a server ran a moment ago and none of this test's
            // servers is left to answer.
            FixtureServer gone;
            deadPort = gone.port();
        }
        const auto services =
            makeServices(QUrl(u"http://127.0.0.1:%1/pos/api/web/v1/"_s.arg(deadPort)));
        const auto outcome = waitFor<CustomerModel::Suggestions>([&](QObject *ctx, auto done) {
            // Five characters are past the length at which the call starts asking, so it really
            // tries to connect.
            CustomerModel::getCustomerSuggestions(services->network(), u"98765"_s, ctx, done);
        });
        // The wait must end with an outcome, and that outcome must be a failure. A call that stays
        // silent does not pass.
        QVERIFY(outcome && outcome->isFailure());
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
