// Taking money and giving it back: bills paid by several tenders with change, a discount given
// as an amount, returns against credit notes whose figures add up to the invoice's, and what a
// cashier may do only with a manager's approval — through the running server on the demo shop.

#include "money.h"
#include "server_fixture.h"
#include "shop.h"

#include <array>
#include <set>
#include <thread>

using fixture::Answer;
using fixture::Backend;
using fixture::Json;

namespace {

// Demo products by config id: see the demo seed.
constexpr const char *kTea = "101";  // 145.00, 5 %
constexpr const char *kCola = "105"; // 45.00, 28 %
// The first two digits of a GSTIN are a state code. Sent as buyer_gstin, this one makes the bill
// an inter-state sale, so the return test expects igst on its lines.
constexpr const char *kOtherState = "27AAPFU0939F1ZV";

// Set up by initTestCase. cashierNeedsAManager also offers this account, with its right password,
// as an approver, to show that the role counts and not just the sign-in.
constexpr const char *kCashierContact = "9000000002";
constexpr const char *kCashierPassword = "cashier-p1";

// Accepts JSON text alone: "145.00" gives 14500, while the number 145.0 gives no value and stops
// the run. Reading an amount through here therefore also checks that the server sent it as a
// string.
std::int64_t paise(const Json &text)
{
    const auto value = text.is_string() ? tillwise::parseMoney(text.get<std::string>())
                                        : std::optional<std::int64_t>{};
    // This tests for a missing value, not for zero: "0.00" is a good amount and comes back as 0,
    // as for igst on a local bill.
    if (!value)
        qFatal("not an amount: %s", text.dump().c_str());
    return *value;
}

/// A line's figures that a credit note gives back.
using Figures = std::array<std::int64_t, 6>; // amount, discount, taxable, cgst, sgst, igst

// The order of the six must match the comment on Figures and the lists built from document totals
// in returnsGiveBackTheInvoicesFigures, because figures are added and compared by position.
Figures figuresOf(const Json &line)
{
    return {paise(line["amount"]), paise(line["discount"]), paise(line["taxable"]),
            paise(line["cgst"]),   paise(line["sgst"]),     paise(line["igst"])};
}

// The left side is taken by value and serves as the running sum, so neither operand changes.
// Figures is only an alias of std::array, so this operator is found by scope and must stay visible
// to the tests below.
Figures operator+(Figures a, const Figures &b)
{
    for (size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    return a;
}

/// Json has no QTest::toString: compared here, shown whole when they differ.
#define COMPARE_JSON(actual, expected)                                                             \
    do {                                                                                           \
        const Json a_ = (actual), e_ = (expected);                                                 \
        QVERIFY2(a_ == e_, (a_.dump() + "\n  expected " + e_.dump()).c_str());                     \
    } while (false)

// Matches the start of the name, since the names carry a pack size after it. The result points
// into `doc`, so the document must outlive it: pass a named variable and not a temporary answer.
const Json &lineNamed(const Json &doc, const std::string &prefix)
{
    for (const Json &l : doc["lines"]) {
        if (l["name"].get<std::string>().rfind(prefix, 0) == 0)
            return l;
    }
    qFatal("no line %s in %s", prefix.c_str(), doc.dump().c_str());
}

} // namespace

// QtTest runs the slots in the order they are declared, against one server and one database. Each
// test makes its own orders, and counts and serials are compared with earlier readings, because
// credit notes of earlier tests are still there. A setting that a test changes must be put back if
// a later test reads it.
class TestServerTills : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that the server starts in initTestCase and ends in cleanupTestCase,
    // instead of living as long as the test object.
    std::unique_ptr<Backend> m_shop;
    std::string m_cashier; // auth key of a cashier, not a manager

    // Good only between initTestCase and cleanupTestCase; outside them the pointer is null.
    Backend &shop() { return *m_shop; }

    // What a test needs to bill a draft: its number, and the subtotal in paise as the server
    // answered it, not as worked out here.
    struct Order
    {
        std::string saleNo;
        std::int64_t subTotal = 0;
    };

    // Builds a draft sale over the network. Quantities are made by repeating the request, so two
    // of tea and one of cola are three posts. At least one unit is needed, because the subtotal is
    // read from the last answer.
    Order order(const std::vector<std::pair<const char *, int>> &items)
    {
        const Answer created = shop().post(
            "pos/create-order", Json{{"customer_no", "9876543210"}, {"customer_name", "Asha"}});
        Order o{created.body.value("saleno", ""), 0};
        Answer last;
        for (const auto &[item, quantity] : items) {
            for (int i = 0; i < quantity; ++i)
                last =
                    shop().post("pos/add-items-list", Json{{"saleNo", o.saleNo}, {"itemId", item}});
        }
        // qFatal is used because QCOMPARE and QVERIFY leave with a bare return, which a function
        // returning a value cannot do. It ends the whole run, not just the current test.
        if (last.status != 200)
            qFatal("add-items-list: %s", last.raw.c_str());
        // The answer to each added item carries the subtotal so far, so the last one covers the
        // whole order.
        o.subTotal = paise(last.body["sale"]["sub_total"]);
        return o;
    }

