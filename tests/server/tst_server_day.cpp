// Closing the day: two tills with floats, cash put in and taken out, sales in every tender, a
// return, a cancelled draft and a sale from a till that keeps no shifts; the shift reports and
// the Z reconcile to the paisa with the invoices and credit notes, a second Z is refused, the
// next sale lands in the next business day, and the dashboard agrees with the X report. The
// server's clock is pinned, so nothing waits.

#include "money.h"
#include "server_fixture.h"

#include <chrono>
#include <map>

using fixture::Answer;
using fixture::Backend;
using fixture::Json;

namespace {

constexpr const char *kTea = "101";  // 145.00, 5 %
constexpr const char *kCola = "105"; // 45.00, 28 %
constexpr const char *kCashierContact = "9000000002";
constexpr const char *kCashierPassword = "cashier-p1";

// Reads an amount from an answer into whole paise, so that sums are exact: "145.00" gives 14500
// and "-10.00" gives -1000, by parsing "10.00" and negating it. Anything that is not a readable
// amount string aborts the run, since a helper that returns a value cannot use QVERIFY.
std::int64_t paise(const Json &text)
{
    const auto value = text.is_string() ? tillwise::parseMoney(text.get<std::string>())
                                        : std::optional<std::int64_t>{};
    if (!value) {
        // Negative amounts (a till short, a day of returns) are written with a leading '-'.
        if (text.is_string() && text.get<std::string>().rfind('-', 0) == 0)
            return -paise(Json(text.get<std::string>().substr(1)));
        qFatal("not an amount: %s", text.dump().c_str());
    }
    return *value;
}

// The way back from paise(): expected figures are computed as integers and turned into text only
// for comparison with the server's strings.
std::string money(std::int64_t p)
{
    return tillwise::formatMoney(p);
}

/// Seconds since the epoch of a moment on the shop's clock in Kolkata (UTC+05:30).
std::int64_t kolkata(int y, unsigned m, unsigned d, int hour, int minute)
{
    using namespace std::chrono;
    // The type is written out as std::chrono::day because the variable being declared is also
    // called day and already hides it here.
    const auto day = sys_days{year{y} / month{m} / std::chrono::day{d}};
    // The offset is subtracted because the shop's clock runs ahead of UTC. For 09:00 that is 32400
    // - 19800 = 12600 seconds into the day, or 03:30 UTC.
    return day.time_since_epoch().count() * 86400 + hour * 3600 + minute * 60 - 5 * 3600 - 1800;
}

// Both arguments are evaluated once, into copies. An expected value with commas inside braces has
// to be wrapped in parentheses by the caller, or the preprocessor splits it. QVERIFY2 returns from
// the enclosing function, so this macro and the next belong in functions returning void.
#define COMPARE_JSON(actual, expected)                                                             \
    do {                                                                                           \
        const Json a_ = (actual), e_ = (expected);                                                 \
        QVERIFY2(a_ == e_, (a_.dump() + "\n  expected " + e_.dump()).c_str());                     \
    } while (false)

// The reference keeps a temporary Answer alive until the end of the block, so the request is sent
// only once. A body without an "error" member is read as an empty error and fails against the
// names given here.
#define EXPECT_STATUS(answer, wantStatus, wantError)                                                \
    do {                                                                                           \
        const Answer &r_ = (answer);                                                               \
        QVERIFY2(r_.status == (wantStatus) &&                                                      \
                     r_.body.value("error", "") == std::string(wantError),                         \
                 r_.raw.c_str());                                                                  \
    } while (false)

/// What the day's invoices and credit notes say, added up from the documents themselves.
struct Books
{
    std::int64_t gross = 0, discounts = 0, returns = 0;
    // Keyed by the type as the documents write it. Looking up a type that never occurred creates a
    // zero, which then compares as "0.00" with the report.
    std::map<std::string, std::int64_t> tenders, refunds;
    std::map<std::string, std::array<std::int64_t, 4>> rates; // taxable, cgst, sgst, igst

