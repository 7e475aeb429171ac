// The dashboard's figures: read from the real reference back end they are what was billed, to the
// paisa; asked for while the dashboard shows and only then; and every way an answer can fail
// leaves every value "—".
#include "dashboard.h"
#include "fixture_server.h"
#include "json_edit.h"
#include "models/json_conversions.h"
#include "models/product_model.h"
#include "pages/dashboard/dashboard_summary.h"
#include "providers/categories_provider.h"
#include "providers/pos_provider.h"
#include "providers/product_units_provider.h"
#include "reference_server.h"
#include "test_services.h"
#include "utils/auth_utils.h"
#include "utils/capabilities.h"
#include "wait.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// A day of 2 bills for 1480.50, all of it at 10:00, and two products.
const char *const goodSummary = R"({"date": "2026-12-18", "today_orders": 2,
  "today_sale": "1480.50", "month_orders": 31, "month_sale": "40210.25", "categories": 7,
  "items": 42,
  "hourly": ["0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
             "1480.50", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
             "0.00", "0.00", "0.00", "0.00"],
  "top_products": [{"name": "Masala Chai 250g", "qty": 6, "amount": "870.00"},
                   {"name": "Cola 750ml", "qty": 7, "amount": "610.50"}]})";

const QStringList noFigures(6, u"\u2014"_s);

int summaryRequests(const FixtureServer &server)
{
    const auto requests = server.requests();
    return int(std::count_if(requests.begin(), requests.end(), [](const auto &r) {
        return r.method == "GET" &&
               r.target == FixtureServer::basePath + std::string("pos/summary");
    }));
}

/// Spins until the state has read an answer; whether it brought figures.
std::optional<bool> nextAnswer(DashboardSummaryState &state, int timeoutMs = 10000)
{
    std::optional<bool> result;
    QObject context;
    QObject::connect(&state, &DashboardSummaryState::refreshed, &context,
                     [&result](bool ok) { result = ok; });
    return spinUntilSet(result, timeoutMs);
}

/// A back end that offers the figures and answers them well, and a till signed in to it whose
/// summary state is wired to its services but not yet shown.
struct SummaryBed
{
    FixtureServer server;
    std::unique_ptr<AppServices> services;
    DashboardSummaryState state;

    explicit SummaryBed(const char *capabilities = R"({"summary": true})")
    {
        server.answer("GET", "pos/capabilities", {200, capabilities});
        server.answer("GET", "pos/summary", {200, goodSummary});
        services = makeServices(server.baseUrl());
        state.setNetwork(&services->network());
        state.setCapabilities(&services->capabilities());
    }

    void signIn()
    {
        QVERIFY(services->auth().insertDetails({{"auth_key", "k"},
                                                {"userId", 1},
                                                {"contact", ""},
                                                {"email", ""},
                                                {"username", ""},
                                                {"profilePic", ""}}));
    }
};

} // namespace

class TestDashboardSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Two bills at the reference back end move the figures by exactly what was billed, the same
    // as its X report; the hours add up to the day and the new product leads the best sellers.
    void figuresAreWhatWasBilled()
    {
        ReferenceServer server;
        QString why;
        const QUrl url = server.start(QStringLiteral(TILLWISE_SERVER_BINARY), &why);
        QVERIFY2(url.isValid(), qPrintable(why));
        const auto services = makeServices(url);
        NetworkUtils &network = services->network();
        DashboardSummaryState state;
        state.setNetwork(&network);
        state.setCapabilities(&services->capabilities());
        // Shown before the sign-in's question about the extras has its answer, as after a
        // sign-in: the figures follow once the answer is in.
        state.setActive(true);
        QVERIFY(!state.hasFigures());
        const auto signedIn = waitFor<NetworkUtils::Decoded>([&](QObject *ctx, auto done) {
            network.authenticateUser(ReferenceServer::contact, ReferenceServer::password, ctx,
                                     done);
        });
        QVERIFY(signedIn && signedIn->hasValue());
        QVERIFY(services->auth().insertDetails(signedIn->value()));
        QTRY_VERIFY(state.hasFigures());
        const SummaryModel before = *state.figures();
        const auto xNet = [&]() -> std::pair<Money, int> {
            const auto x = waitFor<NetworkUtils::Raw>(
                [&](QObject *ctx, auto done) { network.fetch(u"pos/report/x"_s, ctx, done); });
            if (!x || !x->hasValue() || x->value().statusCode != 200)
                return {};
            const Json report = *JsonText::parse(x->value().body);
            return {*JsonConversions::twoDecimalAmount(report["net"]),
                    report["counts"]["bills"].get<int>()};
        };
        const auto [xBefore, xBillsBefore] = xNet();

        // A product dearer than anything the demo sold, two of them; then one of the catalogue's
        // at 10 % off.
        const int dear = makeProduct(*services, u"Dashboard Dear"_s, u"2500.00"_s);
        QVERIFY(dear != 0);
        Money billed = bill(*services, dear, 2, 0, u"cash"_s);
        const auto defaults = waitFor<NetworkUtils::Strict>(
            [&](QObject *ctx, auto done) { network.fetchDefaultItems(ctx, done); });
        QVERIFY(defaults && defaults->hasValue());
        const auto products = listFromJson<ProductsModel>(defaults->value());
        QVERIFY(products && !products->isEmpty());
        billed += bill(*services, products->first().configProductId(), 1, 10, u"upi"_s);
        QVERIFY(billed > Money::fromPaise(500000));

        state.refresh();
        QCOMPARE(nextAnswer(state), true);
        const SummaryModel &after = *state.figures();
        const auto [xAfter, xBillsAfter] = xNet();
        QCOMPARE(after.todayOrders - before.todayOrders, 2);
        QCOMPARE(after.monthOrders - before.monthOrders, 2);
        QCOMPARE(xBillsAfter - xBillsBefore, 2);
        QCOMPARE((after.todaySale - before.todaySale).toString(), billed.toString());
        QCOMPARE((after.monthSale - before.monthSale).toString(), billed.toString());
        QCOMPARE((xAfter - xBefore).toString(), billed.toString());
        Money hours;
        for (Money hour : after.hourly)
            hours += hour;
        QCOMPARE(hours.toString(), after.todaySale.toString());
        QVERIFY(!after.topProducts.isEmpty());
        QCOMPARE(after.topProducts.first().name, u"Dashboard Dear"_s);
        QCOMPARE(after.topProducts.first().quantity, 2);
        QCOMPARE(after.topProducts.first().amount.toString(), u"5000.00"_s);

        // Items: every product the catalogue lists.
        const auto page = waitFor<NetworkUtils::Raw>(
            [&](QObject *ctx, auto done) { network.getAllProducts(1, ctx, done); });
        QVERIFY(page && page->hasValue());
        QCOMPARE(after.items, page->value().header("x-pagination-total-count").toInt());

        const QStringList shown = state.tileValues();
        QCOMPARE(shown[0], QString::number(after.todayOrders));
        QCOMPARE(shown[1], u"Rs. "_s + after.todaySale.toString());
        QCOMPARE(shown[2], QString::number(after.items));
        QCOMPARE(shown[5], u"Rs. "_s + after.monthSale.toString());
    }

    // Shown: asked at once and then every interval; hidden: asked no more; gone: never again,
    // and an answer on its way is dropped with it.
    void asksWhileShownOnly()
    {
        SummaryBed bed; // its own state stays hidden and asks nothing
        auto state = std::make_unique<DashboardSummaryState>();
        state->setNetwork(&bed.services->network());
        state->setCapabilities(&bed.services->capabilities());
        state->setRefreshInterval(150);
        bed.signIn();
        QTRY_VERIFY(bed.services->capabilities().summary());
        QTest::qWait(300);
        QCOMPARE(summaryRequests(bed.server), 0);

        state->setActive(true);
        QTRY_COMPARE(summaryRequests(bed.server), 1);
        QTRY_VERIFY(state->hasFigures());
        QTRY_VERIFY(summaryRequests(bed.server) >= 3);

        state->setActive(false);
        QTest::qWait(100); // an answer on its way may land
        const int whileHidden = summaryRequests(bed.server);
        QTest::qWait(500);
        QCOMPARE(summaryRequests(bed.server), whileHidden);
        QVERIFY(state->hasFigures()); // hiding keeps what was shown

        state->setActive(true);
        QTRY_COMPARE(summaryRequests(bed.server), whileHidden + 1);

        bed.server.answer("GET", "pos/summary", {200, goodSummary, {}, {}, false, 300});
        state->refresh();
        QTRY_COMPARE(summaryRequests(bed.server), whileHidden + 2);
        state.reset();
        QTest::qWait(600);
        QCOMPARE(summaryRequests(bed.server), whileHidden + 2);
    }

    // The body's tiles show the figures in their places, and "—" once there are none: after a
    // sign-out forgets the extras, say.
    void tilesFollowTheFigures()
    {
        SummaryBed bed;
        DashboardBodyState body;
        body.setSummary(&bed.state);
        const auto values = [&body] {
            QStringList shown;
            for (const QVariant &tile : body.property("tiles").toList())
                shown << tile.toMap().value(u"value"_s).toString();
            return shown;
        };
        QCOMPARE(values(), noFigures);
        bed.state.setActive(true);
        bed.signIn();
        QCOMPARE(nextAnswer(bed.state), true);
        // Shown as today's orders, today's sale, monthly orders, monthly sale, categories, items.
        QCOMPARE(values(), (QStringList{u"2"_s, u"Rs. 1480.50"_s, u"31"_s, u"Rs. 40210.25"_s,
                                        u"7"_s, u"42"_s}));
        const QVariantList hours = bed.state.property("hourly").toList();
        QCOMPARE(hours.size(), 24);
        QCOMPARE(hours[10].toMap().value(u"share"_s).toDouble(), 1.0);
        QCOMPARE(hours[10].toMap().value(u"text"_s).toString(), u"Rs. 1480.50"_s);
        QCOMPARE(hours[9].toMap().value(u"share"_s).toDouble(), 0.0);
        QCOMPARE(bed.state.hourlyBaseline(), 1.0);
        const QVariantList top = bed.state.property("topProducts").toList();
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[1].toMap().value(u"name"_s).toString(), u"Cola 750ml"_s);
        QCOMPARE(top[1].toMap().value(u"text"_s).toString(), u"Rs. 610.50"_s);

        bed.services->auth().clearDetails();
        QCOMPARE(values(), noFigures);
        QVERIFY(bed.state.property("topProducts").toList().isEmpty());
    }

    // A day with more returned than sold in one hour: that bar hangs below the zero line, and
    // the tallest bar above it still fills its part of the chart.
    void aNegativeHourHangsBelowTheLine()
    {
        SummaryBed bed;
        bed.server.answer("GET", "pos/summary",
                          {200, withChange(goodSummary, "/hourly/16", R"("-493.50")")});
        bed.state.setActive(true);
        bed.signIn();
        QCOMPARE(nextAnswer(bed.state), true);
        const QVariantList hours = bed.state.property("hourly").toList();
        const double span = 148050 + 49350;
        QCOMPARE(hours[10].toMap().value(u"share"_s).toDouble(), 148050 / span);
        QCOMPARE(hours[16].toMap().value(u"share"_s).toDouble(), -49350 / span);
        QCOMPARE(bed.state.hourlyBaseline(), 148050 / span);
    }

    // With a back end that does not offer the figures, nothing is asked and every value is "—".
    void withoutTheExtraNothingIsAsked_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("capabilities");
        QTest::newRow("no capabilities route") << 404 << u"{}"_s;
        QTest::newRow("summary not offered") << 200 << u"{\"invoice\": true}"_s;
        QTest::newRow("summary false") << 200 << u"{\"summary\": false}"_s;
    }

    void withoutTheExtraNothingIsAsked()
    {
        QFETCH(int, status);
        QFETCH(QString, capabilities);
        SummaryBed bed;
        bed.server.answer("GET", "pos/capabilities", {status, capabilities.toStdString()});
        bed.state.setRefreshInterval(100);
        bed.state.setActive(true);
        bed.signIn();
        QTRY_VERIFY(!bed.server.requests().empty());
        QTest::qWait(400);
        QCOMPARE(summaryRequests(bed.server), 0);
        QCOMPARE(bed.state.tileValues(), noFigures);
    }

    // Every failure, after figures were shown: no figures, and a line in the log that says why.
    void failuresLeaveNoFigure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QString>("logged");
        const auto row = [](const char *name, int status, const std::string &body,
                            const char *logged, bool hangUp = false) {
            QTest::newRow(name) << status << QString::fromStdString(body) << hangUp
                                << QString::fromLatin1(logged);
        };
        row("route missing", 404, R"({"name":"Not Found","status":404})", "answered 404");
        row("server error", 500, "oops", "answered 500");
        row("hung up", 200, goodSummary, "could not be asked", true);
        row("not JSON", 200, "<html>busy</html>", "not JSON");
        row("an array", 200, "[]", "not a JSON object");
        row("money as a number", 200, withChange(goodSummary, "/today_sale", "1480.5"),
            "today_sale");
        row("money of three decimals", 200, withChange(goodSummary, "/month_sale", R"("1.005")"),
            "month_sale");
        row("money as words", 200, withChange(goodSummary, "/month_sale", R"("lots")"),
            "month_sale");
        row("count as text", 200, withChange(goodSummary, "/items", R"("42")"), "items");
        row("negative count", 200, withChange(goodSummary, "/categories", "-1"), "categories");
        row("count missing", 200, withChange(goodSummary, "/today_orders", ""), "today_orders");
        row("23 hours", 200, withChange(goodSummary, "/hourly/23", ""), "hourly");
        row("an hour as a number", 200, withChange(goodSummary, "/hourly/3", "0"), "hourly");
        row("no top products", 200, withChange(goodSummary, "/top_products", ""), "top_products");
        row("a top product without name", 200, withChange(goodSummary, "/top_products/0/name", ""),
            "name");
        row("a top product's amount as a number", 200,
            withChange(goodSummary, "/top_products/1/amount", "610.5"), "amount");
    }

    void failuresLeaveNoFigure()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, hangUp);
        QFETCH(QString, logged);
        SummaryBed bed;
        bed.state.setActive(true);
        bed.signIn();
        QCOMPARE(nextAnswer(bed.state), true);
        QCOMPARE(bed.state.tileValues()[1], u"Rs. 1480.50"_s);

        bed.server.answer("GET", "pos/summary", {status, body.toStdString(), {}, {}, hangUp});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"no figures: .*"_s +
                                                              QRegularExpression::escape(logged)));
        bed.state.refresh();
        QCOMPARE(nextAnswer(bed.state), false);
        QCOMPARE(bed.state.tileValues(), noFigures);
        QVERIFY(bed.state.property("topProducts").toList().isEmpty());
        for (const QVariant &hour : bed.state.property("hourly").toList())
            QCOMPARE(hour.toMap().value(u"text"_s).toString(), u"\u2014"_s);
    }

    // A slow answer to an older question lands after the newer one's: it is dropped.
    void anOlderAnswerIsDropped()
    {
        SummaryBed bed;
        bed.signIn();
        QTRY_VERIFY(bed.services->capabilities().summary());
        bed.server.answer("GET", "pos/summary",
                          {200, withChange(goodSummary, "/today_orders", "1"), {}, {}, false, 400});
        bed.state.setActive(true);
        QTRY_COMPARE(summaryRequests(bed.server), 1);
        bed.server.answer("GET", "pos/summary",
                          {200, withChange(goodSummary, "/today_orders", "9")});
        bed.state.refresh();
        QCOMPARE(nextAnswer(bed.state), true);
        QCOMPARE(bed.state.figures()->todayOrders, 9);
        QTest::qWait(600);
        QCOMPARE(bed.state.figures()->todayOrders, 9);
    }