    /// The bill as a till sends it, paid in cash unless `extra` says otherwise.
    static Json billBody(const Order &o, double percent, std::int64_t discount,
                         const Json &extra = Json::object())
    {
        // These fields travel as rupees in floating point. The cast comes before the division:
        // 14500 less a discount of 1451 must give 130.49, where whole-number division would give
        // 130.
        Json body{{"saleno", o.saleNo},
                  {"subtotal", static_cast<double>(o.subTotal) / 100},
                  {"tdsamount", 0.0},
                  {"total", static_cast<double>(o.subTotal - discount) / 100},
                  {"discounttotal", static_cast<double>(discount) / 100},
                  {"discountpercent", percent},
                  {"pay", "cash"}};
        // Merged last so that a key in `extra` replaces the default: {"pay":"card"} overrides
        // cash, and new keys such as tenders are added beside the rest.
        body.update(extra);
        return body;
    }

    // Posts as whoever owns `token`, which is how a test acts as the cashier. The approval and the
    // idempotency key travel as headers, so the same body can be sent with or without them.
    Answer post(const std::string &path, const Json &body, const std::string &token,
                const std::string &approval = {}, const std::string &key = {})
    {
        httplib::Headers headers{{"Authorization", "Bearer " + token}};
        // An empty value leaves the header out altogether instead of sending it blank, so these
        // requests look like those of a till that has no approval or key.
        if (!approval.empty())
            headers.emplace("X-Approval", approval);
        if (!key.empty())
            headers.emplace("Idempotency-Key", key);
        return shop().sendWith("POST", path, body.dump(), headers);
    }

    // The cashier's session asks, and the manager's contact and password in the body vouch for it.
    // Any refusal comes back as an empty string, which post() would treat as no approval at all,
    // so a test that depends on the token checks it first.
    std::string approval(const char *action, const std::string &password = fixture::kPassword,
                         const std::string &contact = fixture::kContact)
    {
        const Answer a =
            post("pos/approve",
                 Json{{"contact", contact}, {"password", password}, {"action", action}}, m_cashier);
        return a.status == 200 ? a.body["approval"].get<std::string>() : std::string();
    }

    // Reads the stored row, so a refusal is checked against what was kept and not against what an
    // endpoint says. An unknown sale number gives an empty string, which matches no status.
    std::string saleStatus(const std::string &saleNo)
    {
        const auto db = shop().database();
        auto st = db->prepare("SELECT status FROM sales WHERE sale_no = ?");
        st.with(saleNo);
        return st.step() ? st.text(0) : std::string();
    }

    // Counts the notes of the whole shop, earlier tests included, so the figure means something
    // only beside another reading.
    std::int64_t creditNoteCount()
    {
        const auto db = shop().database();
        auto st = db->prepare("SELECT COUNT(*) FROM credit_notes");
        // COUNT(*) gives one row even for an empty table, so the result of the step needs no
        // check.
        st.step();
        return st.integer(0);
    }

    // Finds a sale as the order list shows it, going page by page from 1 until a page comes back
    // empty. A sale that is on no page gives a JSON null.
    Json listed(const std::string &saleNo)
    {
        for (int page = 1;; ++page) {
            const Answer a = shop().get("orders?page=" + std::to_string(page));
            if (!a.body.is_array() || a.body.empty())
                return nullptr;
            for (const auto &o : a.body) {
                if (o["sale_no"] == saleNo)
                    return o;
            }
        }
    }

    // Without a token the return is made as the manager. Reason and refund are fixed, so callers
    // differ only in the sale, the lines and who is asking.
    Answer giveBack(const std::string &saleNo, const Json &lines, const std::string &token = {},
                    const std::string &approvalToken = {})
    {
        return post(
            "pos/return",
            Json{{"saleno", saleNo}, {"lines", lines}, {"reason", "damaged"}, {"refund", "cash"}},
            token.empty() ? shop().token() : token, approvalToken);
    }

    /// The serial of a credit-note number, "TWCN2627/0007" → 7.
    static int serialOf(const Json &doc)
    {
        const std::string no = doc["credit_note_no"];
        // std::stoi reads base ten by default, so the leading zeros of "0007" do not turn it into
        // octal. Without a slash, npos + 1 wraps to 0 and stoi throws on the first letter.
        return std::stoi(no.substr(no.find('/') + 1));
    }

private Q_SLOTS:
    // Everything later rests on this: the running shop, the cashier's account and the key in
    // m_cashier. When a check here fails, QtTest skips the tests instead of running them half
    // prepared.
    void initTestCase()
    {
        m_shop = std::make_unique<Backend>(Backend::Shop::Demo);
        // The account is written straight to the database and then signs in over the network, so
        // the role in the answer is the one stored here.
        tillwise::createUser(*shop().database(), "Ravi", kCashierContact, "", kCashierPassword,
                             "cashier");
        const Answer login =
            shop().post("auths/login",
                        Json{{"username", kCashierContact}, {"password", kCashierPassword}}, false);
        QCOMPARE(login.status, 200);
        QVERIFY(login.body["role"] == "cashier");
        m_cashier = login.body["auth_key"];
        // This sign-in only checks the role; its key is not kept. Tests acting as the manager use
        // the fixture's own token.
        const Answer manager = shop().post(
            "auths/login", Json{{"username", fixture::kContact}, {"password", fixture::kPassword}},
            false);
        QVERIFY(manager.body["role"] == "manager");

        const Answer caps = shop().get("pos/capabilities");
        // A key that is absent counts as false, so a capability that is dropped fails just like
        // one that is switched off, and the message names it.
        for (const char *key : {"invoice", "tenders", "returns", "roles"})
            QVERIFY2(caps.body.value(key, false), key);
    }