    // Gross is taken before the discount, while the tenders and the lines are what remains after
    // it.
    void invoice(const Json &doc)
    {
        gross += paise(doc["totals"]["sub_total"]);
        discounts += paise(doc["totals"]["discount"]);
        for (const Json &t : doc["tenders"])
            tenders[t["type"].get<std::string>()] += paise(t["amount"]);
        lines(doc, 1);
    }
    // Returns are kept apart from gross and tenders, but the lines are subtracted from the same
    // rate table. The rates are therefore net of returns, as the X report gives them.
    void creditNote(const Json &doc)
    {
        returns += paise(doc["totals"]["total"]);
        refunds[doc["refund"].get<std::string>()] += paise(doc["totals"]["total"]);
        lines(doc, -1);
    }
    void lines(const Json &doc, int sign)
    {
        for (const Json &l : doc["lines"]) {
            // A rate seen for the first time starts as four zeros.
            auto &r = rates[l["gst_rate"].get<std::string>()];
            r[0] += sign * paise(l["taxable"]);
            r[1] += sign * paise(l["cgst"]);
            r[2] += sign * paise(l["sgst"]);
            r[3] += sign * paise(l["igst"]);
        }
    }
};

} // namespace

// The tests share one shop and run in the order they are declared. That order matters:
// badInputIsRefusedAndStoresNothing pins a later date and leaves till C's shift open, which would
// break the day test's expectation of exactly one open shift.
class TestServerDay : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Backend> m_shop;
    std::string m_manager;
    std::string m_cashier;
    // Numbers the idempotency keys, so that each post() without a key of its own counts as a new
    // request.
    int m_keys = 0;

    Backend &shop() { return *m_shop; }

    // Sends a change to the server. With no key given it makes a fresh one ("day-1", "day-2" and
    // so on), so two equal bodies are two separate changes. A test that wants a repeat passes the
    // same key twice. The approval header is sent only when there is an approval.
    Answer post(const std::string &path, const Json &body, const std::string &token,
                const std::string &approval = {}, std::string key = {})
    {
        // Every change carries its key, as the tills send them.
        if (key.empty())
            key = "day-" + std::to_string(++m_keys);
        httplib::Headers headers{{"Authorization", "Bearer " + token}, {"Idempotency-Key", key}};
        if (!approval.empty())
            headers.emplace("X-Approval", approval);
        return shop().sendWith("POST", path, body.dump(), headers);
    }

    Answer get(const std::string &path, const std::string &token)
    {
        return shop().sendWith("GET", path, "", {{"Authorization", "Bearer " + token}});
    }

    /// An order of the items on the till (none: a till without shifts), left as a draft.
    std::pair<std::string, std::int64_t> order(const std::string &token, const std::string &till,
                                               const std::vector<const char *> &items)
    {
        Json body{{"customer_no", "9876543210"}, {"customer_name", "Asha"}};
        if (!till.empty())
            body["till"] = till;
        const Answer created = post("pos/create-order", body, token);
        if (created.status != 200)
            qFatal("create-order: %s", created.raw.c_str());
        const std::string saleNo = created.body["saleno"];
        // The subtotal comes from the answer to the last item added, so the list must hold at
        // least one. An item named twice is posted twice: two teas and a cola give 145.00 + 145.00
        // + 45.00 = 335.00, returned as 33500.
        Answer last;
        for (const char *item : items)
            last = post("pos/add-items-list", Json{{"saleNo", saleNo}, {"itemId", item}}, token);
        return {saleNo, paise(last.body["sale"]["sub_total"])};
    }

    /// Bills the order at `percent` off with the tenders given ("cash" alone when none).
    Json bill(const std::string &token, const std::string &till,
              const std::pair<std::string, std::int64_t> &o, int percent, Json tenders = nullptr)
    {
        // Rounds to the nearest paisa, half upwards. A subtotal of 235.00 at 10 % gives (23500 *
        // 10 + 50) / 100 = 2350, so 23.50 comes off and 211.50 is due.
        const std::int64_t discount = (o.second * percent + 50) / 100;
        Json body{{"saleno", o.first},
                  {"subtotal", static_cast<double>(o.second) / 100},
                  {"tdsamount", 0.0},
                  {"total", static_cast<double>(o.second - discount) / 100},
                  {"discounttotal", static_cast<double>(discount) / 100},
                  {"discountpercent", percent},
                  {"pay", "cash"}};
        // With tenders given, "pay" must agree with them: the type itself when there is one,
        // "split" when there are more. Without them the body says plain "cash" and lists no
        // tenders.
        if (!tenders.is_null()) {
            body["tenders"] = tenders;
            body["pay"] = tenders.size() == 1 ? tenders[0]["type"] : Json("split");
        }
        if (!till.empty())
            body["till"] = till;
        const Answer billed = post("pos/generate-bill", body, token);
        if (billed.status != 200)
            qFatal("generate-bill: %s", billed.raw.c_str());
        // The invoice is fetched again after billing, so Books adds up what the server stored and
        // not what this helper sent.
        return get("pos/invoice?saleno=" + o.first, token).body;
    }

    // The count a cashier would enter for a drawer holding `amount` paise. For 289150 that is five
    // 500s and "391.50" in coins.
    static Json counted(std::int64_t amount)
    {
        // As many 500s as fit, the rest in coins.
        return Json{{"500", amount / 50000}, {"100", 0}, {"coins", money(amount % 50000)}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_shop = std::make_unique<Backend>(Backend::Shop::Demo);
        // The cashier is written straight to the database and has to exist before the sign-in
        // below. The two roles are needed because the day test checks what a cashier may not do.
        tillwise::createUser(*shop().database(), "Ravi", kCashierContact, "", kCashierPassword,
                             "cashier");
        m_manager = shop().token();
        m_cashier = shop().post("auths/login",
                                Json{{"username", kCashierContact}, {"password", kCashierPassword}},
                                false)
                        .body["auth_key"];
        // The rest relies on shifts and the summary being switched on. Checking here makes a
        // missing one fail at the start instead of as a puzzling status later.
        const Answer caps = get("pos/capabilities", m_manager);
        QVERIFY(caps.body.value("shifts", false) && caps.body.value("summary", false));
    }

    void dayOfTwoTillsReconciles()
    {
        shop().pinClock(kolkata(2026, 6, 15, 9, 0));
        // The demo's own sales are history: the day starts empty.
        const Json empty = get("pos/report/x", m_manager).body;
        QCOMPARE(empty["counts"]["bills"].get<int>(), 0);
        QVERIFY(empty["date"] == "2026-06-15");

        // An order that names a till needs an open shift on it, even when a manager asks.
        EXPECT_STATUS(post("pos/create-order",
                           Json{{"customer_no", "9876543210"}, {"customer_name", ""}, {"till", "A"}},
                           m_manager),
                      409, "no_open_shift");
        QCOMPARE(post("pos/shift/open", Json{{"till", "A"}, {"float", "2000.00"}}, m_manager).status,
                 200);
        // The refusal concerns the till and not the person: a second user cannot open A again
        // while its shift runs.
        EXPECT_STATUS(post("pos/shift/open", Json{{"till", "A"}, {"float", "10.00"}}, m_cashier),
                      409, "shift_open");
        QCOMPARE(post("pos/shift/open", Json{{"till", "B"}, {"float", "1500.50"}}, m_cashier).status,
                 200);
        QCOMPARE(post("pos/shift/cash",
                      Json{{"till", "A"}, {"kind", "in"}, {"amount", "500.00"}, {"reason", "bank"}},
                      m_manager)
                     .status,
                 200);
        QCOMPARE(post("pos/shift/cash",
                      Json{{"till", "B"}, {"kind", "out"}, {"amount", "120.25"}, {"reason", "milk"}},
                      m_cashier)
                     .status,
                 200);
        // Another cashier's drawer is not this cashier's to touch.
        EXPECT_STATUS(post("pos/shift/cash",
                           Json{{"till", "A"}, {"kind", "out"}, {"amount", "1.00"}}, m_cashier),
                      403, "forbidden");

        Books books;
        std::vector<Json> invoicesA, invoicesB;
        // The clock moves between groups of sales so that they fall into different hours of the
        // dashboard's hourly list, checked further down.
        shop().pinClock(kolkata(2026, 6, 15, 10, 15));
        // Cash with change on A, card on B, UPI on A, split cash + UPI on B, a discount on A.
        invoicesA.push_back(bill(m_manager, "A", order(m_manager, "A", {kTea, kTea, kCola}), 0,
                                 Json::array({{{"type", "cash"}, {"amount", "335.00"},
                                               {"tendered", "500.00"}}})));
        invoicesB.push_back(bill(m_cashier, "B", order(m_cashier, "B", {kCola, kCola, kCola}), 0,
                                 Json::array({{{"type", "card"}, {"amount", "135.00"},
                                               {"ref", "slip 1"}}})));
        shop().pinClock(kolkata(2026, 6, 15, 13, 40));
        invoicesA.push_back(bill(m_manager, "A", order(m_manager, "A", {kTea}), 0,
                                 Json::array({{{"type", "upi"}, {"amount", "145.00"}}})));
        // Three teas come to 435.00, split into 200.00 cash and 235.00 UPI. Only the 200.00 may
        // reach the drawer, although 500.00 was handed over.
        invoicesB.push_back(bill(m_cashier, "B", order(m_cashier, "B", {kTea, kTea, kTea}), 0,
                                 Json::array({{{"type", "cash"}, {"amount", "200.00"},
                                               {"tendered", "500.00"}},
                                              {{"type", "upi"}, {"amount", "235.00"}}})));
        // No tenders are passed, so the whole 211.50 left after the discount is cash and counts
        // towards A's drawer.
        invoicesA.push_back(bill(m_manager, "A", order(m_manager, "A", {kTea, kCola, kCola}), 10));
        // A till that keeps no shifts bills as it always has; its sale is the day's all the same.
        const Json untilled = bill(m_manager, "", order(m_manager, "", {kCola}), 0);
        // A draft cancelled on B, and a tea of the first sale taken back into A's drawer.
        const auto draft = order(m_cashier, "B", {kTea});
        QCOMPARE(post("pos/cancel-order", Json{{"saleno", draft.first}, {"till", "B"}}, m_cashier)
                     .status,
                 200);
        // The return is the only event in this hour, which is what lets the hourly check below
        // expect a negative figure at index 16.
        shop().pinClock(kolkata(2026, 6, 15, 16, 5));
        const Answer returned = post("pos/return",
                                     Json{{"saleno", invoicesA[0]["sale_no"]},
                                          {"lines", Json::array({{{"service_id", 101}, {"qty", 1}}})},
                                          {"refund", "cash"},
                                          {"till", "A"}},
                                     m_manager);
        QCOMPARE(returned.status, 200);
        for (const auto *list : {&invoicesA, &invoicesB})
            for (const Json &doc : *list)
                books.invoice(doc);
        books.invoice(untilled);
        books.creditNote(returned.body);

        // Till A's drawer: float + cash sales − cash refunds + in − out, against a count that is
        // ten rupees short.
        const std::int64_t refund = paise(returned.body["totals"]["total"]);
        // Adds the two cash bills on A, 335.00 and 211.50. The amount is used and not the 500.00
        // tendered, since the change went back to the customer. The UPI bill between them is left
        // out, and so is the sale without a till.
        const std::int64_t cashA =
            paise(invoicesA[0]["tenders"][0]["amount"]) + paise(invoicesA[2]["totals"]["total"]);
        // In paise: 200000 + 54650 - 14500 + 50000 = 290150, so the drawer should hold 2901.50.
        const std::int64_t expectedA = 200000 + cashA - refund + 50000;
        const Json runningA = get("pos/shift/current?till=A", m_manager).body;
        QVERIFY2(runningA["expected"] == money(expectedA), runningA.dump().c_str());
        QVERIFY(runningA["counted"].is_null());
        // The refused close must leave A's shift open, since the manager closes it next.
        EXPECT_STATUS(post("pos/shift/close", Json{{"till", "A"}, {"counted", counted(0)}}, m_cashier),
                      403, "forbidden");
        shop().pinClock(kolkata(2026, 6, 15, 18, 0));
        const Answer closedA =
            post("pos/shift/close", Json{{"till", "A"}, {"counted", counted(expectedA - 1000)}},
                 m_manager);
        QCOMPARE(closedA.status, 200);
        // The whole object is compared, so an extra or missing field fails too. The shift id and
        // the counted detail are taken from the answer itself and only need to be present. Three
        // bills are expected: neither the sale without a till nor B's bills belong to this shift.
        COMPARE_JSON(closedA.body,
                     (Json{{"shift_id", closedA.body["shift_id"]},
                           {"till", "A"},
                           {"cashier", "cashier"},
                           {"opened_at", "2026-06-15T09:00:00+05:30"},
                           {"closed_at", "2026-06-15T18:00:00+05:30"},
                           {"float", "2000.00"},
                           {"bills", 3},
                           {"returns", 1},
                           {"cash_sales", money(cashA)},
                           {"cash_refunds", money(refund)},
                           {"cash_in", "500.00"},
                           {"cash_out", "0.00"},
                           {"expected", money(expectedA)},
                           {"counted", money(expectedA - 1000)},
                           {"counted_detail", closedA.body["counted_detail"]},
                           {"over_short", "-10.00"},
                           {"card_sales", "0.00"},
                           {"card_refunds", "0.00"},
                           {"upi_sales", "145.00"},
                           {"upi_refunds", "0.00"}}));
        EXPECT_STATUS(get("pos/shift/current?till=A", m_manager), 404, "no_open_shift");
        EXPECT_STATUS(post("pos/create-order",
                           Json{{"customer_no", "9876543210"}, {"customer_name", ""}, {"till", "A"}},
                           m_manager),
                      409, "no_open_shift");
        const Json runningB = get("pos/shift/current?till=B", m_cashier).body;
        QVERIFY(runningB["cash_sales"] == "200.00" && runningB["card_sales"] == "135.00" &&
                runningB["upi_sales"] == "235.00" && runningB["cash_out"] == "120.25");
        // The float and the cash half of the split sale, less the milk money: 1500.50 + 200.00 -
        // 120.25 = 1580.25. Card and UPI never enter the drawer.
        QVERIFY(runningB["expected"] == money(150050 + 20000 - 12025));

        // The X report is the invoices less the credit notes, figure by figure.
        const Json x = get("pos/report/x", m_cashier).body;
        QVERIFY(x["kind"] == "x" && x["date"] == "2026-06-15" && !x.contains("z_no"));
        // Three bills on A, two on B and the one without a till. The cancelled draft is counted
        // apart and adds to no amount.
        COMPARE_JSON(x["counts"], (Json{{"bills", 6}, {"returns", 1}, {"cancelled", 1}}));
        QVERIFY(x["first_invoice_no"] == invoicesA[0]["invoice_no"]);
        QVERIFY(x["last_invoice_no"] == untilled["invoice_no"]);
        QVERIFY(x["first_credit_note_no"] == returned.body["credit_note_no"] &&
                x["last_credit_note_no"] == returned.body["credit_note_no"]);
        QVERIFY(x["gross_sales"] == money(books.gross));
        QVERIFY(x["discounts"] == money(books.discounts));
        QVERIFY(x["returns"] == money(books.returns));
        // With these sales: 1330.00 gross, less 23.50 discount and 145.00 returned, leaves
        // 1161.50.
        QVERIFY(x["net"] == money(books.gross - books.discounts - books.returns));
        for (const Json &t : x["by_tender"]) {
            const std::string type = t["type"];
            QVERIFY2(t["sales"] == money(books.tenders[type]) &&
                         t["refunds"] == money(books.refunds[type]),
                     t.dump().c_str());
        }
        // The number of rates is compared before the loop, because looking up an unknown rate in
        // the loop would add it to the map. Together the two checks catch a rate that is missing
        // and one that is extra.
        QCOMPARE(x["by_gst_rate"].size(), books.rates.size());
        std::int64_t byRate = 0;
        for (const Json &r : x["by_gst_rate"]) {
            const auto &want = books.rates[r["gst_rate"].get<std::string>()];
            QVERIFY2(r["taxable"] == money(want[0]) && r["cgst"] == money(want[1]) &&
                         r["sgst"] == money(want[2]) && r["igst"] == money(want[3]),
                     r.dump().c_str());
            byRate += want[0] + want[1] + want[2] + want[3];
        }
        // Prices include the tax, so taxable value and the three taxes over all rates add up to
        // the same net as the documents. The split by cashier below must reach it too.
        QCOMPARE(byRate, books.gross - books.discounts - books.returns);
        std::int64_t byCashier = 0;
        for (const Json &c : x["by_cashier"])
            byCashier += paise(c["net"]);
        QCOMPARE(byCashier, books.gross - books.discounts - books.returns);
        QCOMPARE(x["open_shifts"].size(), size_t(1));
        QVERIFY(x["open_shifts"][0]["till"] == "B" && x["open_shifts"][0]["cashier"] == "Ravi");

        // The dashboard tells the same day.
        const Json sum = get("pos/summary", m_cashier).body;
        QCOMPARE(sum["today_orders"].get<int>(), 6);
        QVERIFY(sum["today_sale"] == x["net"]);
        // Month and day can only agree because the demo's earlier sales lie outside the pinned
        // month.
        QVERIFY(sum["month_sale"] == x["net"]);
        std::int64_t hourly = 0;
        for (const Json &h : sum["hourly"])
            hourly += paise(h);
        QCOMPARE(hourly, books.gross - books.discounts - books.returns);
        QVERIFY(sum["hourly"][16] == "-" + money(refund));
        // Teas: 2 + 1 + 3 + 1 sold, 1 back; colas: 1 + 3 + 2 + 1.
        const Json &top = sum["top_products"];
        QCOMPARE(top.size(), size_t(2));
        // Tea comes first with fewer pieces than cola, so the list is not ranked by quantity. By
        // amount it leads clearly, with 855.50 against 306.00 after the discount and the return.
        QCOMPARE(top[0]["qty"].get<int>(), 6);
        QCOMPARE(top[1]["qty"].get<int>(), 7);
        QCOMPARE(paise(top[0]["amount"]) + paise(top[1]["amount"]),
                 books.gross - books.discounts - books.returns);
        QCOMPARE(sum["categories"].get<int>(), 7);

        // The Z: a cashier needs an approval; a manager's closes the day once, and a repeat of
        // its key gets the same Z back.
        shop().pinClock(kolkata(2026, 6, 15, 21, 0));
        EXPECT_STATUS(post("pos/report/z", Json::object(), m_cashier), 403, "forbidden");
        // The key is fixed so that the same request can be repeated below. A repeat with this key
        // returns the stored answer, while one with a fresh key is a new attempt and meets a
        // closed day.
        const Answer z = post("pos/report/z", Json::object(), m_manager, {}, "z-of-the-15th");
        QCOMPARE(z.status, 200);
        QVERIFY(z.body["kind"] == "z" && z.body["z_no"] == 1 && z.body["date"] == "2026-06-15");
        // Works on copies, because z and x are still needed. Once the fields that tell a Z from an
        // X are removed, the two must be identical, as nothing was sold between them.
        Json sameDay = z.body, xAgain = x;
        for (Json *doc : {&sameDay, &xAgain}) {
            doc->erase("kind");
            doc->erase("z_no");
            doc->erase("issued_at");
        }
        COMPARE_JSON(sameDay, xAgain);
        QCOMPARE(post("pos/report/z", Json::object(), m_manager, {}, "z-of-the-15th").raw, z.raw);
        EXPECT_STATUS(post("pos/report/z", Json::object(), m_manager), 409, "day_closed");
        QCOMPARE(get("pos/report/z?no=1", m_cashier).raw, z.raw);

        // A sale after the Z belongs to the next business day, which this evening cannot close.
        shop().pinClock(kolkata(2026, 6, 15, 22, 30));
        bill(m_cashier, "B", order(m_cashier, "B", {kCola}), 0);
        const Json next = get("pos/report/x", m_manager).body;
        // The clock still shows the 15th, yet the business date has moved on, because the Z and
        // not midnight ended the day.
        QVERIFY(next["date"] == "2026-06-16" && next["counts"]["bills"] == 1);
        QVERIFY(next["net"] == "45.00" && next["first_invoice_no"] == next["last_invoice_no"]);
        EXPECT_STATUS(post("pos/report/z", Json::object(), m_manager), 409, "day_closed");
        shop().pinClock(kolkata(2026, 6, 16, 20, 0));
        // The manager's credentials are sent under the cashier's token, and the approval that
        // comes back names one action. The cashier then passes it along with the Z, which was
        // refused without it on the first evening.
        const std::string zApproval =
            post("pos/approve",
                 Json{{"contact", fixture::kContact}, {"password", fixture::kPassword},
                      {"action", "z_report"}},
                 m_cashier)
                .body.value("approval", "");
        QVERIFY(!zApproval.empty());
        const Answer z2 = post("pos/report/z", Json::object(), m_cashier, zApproval);
        QCOMPARE(z2.status, 200);
        QVERIFY(z2.body["z_no"] == 2 && z2.body["date"] == "2026-06-16" &&
                z2.body["counts"]["bills"] == 1);
        // The second Z must leave the first as it was issued, down to the byte.
        QCOMPARE(get("pos/report/z?no=1", m_cashier).raw, z.raw);
        EXPECT_STATUS(get("pos/report/z?no=3", m_cashier), 404, "not_found");

        // B closes long after, over by a rupee; the late sale was B's cash too.
        const std::int64_t expectedB = 150050 + 20000 - 12025 + 4500;
        const Answer closedB = post(
            "pos/shift/close", Json{{"till", "B"}, {"counted", counted(expectedB + 100)}}, m_cashier);
        QVERIFY2(closedB.body["over_short"] == "1.00" && closedB.body["bills"] == 3,
                 closedB.raw.c_str());
    }

    void badInputIsRefusedAndStoresNothing()
    {
        shop().pinClock(kolkata(2026, 7, 1, 9, 0));
        QCOMPARE(post("pos/shift/open", Json{{"till", "C"}, {"float", "100.00"}}, m_cashier).status,
                 200);
        // Taken before the bad requests and compared whole afterwards, so any one of them that
        // changed till C's shift would show.
        const Json before = get("pos/shift/current?till=C", m_cashier).body;
        struct Case
        {
            const char *path;
            Json body;
            int status;
        };
        // The statuses separate two kinds of refusal: 400 for input that cannot be read as asked,
        // such as "1.005" or half a note, and 422 for input that reads well but is not acceptable,
        // such as an amount of "0.00". A till without a shift gives 409. Till D appears only in
        // requests that must fail, so it can be checked afterwards for having no shift.
        const std::vector<Case> cases{
            {"pos/shift/open", Json{{"till", "D"}, {"float", "-1.00"}}, 400},
            {"pos/shift/open", Json{{"till", "D"}, {"float", 100}}, 400},
            {"pos/shift/open", Json{{"float", "1.00"}}, 400},
            {"pos/shift/open", Json{{"till", std::string(65, 't')}, {"float", "1.00"}}, 400},
            {"pos/shift/open", Json{{"till", "D\n"}, {"float", "1.00"}}, 400},
            {"pos/shift/open", Json{{"till", "D"}, {"float", "99999999999.00"}}, 400},
            {"pos/shift/close", Json{{"till", "C"}, {"counted", Json{{"2000", 10000}}}}, 422},
            {"pos/shift/cash", Json{{"till", "C"}, {"kind", "sideways"}, {"amount", "1.00"}}, 422},
            {"pos/shift/cash", Json{{"till", "C"}, {"kind", "in"}, {"amount", "0.00"}}, 422},
            {"pos/shift/cash", Json{{"till", "C"}, {"kind", "in"}, {"amount", "1.005"}}, 400},
            {"pos/shift/cash", Json{{"till", "Z"}, {"kind", "in"}, {"amount", "1.00"}}, 409},
            {"pos/shift/close", Json{{"till", "C"}, {"counted", Json{{"5000", 1}}}}, 400},
            {"pos/shift/close", Json{{"till", "C"}, {"counted", Json{{"500", -1}}}}, 400},
            {"pos/shift/close", Json{{"till", "C"}, {"counted", Json{{"500", 1.5}}}}, 400},
            {"pos/shift/close", Json{{"till", "C"}, {"counted", Json{{"coins", "x"}}}}, 400},
            {"pos/shift/close", Json{{"till", "C"}, {"counted", "100.00"}}, 400},
            {"pos/create-order",
             Json{{"customer_no", "9876543210"}, {"customer_name", ""}, {"till", 7}}, 400},
        };
        for (const Case &c : cases) {
            // Each case goes out under a fresh key, so none can be given the stored answer of an
            // earlier one.
            const Answer a = post(c.path, c.body, m_cashier);
            QVERIFY2(a.status == c.status && fixture::isError(a),
                     (std::string(c.path) + " " + c.body.dump() + " → " + a.raw).c_str());
        }
        COMPARE_JSON(get("pos/shift/current?till=C", m_cashier).body, before);
        EXPECT_STATUS(get("pos/shift/current?till=D", m_cashier), 404, "no_open_shift");
        QCOMPARE(get("pos/shift/current", m_cashier).status, 400);
        QCOMPARE(get("pos/report/z?no=abc", m_cashier).status, 400);
        QCOMPARE(get("pos/report/z", m_cashier).status, 400);
        // A repeated cash movement is booked once.
        const Json in{{"till", "C"}, {"kind", "in"}, {"amount", "5.00"}};
        const Answer first = post("pos/shift/cash", in, m_cashier, {}, "cash-once");
        QCOMPARE(post("pos/shift/cash", in, m_cashier, {}, "cash-once").raw, first.raw);
        // Booked twice, this would read "10.00", as the shift had no other cash put in.
        QVERIFY(get("pos/shift/current?till=C", m_cashier).body["cash_in"] == "5.00");
    }
};

// The Q_OBJECT class is defined in this source file, so moc's output for it has to be included
// here, after the class.
QTEST_GUILESS_MAIN(TestServerDay)
#include "tst_server_day.moc"
