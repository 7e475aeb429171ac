// The reports page: the X report of the reference back end holds what was billed, a Z closes the
// day once and a second is refused, never shown as taken; a Z whose answer never came is asked
// again with the same key; reports that do not hold together are not shown.
#include "fixture_server.h"
#include "json_edit.h"
#include "models/json_conversions.h"
#include "models/product_model.h"
#include "pages/reports/reports.h"
#include "providers/pos_provider.h"
#include "reference_server.h"
#include "test_services.h"
#include "utils/auth_utils.h"
#include "wait.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// An X whose figures agree: 500.00 gross less 20.00 discounts and 0.00 returns is 480.00 net,
// which the one tender and the one cashier repeat, and 457.14 taxable plus twice 11.43 tax comes
// to 480.00 as well. The failure rows each spoil one value of it, so keep the sums intact when
// changing a figure.
const char *const xReport = R"({"kind": "x", "date": "2026-12-18", "issued_at": "2026-12-18 18:00",
  "first_invoice_no": "TW2627/000001", "last_invoice_no": "TW2627/000002",
  "first_credit_note_no": null, "last_credit_note_no": null,
  "counts": {"bills": 2, "returns": 0, "cancelled": 1},
  "gross_sales": "500.00", "discounts": "20.00", "returns": "0.00", "net": "480.00",
  "by_tender": [{"type": "cash", "sales": "480.00", "refunds": "0.00", "net": "480.00"}],
  "by_gst_rate": [{"gst_rate": "5", "taxable": "457.14", "cgst": "11.43", "sgst": "11.43",
                   "igst": "0.00"}],
  "by_cashier": [{"cashier": "Asha", "contact": "9876500042", "bills": 2, "sales": "480.00",
                  "returns": 0, "refunds": "0.00", "net": "480.00"}],
  "open_shifts": []})";

std::string zReport(int number)
{
    // The number goes in at index 1, just behind the opening brace, so zReport(4) has "z_no": 4 as
    // its first member. Changing the kind alone would leave a Z without a number, which is a
    // failure row of its own below.
    return withChange(xReport, "/kind", R"("z")")
        .insert(1, "\"z_no\": " + std::to_string(number) + ", ");
}

/// Spins until the state is neither fetching nor taking a Z.
bool settled(ReportsPageState &state)
{
    // Both flags have to be down, since loading and taking a Z are tracked apart; the result is
    // false when one is still up after 10 seconds.
    return spinUntil([&] { return !state.loading() && !state.takingZ(); }, 10000);
}

// The last cell of the first row labelled `label` in the section titled `section`, as the page
// would show it. When there is no such row the text names what was sought, so a failed comparison
// tells which section or label was missing.
QString cell(const ReportsPageState &state, const QString &section, const QString &label)
{
    for (const QVariant &s : state.sections()) {
        const QVariantMap map = s.toMap();
        if (map.value(u"title"_s) != section)
            continue;
        for (const QVariant &row : map.value(u"rows"_s).toList()) {
            const QStringList cells = row.toStringList();
            if (cells.value(0) == label)
                return cells.value(cells.size() - 1);
        }
    }
    return u"(no %1 / %2)"_s.arg(section, label);
}

} // namespace

class TestReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keeps what the services store under the standard paths apart from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A bill moves the X by its total; the Z takes the same figures and closes the day; a second
    // Z is refused and the first stays on show.
    void xThenZAtTheReferenceServer()
    {
        // Declared ahead of the services and the state, so it is still running while they are torn
        // down.
        ReferenceServer server;
        QString why;
        const QUrl url = server.start(QStringLiteral(TILLWISE_SERVER_BINARY), &why);
        QVERIFY2(url.isValid(), qPrintable(why));
        const auto services = makeServices(url);
        const auto signedIn = waitFor<NetworkUtils::Decoded>([&](QObject *ctx, auto done) {
            services->network().authenticateUser(ReferenceServer::contact,
                                                 ReferenceServer::password, ctx, done);
        });
        QVERIFY(signedIn && signedIn->hasValue());
        QVERIFY(services->auth().insertDetails(signedIn->value()));

        ReportsPageState state;
        state.setNetwork(&services->network());
        state.reload();
        QVERIFY(settled(state));
        QVERIFY2(state.hasReport(), qPrintable(state.failureText()));
        // A copy, because the next reload puts another report in the state and the differences
        // below need the old figures.
        const DayReport before = *state.report();
        QCOMPARE(before.kind, DayReport::Kind::X);

        // billOne() gives zero for any step that failed, so this stops the test before it compares
        // against nothing.
        const Money billed = billOne(*services);
        QVERIFY(billed > Money());
        state.reload();
        QVERIFY(settled(state));
        const DayReport x = *state.report();
        // Compared as differences from the first X, so bills already on the reference back end's
        // day do not matter.
        QCOMPARE(x.bills - before.bills, 1);
        QCOMPARE((x.net - before.net).toString(), billed.toString());
        QCOMPARE(cell(state, u"Sales"_s, u"Net"_s), u"Rs. "_s + x.net.toString());
        QVERIFY(state.title().startsWith(u"X report"_s));

        state.takeZ();
        // takeZ() has to raise the flag before it returns; otherwise settled() could pass at once,
        // before the Z was answered.
        QVERIFY(state.takingZ());
        QVERIFY(settled(state));
        QVERIFY2(!state.zFailed(), qPrintable(state.zText()));
        QCOMPARE(state.report()->kind, DayReport::Kind::Z);
        QCOMPARE(state.report()->zNo, 1);
        // Nothing was billed between the X and the Z, so both must hold the same net and the same
        // number of bills.
        QCOMPARE(state.report()->net.toString(), x.net.toString());
        QCOMPARE(state.report()->bills, x.bills);
        QVERIFY(state.zText().startsWith(u"Z report No. 1 taken"_s));
        QVERIFY(state.title().startsWith(u"Z report No. 1"_s));

        state.takeZ();
        QVERIFY(settled(state));
        QVERIFY(state.zFailed());
        QVERIFY2(state.zText().startsWith(u"Refused: "_s), qPrintable(state.zText()));
        // The refusal is told through zFailed() and zText() alone; the report itself is left as it
        // was.
        QCOMPARE(state.report()->zNo, 1); // the taken Z stays on show
    }

    // Refusals and silence are told as such, never as a Z taken; the report on show stays.
    void aZNotTaken_data()
    {
        // `status`, `body` and `hangUp` describe the answer to the Z request; `shown` is a part of
        // the text the page must then give.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QString>("shown");
        QTest::newRow("day closed")
            << 409 << QString::fromLatin1(R"({"status":409,"error":"day_closed","message":""})")
            << false << u"Refused: today's business day is closed"_s;
        // moc cannot read an apostrophe in a raw string: this one is escaped.
        QTest::newRow("not a manager")
            << 403
            << u"{\"status\":403,\"error\":\"forbidden\",\"message\":\"a Z report needs a "
               u"manager's approval\"}"_s
            << false << u"Refused: a Z report needs a manager's approval"_s;
        // The status alone does not make a Z: a body with an error member counts as a refusal even
        // under 200.
        QTest::newRow("error member with 200")
            << 200 << QString::fromLatin1(R"({"error":"day_closed"})") << false << u"Refused: "_s;
        QTest::newRow("server error") << 500 << u"oops"_s << false << u"Refused: "_s;
        // The status is of no account here, as the connection closes without an answer; the text
        // must speak of silence and not of a refusal.
        QTest::newRow("hung up") << 200 << QString() << true << u"did not answer"_s;
        // A report that is sound in itself but of kind x is not accepted as the answer to a Z.
        QTest::newRow("an X for a Z")
            << 200 << QString::fromLatin1(xReport) << false << u"cannot be read"_s;
        QTest::newRow("not a report") << 200 << u"{}"_s << false << u"cannot be read"_s;
    }

    void aZNotTaken()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, hangUp);
        QFETCH(QString, shown);
        FixtureServer backEnd;
        backEnd.answer("GET", "pos/report/x", {200, xReport});
        // The two empty braces stand for the content type and the headers, to reach the hang-up
        // flag behind them.
        backEnd.answer("POST", "pos/report/z", {status, body.toStdString(), {}, {}, hangUp});
        const auto services = makeServices(backEnd.baseUrl());
        ReportsPageState state;
        state.setNetwork(&services->network());
        state.reload();
        QVERIFY(settled(state));
        // Without an X on show first, the last check could not tell that the failed Z left it in
        // place.
        QVERIFY(state.hasReport());

        state.takeZ();
        QVERIFY(settled(state));
        QVERIFY(state.zFailed());
        QVERIFY2(state.zText().contains(shown), qPrintable(state.zText()));
        QCOMPARE(state.report()->kind, DayReport::Kind::X);
    }

    // A Z whose answer never came is asked again with the same key, so a back end that did close
    // the day answers with that Z instead of closing another.
    void aZAskedAgainKeepsItsKey()
    {
        FixtureServer backEnd;
        // The request arrives and is recorded, but the connection is dropped, so the till cannot
        // know whether the day was closed.
        backEnd.answer("POST", "pos/report/z", {200, {}, {}, {}, true});
        const auto services = makeServices(backEnd.baseUrl());
        ReportsPageState state;
        state.setNetwork(&services->network());
        state.takeZ();
        QVERIFY(settled(state));
        QVERIFY(state.zFailed());

        // Replaces the hang-up on the same route, so the second try gets Z No. 4.
        backEnd.answer("POST", "pos/report/z", {200, zReport(4)});
        state.takeZ();
        QVERIFY(settled(state));
        QVERIFY2(!state.zFailed(), qPrintable(state.zText()));
        QCOMPARE(state.report()->zNo, 4);
        const auto requests = backEnd.requests();
        // Exactly one request for each takeZ(): the state does not repeat a Z by itself.
        QCOMPARE(requests.size(), 2u);
        const std::string key = requests[0].header("Idempotency-Key");
        // Checked before the comparison, because two requests without the header would also
        // compare equal.
        QVERIFY(!key.empty());
        QCOMPARE(requests[1].header("Idempotency-Key"), key);
    }

    // An X that does not hold together, or none at all, shows no report and says why.
    void anXNotShown_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("route missing") << 404 << u"{}"_s << u"HTTP 404"_s;
        // 500.00 less 20.00 less 0.00 is 480.00, so a net of 480.01 is refused although it is a
        // well-formed amount.
        QTest::newRow("net off by a paisa")
            << 200 << QString::fromStdString(withChange(xReport, "/net", R"("480.01")"))
            << u"net"_s;
        // The value is the right one, but money has to come as text; a JSON number is refused.
        QTest::newRow("money as a number")
            << 200 << QString::fromStdString(withChange(xReport, "/gross_sales", "500"))
            << u"gross"_s;
        // An empty replacement takes the member out, so this is a missing count and not a count of
        // zero.
        QTest::newRow("count missing")
            << 200 << QString::fromStdString(withChange(xReport, "/counts/bills", ""))
            << u"bills"_s;
        QTest::newRow("a Z without number")
            << 200 << QString::fromStdString(withChange(xReport, "/kind", R"("z")")) << u"z_no"_s;
        QTest::newRow("not JSON") << 200 << u"<html>"_s << u"not JSON"_s;
    }

    void anXNotShown()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, shown);
        FixtureServer backEnd;
        backEnd.answer("GET", "pos/report/x", {status, body.toStdString()});
        const auto services = makeServices(backEnd.baseUrl());
        ReportsPageState state;
        state.setNetwork(&services->network());
        state.reload();
        QVERIFY(settled(state));
        QVERIFY(!state.hasReport());
        // Besides hasReport(), the sections must be empty too, so no part of a refused report
        // reaches the page.
        QVERIFY(state.sections().isEmpty());
        QVERIFY2(state.failureText().contains(shown), qPrintable(state.failureText()));
    }