    // The parts must make up the bill: 100.00 + 235.00 = 335.00. Cash also says what was handed
    // over, 500, and the change is taken against the cash part, not the bill: 500.00 − 100.00 =
    // 400.00.
    void splitCashAndUpiWithChange()
    {
        const Order o = order({{kTea, 2}, {kCola, 1}}); // 335.00
        QCOMPARE(o.subTotal, std::int64_t(33500));
        const Answer billed = shop().post(
            "pos/generate-bill",
            billBody(
                o, 0, 0,
                {{"pay", "split"},
                 {"tenders",
                  Json::array(
                      {Json{{"type", "cash"}, {"amount", "100.00"}, {"tendered", "500"}},
                       Json{{"type", "upi"}, {"amount", "235.00"}, {"ref", "412345678901"}}})}}));
        QCOMPARE(billed.status, 200);
        QVERIFY(billed.body["sale"]["pay_by"] == "split");
        const Json inv = shop().get("pos/invoice?saleno=" + o.saleNo).body;
        QVERIFY(inv["pay"] == "split");
        // The whole list is compared, so an extra field fails too: the upi part has its ref but no
        // tendered or change. The "500" sent comes back written as "500.00".
        COMPARE_JSON(inv["tenders"],
                     Json::parse(R"([{"type":"cash","amount":"100.00","tendered":"500.00",
                                  "change":"400.00"},
                                 {"type":"upi","amount":"235.00","ref":"412345678901"}])"));
        QVERIFY(listed(o.saleNo)["pay_by"] == "split");