private:
    /// A new product at `price`; its configProductId, or 0.
    static int makeProduct(AppServices &services, const QString &name, const QString &price)
    {
        ProductUnitsProvider &units = services.productUnits();
        CategoriesProvider &categories = services.categories();
        complete([&](auto done) { units.getProductUnitsList(done); });
        complete([&](auto done) { categories.getCategoriesList(done); });
        if (units.productUnitsList().isEmpty() || categories.categoriesList().isEmpty())
            return 0;
        ProductFields fields;
        fields.name = name;
        fields.price = price;
        fields.sku = u"DASH-1"_s;
        fields.categoryId = categories.categoriesList().first().categoryId();
        fields.unitId = units.productUnitsList().first().unitId();
        const auto made = waitFor<NetworkUtils::Decoded>(
            [&](QObject *ctx, auto done) { services.network().createProduct(fields, ctx, done); });
        if (!made || !made->hasValue() || !made->value().is_array() || made->value().empty())
            return 0;
        const auto product = ProductsModel::fromJson(made->value()[0]);
        return product ? product->configProductId() : 0;
    }

    /// Bills `quantity` of one product with `percent` off; the bill's total, or zero.
    static Money bill(AppServices &services, int configProductId, int quantity, double percent,
                      const QString &payType)
    {
        PosProvider &pos = services.pos();
        const auto created = waitFor<NetworkUtils::Strict>([&](QObject *ctx, auto done) {
            services.network().createOrderPost(u"9876512345"_s, u"Dash"_s, ctx, done);
        });
        if (!created || !created->hasValue() || !pos.createOrder(created->value()))
            return {};
        for (int i = 0; i < quantity; ++i) {
            if (complete([&](auto done) { pos.addItemToOrder(configProductId, done); }) != true)
                return {};
        }
        pos.addDiscountToOrder(percent);
        pos.addPayType(payType);
        if (complete([&](auto done) { pos.generateBill(done); }) != true ||
            pos.order()->saleStatus() != u"invoiced"_s)
            return {};
        return pos.order()->totalAmount();
    }
};

QTEST_GUILESS_MAIN(TestDashboardSummary)
#include "tst_dashboard_summary.moc"