private:
    /// Bills one of the catalogue's default products at no discount; the total, or zero.
    static Money billOne(AppServices &services)
    {
        const auto defaults = waitFor<NetworkUtils::Strict>(
            [&](QObject *ctx, auto done) { services.network().fetchDefaultItems(ctx, done); });
        if (!defaults || !defaults->hasValue())
            return {};
        const auto products = listFromJson<ProductsModel>(defaults->value());
        if (!products || products->isEmpty())
            return {};
        PosProvider &pos = services.pos();
        const auto created = waitFor<NetworkUtils::Strict>([&](QObject *ctx, auto done) {
            services.network().createOrderPost(u"9876512345"_s, u"Reports"_s, ctx, done);
        });
        // The order has to be open in the provider before an item can be added to it, so a failure
        // here ends the billing.
        if (!created || !created->hasValue() || !pos.createOrder(created->value()))
            return {};
        const int id = products->first().configProductId();
        if (complete([&](auto done) { pos.addItemToOrder(id, done); }) != true)
            return {};
        // The way of paying is set before the bill is generated; no discount is added, so the
        // total is the product's full price.
        pos.addPayType(u"cash"_s);
        if (complete([&](auto done) { pos.generateBill(done); }) != true)
            return {};
        // Read only after generateBill() has succeeded, so it is the billed total that the X must
        // have moved by.
        return pos.order()->totalAmount();
    }
};

// The page's state is tested without its QML, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