        // A till that sends no tenders pays the whole bill in its one type, with no change.
        const Order plain = order({{kCola, 1}});
        QCOMPARE(shop().post("pos/generate-bill", billBody(plain, 0, 0)).status, 200);
        COMPARE_JSON(shop().get("pos/invoice?saleno=" + plain.saleNo).body["tenders"],
                     Json::parse(R"([{"type":"cash","amount":"45.00","tendered":"45.00",
                                  "change":"0.00"}])"));
    }

    // Each row's `extra` is laid over an ordinary cash bill by billBody, so a row that names no
    // pay keeps "cash". It is kept as text because QString needs no registration to be a test
    // column.
    void refusedTendersBillNothing_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const auto row = [](const char *name, const char *extra, int status, const char *error) {
            QTest::newRow(name) << QString(extra) << status << QString(error);
        };
        // The order is 290.00 (two of tea).
        row("short of the total",
            R"({"pay":"split","tenders":[{"type":"cash","amount":"90.00","tendered":"100"},
                {"type":"card","amount":"199.99"}]})",
            400, "tenders_mismatch");
        // One paisa over. The row above is one paisa under, 90.00 + 199.99 = 289.99, so the two
        // together pin the sum to exactly 290.00.
        row("beyond the total", R"({"pay":"card","tenders":[{"type":"card","amount":"290.01"}]})",
            400, "tenders_mismatch");
        // The amount matches the bill; only the money handed over is a paisa short of it. That is
        // why the error differs from a sum that does not fit.
        row("cash handed over short",
            R"({"tenders":[{"type":"cash","amount":"290.00","tendered":"289.99"}]})", 400,
            "tendered_short");
        // 90.00 + 200.00 is the right sum, so what is refused here is the single pay type standing
        // over two different tenders.
        row("pay not split", R"({"pay":"cash","tenders":[{"type":"cash","amount":"90.00"},
                {"type":"upi","amount":"200.00"}]})",
            422, "invalid");
        // The amount is right; the row fails because money handed over is a matter for cash, where
        // it gives change.
        row("tendered on a card",
            R"({"pay":"card","tenders":[{"type":"card","amount":"290","tendered":"300"}]})", 400,
            "bad_request");
        row("three decimals", R"({"tenders":[{"type":"cash","amount":"289.995"}]})", 400,
            "bad_request");
        // The value is right and the type is wrong: tender amounts must be text, not JSON numbers.
        row("a number", R"({"tenders":[{"type":"cash","amount":290}]})", 400, "bad_request");
        row("negative", R"({"tenders":[{"type":"cash","amount":"-290"}]})", 400, "bad_request");
        // The parts add up to 290 even with the zero one, so the sum cannot be what refuses this
        // row.
        row("zero part", R"({"pay":"split","tenders":[{"type":"cash","amount":"290"},
                {"type":"upi","amount":"0"}]})",
            422, "invalid");
        // Pay and tender agree with each other and with the total, which leaves the unknown type
        // as the only thing wrong.
        row("unknown type", R"({"pay":"cheque","tenders":[{"type":"cheque","amount":"290"}]})", 422,
            "invalid");
        row("not a list", R"({"tenders":{"type":"cash","amount":"290"}})", 400, "bad_request");
        row("discount above the subtotal", R"({"discount_amount":"290.01"})", 422, "invalid");
        row("discount of three decimals", R"({"discount_amount":"1.001"})", 400, "bad_request");
    }

    // Runs once per row, with a new order each time, so a row that was billed by mistake cannot
    // disturb the next one. The status and error word are checked first, then that nothing was
    // stored.
    void refusedTendersBillNothing()
    {
        QFETCH(QString, extra);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Order o = order({{kTea, 2}});
        const Json body = billBody(o, 0, 0, Json::parse(extra.toStdString()));
        const Answer a = shop().post("pos/generate-bill", body);
        QCOMPARE(a.status, status);
        QCOMPARE(QString::fromStdString(a.body.value("error", "")), error);
        QCOMPARE(saleStatus(o.saleNo), std::string("draft"));
        // The sale exists but is still a draft, so its invoice is answered with 409 and not 404.
        QCOMPARE(shop().get("pos/invoice?saleno=" + o.saleNo).status, 409);
    }

    // The percent stays 0 and discount_amount carries the discount: 335.00 − 35.01 = 299.99.
    // Shared by value, the discount falls on the lines as about 3030.7 and 470.3 paise, so the
    // rounding of the shares must still keep their sum at 3501.
    void discountGivenAsAnAmount()
    {
        const Order o = order({{kTea, 2}, {kCola, 1}}); // 335.00
        const Answer billed = shop().post(
            "pos/generate-bill",
            billBody(o, 0, 3501,
                     {{"discount_amount", "35.01"},
                      {"pay", "card"},
                      {"tenders", Json::array({Json{{"type", "card"}, {"amount", "299.99"}}})}}));
        QCOMPARE(billed.status, 200);
        QVERIFY(billed.body["sale"]["discount_total"] == "35.01");
        const Json inv = shop().get("pos/invoice?saleno=" + o.saleNo).body;
        QVERIFY(inv["totals"]["discount"] == "35.01");
        QVERIFY(inv["totals"]["total"] == "299.99");
        // The lines must add up to the document to the paisa. igst is left out of the sum because
        // a bill without a buyer's GSTIN is taxed by cgst and sgst here.
        std::int64_t shares = 0, value = 0;
        for (const Json &l : inv["lines"]) {
            shares += paise(l["discount"]);
            value += paise(l["taxable"]) + paise(l["cgst"]) + paise(l["sgst"]);
        }
        QCOMPARE(shares, std::int64_t(3501));
        QCOMPARE(value, std::int64_t(29999));
    }

    void returnsGiveBackTheInvoicesFigures_data()
    {
        QTest::addColumn<QString>("buyerGstin");
        QTest::newRow("over the counter") << QString();
        QTest::newRow("buyer in another state") << QString(kOtherState);
    }

    // Bills one order and returns it in three steps: all the cola, one tea, then the other two.
    // The invoice read at the start is the yardstick throughout: each note is checked against its
    // line, and the notes together against its totals.
    void returnsGiveBackTheInvoicesFigures()
    {
        QFETCH(QString, buyerGstin);
        // Three of tea and two of cola at 10 %: discount shares and taxes with odd paise.
        const Order o = order({{kTea, 3}, {kCola, 2}}); // 525.00, discount 52.50
        Json extra = Json::object();
        // Over the counter the field is left out, not sent empty.
        if (!buyerGstin.isEmpty())
            extra["buyer_gstin"] = buyerGstin.toStdString();
        QCOMPARE(shop().post("pos/generate-bill", billBody(o, 10, 5250, extra)).status, 200);
        const Json inv = shop().get("pos/invoice?saleno=" + o.saleNo).body;
        // The list has no "returned" key until something has come back; after that it says "part"
        // or "full".
        QVERIFY(!listed(o.saleNo).contains("returned"));

        // Every unit of the cola line: exactly the invoice's figures.
        const Answer colaBack =
            giveBack(o.saleNo, Json::array({Json{{"service_id", 105}, {"qty", 2}}}));
        QCOMPARE(colaBack.status, 200);
        // A reference into colaBack, which lives to the end of the test, so `cn` stays good for
        // the comparisons further down.
        const Json &cn = colaBack.body;
        QVERIFY(cn["kind"] == "credit_note");
        QVERIFY(cn["original_invoice_no"] == inv["invoice_no"]);
        QVERIFY(cn["sale_no"] == o.saleNo);
        QVERIFY(cn["place_of_supply"] == inv["place_of_supply"]);
        QCOMPARE(cn["lines"].size(), size_t(1));
        // The whole line comes back in one go, so nothing is divided and all six figures must be
        // equal, not merely close.
        QCOMPARE(figuresOf(cn["lines"][0]), figuresOf(lineNamed(inv, "Cola")));
        QVERIFY(cn["lines"][0]["qty"] == 2);
        // All the cola is back but the tea is not, so the sale as a whole is "part".
        QVERIFY(listed(o.saleNo)["returned"] == "part");

        // One tea, then the other two: the first is a third of the line's value, rounded and
        // taxed as the invoice taxes; together they give back the line to the paisa.
        const Json &teaLine = lineNamed(inv, "Masala");
        // What the buyer paid for the line, tax included: 435.00 less a discount share of 43.50 is
        // 39150 paise.
        const std::int64_t teaValue = paise(teaLine["amount"]) - paise(teaLine["discount"]);
        // The id is sent as text here and as a number in the other returns; both forms must find
        // the same line.
        const Answer one =
            giveBack(o.saleNo, Json::array({Json{{"service_id", "101"}, {"qty", 1}}}));
        QCOMPARE(one.status, 200);
        const Json &first = one.body["lines"][0];
        QCOMPARE(paise(first["amount"]), std::int64_t(14500));
        const std::int64_t value = paise(first["amount"]) - paise(first["discount"]);
        // Adding 1 before dividing by 3 rounds to the nearest: a remainder of 1 goes down and a
        // remainder of 2 goes up. Here 39151 / 3 gives 13050.
        QCOMPARE(value, (teaValue + 1) / 3); // rounded to the nearest paisa
        const std::int64_t taxable = paise(first["taxable"]);
        // Checks in whole numbers that taxable is value / 1.05 to the nearest paisa. For 13050
        // that is 12429: 130504500 − 130500000 = 4500, doubled 9000, within 10500. One paisa less,
        // 12428, gives 6000, doubled 12000, and fails.
        QVERIFY(std::abs(taxable * 10500 - value * 10000) * 2 <= 10500);
        // The taxes are what is left of the value after the taxable part, 13050 − 12429 = 621, so
        // the parts can never drift from the whole by a paisa.
        QCOMPARE(paise(first["cgst"]) + paise(first["sgst"]) + paise(first["igst"]),
                 value - taxable);
        QCOMPARE(paise(first["igst"]) != 0, !buyerGstin.isEmpty());

        const Answer rest =
            giveBack(o.saleNo, Json::array({Json{{"service_id", 101}, {"qty", 2}}}));
        QCOMPARE(rest.status, 200);
        // The last return has to take what remains of the line, not a freshly rounded two thirds,
        // or the two notes could miss the invoice by a paisa.
        QCOMPARE(figuresOf(first) + figuresOf(rest.body["lines"][0]), figuresOf(teaLine));
        QVERIFY(listed(o.saleNo)["returned"] == "full");

        // Each document's totals follow from its lines; the three together are the invoice's.
        Figures all{};
        // Checks every note on its own first, in both ways of reaching the total: subtotal less
        // discount, and taxable plus taxes. The sums are then held against the invoice.
        for (const Json &doc : {cn, one.body, rest.body}) {
            const Json &t = doc["totals"];
            const std::int64_t total = paise(t["total"]);
            QCOMPARE(total, paise(t["sub_total"]) - paise(t["discount"]));
            QCOMPARE(total,
                     paise(t["taxable"]) + paise(t["cgst"]) + paise(t["sgst"]) + paise(t["igst"]));
            all = all + Figures{paise(t["sub_total"]), paise(t["discount"]), paise(t["taxable"]),
                                paise(t["cgst"]),      paise(t["sgst"]),     paise(t["igst"])};
        }
        const Json &t = inv["totals"];
        // The extra parentheses keep the commas inside the braces from being read as more macro
        // arguments.
        QCOMPARE(all, (Figures{paise(t["sub_total"]), paise(t["discount"]), paise(t["taxable"]),
                               paise(t["cgst"]), paise(t["sgst"]), paise(t["igst"])}));

        // Numbers follow each other; both routes give the documents as answered.
        QCOMPARE(serialOf(one.body), serialOf(cn) + 1);
        QCOMPARE(serialOf(rest.body), serialOf(cn) + 2);
        QVERIFY(cn["credit_note_no"].get<std::string>().rfind("TWCN", 0) == 0);
        // GST rules allow a document number at most 16 characters; "TWCN2627/0007" takes 13.
        QVERIFY(cn["credit_note_no"].get<std::string>().size() <= 16);
        const Answer notes = shop().get("pos/returns?saleno=" + o.saleNo);
        QCOMPARE(notes.status, 200);
        // The list holds the full documents in the order they were issued, equal to the answers
        // the till got at the time.
        COMPARE_JSON(notes.body, Json::array({cn, one.body, rest.body}));
        const Answer single =
            shop().get("pos/credit-note?no=" + one.body["credit_note_no"].get<std::string>());
        COMPARE_JSON(single.body, one.body);
        // The number has the right form but was never issued, so it is not found instead of being
        // malformed.
        QCOMPARE(shop().get("pos/credit-note?no=TWCN0000/9999").status, 404);
    }

    // Leaves one sale with two teas to give back and no cola, beside a draft and a cancelled
    // order. Every refusal is then tried on these, and the count of notes and the next serial show
    // that none of them left a trace.
    void refusedReturnsStoreNothing()
    {
        const Order o = order({{kTea, 2}, {kCola, 1}});
        QCOMPARE(shop().post("pos/generate-bill", billBody(o, 0, 0)).status, 200);
        const Answer first =
            giveBack(o.saleNo, Json::array({Json{{"service_id", 105}, {"qty", 1}}}));
        QCOMPARE(first.status, 200);
        const Order draft = order({{kTea, 1}});
        const Order cancelled = order({{kTea, 1}});
        QCOMPARE(shop().post("pos/cancel-order", Json{{"saleno", cancelled.saleNo}}).status, 200);
        // Read after the one accepted return above, so any difference later comes from the
        // refusals.
        const std::int64_t before = creditNoteCount();

        // Both arguments are Json so that a case can send the wrong type, such as 1.5 or "tea".
        const auto line = [](const Json &id, const Json &qty) {
            return Json::array({Json{{"service_id", id}, {"qty", qty}}});
        };
        struct Case
        {
            const char *what;
            std::string saleNo;
            Json lines;
            int status;
            const char *error;
        };
        // The mixed case must fail as a whole: its tea alone would be fine, and it must not be
        // taken back. The last case names one item as 101 and as "101", which have to be seen as
        // the same line.
        const std::vector<Case> cases{
            {"cola once more", o.saleNo, line(105, 1), 409, "exceeds_sold"},
            {"three teas of two", o.saleNo, line(101, 3), 409, "exceeds_sold"},
            {"one line fine, one beyond", o.saleNo,
             Json::array(
                 {Json{{"service_id", 101}, {"qty", 1}}, Json{{"service_id", 105}, {"qty", 1}}}),
             409, "exceeds_sold"},
            {"an item not sold", o.saleNo, line(106, 1), 400, "unknown_line"},
            {"a draft", draft.saleNo, line(101, 1), 409, "not_invoiced"},
            {"a cancelled order", cancelled.saleNo, line(101, 1), 409, "not_invoiced"},
            {"no such sale", "SO999999", line(101, 1), 404, "not_found"},
            {"no quantity", o.saleNo, line(101, 0), 400, "bad_request"},
            {"negative quantity", o.saleNo, line(101, -1), 400, "bad_request"},
            {"absurd quantity", o.saleNo, line(101, 100000), 400, "bad_request"},
            {"fractional quantity", o.saleNo, line(101, 1.5), 400, "bad_request"},
            {"id as a word", o.saleNo, line("tea", 1), 400, "bad_request"},
            {"no lines", o.saleNo, Json::array(), 400, "bad_request"},
            {"a line twice", o.saleNo,
             Json::array(
                 {Json{{"service_id", 101}, {"qty", 1}}, Json{{"service_id", "101"}, {"qty", 1}}}),
             400, "bad_request"},
        };
        for (const Case &c : cases) {
            const Answer a = giveBack(c.saleNo, c.lines);
            // Status and error word are checked in one go, and the message gives the case and the
            // raw answer, since a loop has no row name to show.
            QVERIFY2(a.status == c.status && a.body.value("error", "") == c.error,
                     (std::string(c.what) + ": " + a.raw).c_str());
        }
        // The line is one that could be returned, so only the refund value can cause the refusal.
        const auto refund = [&](const Json &value) {
            return shop().post("pos/return", Json{{"saleno", o.saleNo},
                                                  {"lines", line(101, 1)},
                                                  {"reason", "x"},
                                                  {"refund", value}});
        };
        // An unknown word is 422, while a value of the wrong type is 400, as with the tenders.
        QCOMPARE(refund("cheque").status, 422);
        QCOMPARE(refund(1).status, 400);
        QCOMPARE(shop().sendRaw("POST", "pos/return", "{\"saleno\":").status, 400);
        QCOMPARE(creditNoteCount(), before);

        // Refusals used no number: the next credit note follows the last one.
        const Answer next = giveBack(o.saleNo, line(101, 2));
        QCOMPARE(next.status, 200);
        QCOMPARE(serialOf(next.body), serialOf(first.body) + 1);
        // A sale with no returns gives an empty list, not an error, even while it is a draft.
        COMPARE_JSON(shop().get("pos/returns?saleno=" + draft.saleNo).body, Json::array());
    }

    // Puts the check of units left and the issue of serials under real contention. Reading the
    // units left and storing the note must act as one step, or two tills could both see the last
    // unit.
    void parallelReturnsNeverTakeBackAUnitTwice()
    {
        const Order o = order({{kCola, 4}});
        QCOMPARE(shop().post("pos/generate-bill", billBody(o, 0, 0)).status, 200);
        // Eight tills each take one of four units back at once: four credit notes, numbered
        // without a gap or a repeat, and four refusals.
        std::vector<Answer> answers(8);
        std::vector<std::thread> tills;
        // The vector has its full size before any thread starts and each thread writes only its
        // own element, so no lock is needed. `i` is captured by value because the loop goes on
        // changing it.
        for (size_t i = 0; i < answers.size(); ++i)
            tills.emplace_back([&, i] {
                answers[i] =
                    giveBack(o.saleNo, Json::array({Json{{"service_id", 105}, {"qty", 1}}}));
            });
        // All threads are joined before the answers are read; the join is what makes their writes
        // visible here.
        for (auto &t : tills)
            t.join();
        std::set<int> serials;
        // An expected refusal adds 1 and any other failure adds 100. With eight answers the sum
        // can be 4 only if there were exactly four proper refusals; three and one odd failure
        // would give 103.
        int refused = 0;
        for (const Answer &a : answers) {
            if (a.status == 200)
                serials.insert(serialOf(a.body));
            else
                refused += a.body.value("error", "") == "exceeds_sold" ? 1 : 100;
        }
        QCOMPARE(refused, 4);
        QCOMPARE(serials.size(), size_t(4));
        // Four different serials spanning 3 have no room for a gap, as in 7, 8, 9, 10. The set has
        // already dropped repeats, so its size proves they differ.
        QCOMPARE(*serials.rbegin() - *serials.begin(), 3);
        QVERIFY(listed(o.saleNo)["returned"] == "full");
    }

    // Only one unit was sold, so a second return acted on afresh would be refused. An equal answer
    // shows that the first one was replayed, and the list shows that just one note was stored.
    void repeatedReturnActsOnce()
    {
        const Order o = order({{kTea, 1}});
        QCOMPARE(shop().post("pos/generate-bill", billBody(o, 0, 0)).status, 200);
        const Json body{{"saleno", o.saleNo},
                        {"lines", Json::array({Json{{"service_id", 101}, {"qty", 1}}})},
                        {"refund", "upi"}};
        // The sale number makes the key unique to this order, so it cannot meet a key from another
        // test.
        const Answer a = post("pos/return", body, shop().token(), {}, "return-" + o.saleNo);
        const Answer b = post("pos/return", body, shop().token(), {}, "return-" + o.saleNo);
        QCOMPARE(a.status, 200);
        QCOMPARE(b.raw, a.raw);
        QCOMPARE(shop().get("pos/returns?saleno=" + o.saleNo).body.size(), size_t(1));
    }

    void cashierNeedsAManager()
    {
        // The catalogue is the managers': nothing changes for a cashier.
        const Answer categories = shop().get("categories");
        // Taken before the refused attempts and compared after them, so a category added despite
        // the 403 would show.
        const std::string count = categories.header("x-pagination-total-count");
        const Json category{{"categoryname", "Cashier's own"}, {"status", "Active"}};
        QCOMPARE(post("categories", category, m_cashier).status, 403);
        QCOMPARE(shop()
                     .sendWith("PUT", "categories/1", category.dump(),
                               {{"Authorization", "Bearer " + m_cashier}})
                     .status,
                 403);
        QCOMPARE(
            shop()
                .sendWith("DELETE", "products/101", "", {{"Authorization", "Bearer " + m_cashier}})
                .body.value("error", ""),
            std::string("forbidden"));
        QCOMPARE(shop().get("categories").header("x-pagination-total-count"), count);
        {
            const auto db = shop().database();
            // Deleting a product sets a flag on its row, so the flag is read, not just whether the
            // row exists.
            auto st = db->prepare("SELECT deleted FROM products WHERE config_id = 101");
            QVERIFY(st.step());
            QCOMPARE(st.integer(0), std::int64_t(0));
        }

        // Up to the shop's limit (10 % at first) a cashier bills alone; beyond it only with an
        // approval, which lets one bill through and no second.
        const Order within = order({{kTea, 1}});
        // 1450 is exactly 10 % of 14500: the limit itself is still allowed.
        QCOMPARE(post("pos/generate-bill", billBody(within, 10, 1450), m_cashier).status, 200);
        const Order a = order({{kTea, 1}});
        const Order b = order({{kTea, 1}});
        const Json billA = billBody(a, 20, 2900);
        // Sent with an idempotency key on purpose: the same key and body are used again below once
        // there is an approval.
        const Answer refused = post("pos/generate-bill", billA, m_cashier, {}, "bill-" + a.saleNo);
        QCOMPARE(refused.status, 403);
        QVERIFY(refused.body["error"] == "forbidden");
        QCOMPARE(saleStatus(a.saleNo), std::string("draft"));

        QVERIFY(approval("discount", "wrong-pw1").empty());
        // The password is right for this account, so only the role can be the reason.
        QVERIFY(approval("discount", kCashierPassword, kCashierContact).empty()); // not a manager
        // Kept for order `a`. The refused attempts in between must not use it up.
        const std::string token = approval("discount");
        QVERIFY(!token.empty());
        QCOMPARE(
            post("pos/generate-bill", billBody(b, 20, 2900), m_cashier, approval("return")).status,
            403); // an approval of something else
        // The refusal was not kept as the key's answer: the same request goes through now.
        const Answer approved =
            post("pos/generate-bill", billA, m_cashier, token, "bill-" + a.saleNo);
        QCOMPARE(approved.status, 200);
        // The approval is spent by now, yet the same key brings back the first answer, so a till
        // that lost the reply can ask again.
        QCOMPARE(post("pos/generate-bill", billA, m_cashier, token, "bill-" + a.saleNo).raw,
                 approved.raw);
        // The same approval on another order and without a key: it is spent, so the bill is
        // refused and stays a draft.
        QCOMPARE(post("pos/generate-bill", billBody(b, 20, 2900), m_cashier, token).status, 403);
        QCOMPARE(saleStatus(b.saleNo), std::string("draft"));

        // A discount given as an amount is held against the limit as the percent it makes.
        const Json fixed = billBody(b, 0, 1451, {{"discount_amount", "14.51"}});
        QCOMPARE(post("pos/generate-bill", fixed, m_cashier).status, 403);
        tillwise::ShopChange limit;
        limit.cashierMaxDiscount = "10.01";
        tillwise::changeShop(*shop().database(), limit);
        COMPARE_JSON(shop().get("pos/shop").body["cashier_max_discount"], Json("10.01"));
        QCOMPARE(post("pos/generate-bill", fixed, m_cashier).status, 200);
        // Put back because shopFactsForTheTills, which runs later on the same shop, expects the
        // limit to be "10".
        limit.cashierMaxDiscount = "10";
        tillwise::changeShop(*shop().database(), limit);

        // Returns: never without an approval, and an approval refused for another reason is
        // still good afterwards.
        const Order sold = order({{kCola, 2}});
        QCOMPARE(shop().post("pos/generate-bill", billBody(sold, 0, 0)).status, 200);
        const Json one = Json::array({Json{{"service_id", 105}, {"qty", 1}}});
        QCOMPARE(giveBack(sold.saleNo, one, m_cashier).status, 403);
        const std::string back = approval("return");
        // Three of two sold passes the approval check and fails on the quantity, so the answer is
        // 409 and not 403, and the approval is not used up.
        QCOMPARE(giveBack(sold.saleNo, Json::array({Json{{"service_id", 105}, {"qty", 3}}}),
                          m_cashier, back)
                     .status,
                 409);
        QCOMPARE(giveBack(sold.saleNo, one, m_cashier, back).status, 200);
        // One unit is still left to return, so this refusal comes from the spent approval. The
        // manager's return after it takes that last unit.
        QCOMPARE(giveBack(sold.saleNo, one, m_cashier, back).status, 403);
        QCOMPARE(giveBack(sold.saleNo, one).status, 200); // a manager needs none
    }

    // Both approvals are issued at the same pinned second and tried on either side of the limit:
    // one second past it is refused, exactly on it is accepted. Two are needed because an approval
    // serves one bill.
    void approvalLastsTwoMinutes()
    {
        const std::int64_t start = tillwise::unixSeconds();
        shop().pinClock(start);
        const std::string late = approval("discount");
        const std::string inTime = approval("discount");
        const Order a = order({{kTea, 1}});
        const Order b = order({{kTea, 1}});
        shop().pinClock(start + tillwise::kApprovalSeconds + 1);
        QCOMPARE(post("pos/generate-bill", billBody(a, 20, 2900), m_cashier, late).status, 403);
        shop().pinClock(start + tillwise::kApprovalSeconds);
        QCOMPARE(post("pos/generate-bill", billBody(b, 20, 2900), m_cashier, inTime).status, 200);
        shop().pinClock(0);
    }

    void shopFactsForTheTills()
    {
        tillwise::ShopChange upi;
        upi.upiId = "tillwise.demo@okbank";
        tillwise::changeShop(*shop().database(), upi);
        const Json facts = shop().get("pos/shop").body;
        QVERIFY(facts["upi_id"] == "tillwise.demo@okbank");
        // This relies on cashierNeedsAManager having restored the limit it changed.
        QVERIFY(facts["cashier_max_discount"] == "10");
        // It goes into a payment URL: nothing that could change the URL passes.
        for (const char *bad : {"no-at-sign", "a@b", "x&am=1@bank", "name@bank.com", "n m@bank"}) {
            upi.upiId = bad;
            QVERIFY_THROWS_EXCEPTION(tillwise::ApiError,
                                     tillwise::changeShop(*shop().database(), upi));
        }
        // The good id is still stored, so a refused change leaves the earlier value in place.
        QVERIFY(shop().get("pos/shop").body["upi_id"] == "tillwise.demo@okbank");
    }

    void wrongApprovalPasswordsCountAsFailedSignIns()
    {
        // A server of its own: the throttle counts per address, and every test comes from one.
        Backend fresh(Backend::Shop::Empty);
        // Five wrong guesses are each answered 403. The sixth try has the right password and gets
        // 429, so the throttle decides whatever the password is.
        for (int i = 0; i < 5; ++i) {
            const Answer a =
                fresh.post("pos/approve", Json{{"contact", fixture::kContact},
                                               {"password", "guess-" + std::to_string(i)},
                                               {"action", "discount"}});
            QCOMPARE(a.status, 403);
        }
        QCOMPARE(fresh
                     .post("pos/approve", Json{{"contact", fixture::kContact},
                                               {"password", fixture::kPassword},
                                               {"action", "discount"}})
                     .status,
                 429);
        // Signing in is now shut as well: approvals and sign-ins share one count, so guessing
        // cannot move from one route to the other.
        QCOMPARE(fresh
                     .post("auths/login",
                           Json{{"username", fixture::kContact}, {"password", fixture::kPassword}},
                           false)
                     .status,
                 429);
    }

    // Ends the server while the test object still exists, before QtTest finishes the run.
    void cleanupTestCase() { m_shop.reset(); }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServerTills)
#include "tst_server_tills.moc"
