// GST invoices: the discount rule, the tax of every line, the number series across financial
// years and parallel tills, bills of supply, and the refusals — through the running server, with
// the pieces a wrong digit hides in (GSTIN check, amounts in words, time zones) checked directly.

#include "invoice.h"
#include "money.h"
#include "server_fixture.h"
#include "shop.h"
#include "timezone.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using fixture::Answer;
using fixture::Backend;
using fixture::Json;

namespace {

// The first two digits of a GSTIN are the state and the last character is a check character, so
// these cannot be edited freely. Comparing the buyer's state with the shop's 29 decides between
// CGST + SGST and IGST.
constexpr const char *kShopGstin = "29AAFCT1234K1Z7";  // the demo shop's, Karnataka (29)
constexpr const char *kOtherState = "27AAPFU0939F1ZV"; // a business in Maharashtra (27)
constexpr const char *kSameState = "29ABCDE1234F1ZW";  // a business in Karnataka

/// Seconds since the epoch of a wall-clock time in India (+05:30).
std::int64_t istSeconds(int y, unsigned m, unsigned d, int hour, int minute)
{
    using namespace std::chrono;
    // The wall-clock time is first counted as if it were UTC, then moved back 19800 seconds.
    // 2027-04-01 00:30 in India becomes 2027-03-31 19:00 UTC, which is why the year-end tests need
    // it.
    const auto local = sys_days{year{y} / month{m} / day{d}} + hours{hour} + minutes{minute};
    return duration_cast<seconds>(local.time_since_epoch()).count() - (5 * 3600 + 30 * 60);
}

// Amounts travel as text and are compared as whole paise, so "45.25" is 4525 and no double takes
// part. A JSON number or unreadable text aborts the run, as there is no value to return.
std::int64_t paise(const Json &text)
{
    const auto value = text.is_string() ? tillwise::parseMoney(text.get<std::string>())
                                        : std::optional<std::int64_t>{};
    if (!value)
        qFatal("not an amount: %s", text.dump().c_str());
    return *value;
}

// Rates become hundredths of a percent: "5" is 500 and "0.25" is 25. Unreadable text gives -1,
// which checkEquations rejects before using the rate.
std::int64_t rateBp(const Json &text)
{
    return tillwise::parseRate(text.get<std::string>()).value_or(-1);
}

/// A product with a GST rate as the catalogue editor sends it.
struct ProductSpec
{
    // Prices are in rupees and rates in percent, as text. The GST rate of a line is the igst
    // figure, or the sum of cgst and sgst when igst is "0". The pointers are not owned and must
    // last until product() returns.
    const char *price;
    const char *igst;
    const char *cgst;
    const char *sgst;
    const char *hsn;
};

/// A till: catalogue set-up, orders and bills on one back end.
class Till
{
public:
    // The back end is held by reference and must outlive the till. The category and SKU counter
    // have no lock, so a Till belongs to one thread.
    explicit Till(Backend &backend) : m_backend(backend) {}

    std::string product(const ProductSpec &p)
    {
        // The category is made with the first product and reused. SKUs count from INV1 in each
        // Till, so a second Till creating products on the same back end would send the same SKUs
        // again.
        if (m_category.empty()) {
            const Answer c = m_backend.post(
                "categories",
                Json{{"categoryname", "Invoice test"}, {"status", "Active"}, {"description", ""}});
            if (c.status != 201)
                qFatal("category: %s", c.raw.c_str());
            m_category = std::to_string(c.body["id"].get<std::int64_t>());
        }
        const Answer a = m_backend.post("products", Json{{"name", std::string("Item ") + p.price +
                                                                      " @" + p.igst + "/" + p.cgst},
                                                         {"price", p.price},
                                                         {"sku", "INV" + std::to_string(++m_sku)},
                                                         {"category", m_category},
                                                         {"product_unit", "0"},
                                                         {"product_hsncode", p.hsn},
                                                         {"product_igst", p.igst},
                                                         {"product_cgst", p.cgst},
                                                         {"product_sgst", p.sgst}});
        if (a.status != 201)
            qFatal("product: %s", a.raw.c_str());
        // The create answer is an array holding the new product; its config_product_id is the id
        // that order() passes as itemId.
        return a.body[0]["config_product_id"];
    }

    struct Order
    {
        std::string saleNo;
        double subTotal = 0;
    };

    /// An order holding `quantity` of each item, lines in the order given.
    Order order(const std::vector<std::pair<std::string, int>> &items)
    {
        // The status is not looked at here: without a sale number the adds below fail, and their
        // check reports it. The items must not be empty, because the subtotal comes from the last
        // add's answer.
        const Answer created = m_backend.post(
            "pos/create-order", Json{{"customer_no", "9876543210"}, {"customer_name", "Asha"}});
        Order o{created.body.value("saleno", ""), 0};
        Answer last;
        // Each unit is a request of its own, so a quantity of 3 is three adds of the same item.
        for (const auto &[item, quantity] : items) {
            for (int i = 0; i < quantity; ++i)
                last = m_backend.post("pos/add-items-list",
                                      Json{{"saleNo", o.saleNo}, {"itemId", item}});
        }
        if (last.status != 200)
            qFatal("add-items-list: %s", last.raw.c_str());
        o.subTotal = std::stod(last.body["sale"]["sub_total"].get<std::string>());
        return o;
    }

    /// The bill as the till sends it: its own unrounded double figures.
    static Json billBody(const Order &o, double percent, const Json &buyer = Json::object())
    {
        // Left unrounded on purpose: 10 % of 45.25 is sent as 4.525 or the double nearest to it,
        // while the expected discount is 4.53. The tax is sent as 0.0, so correct tax in the
        // answer can only be the server's own figure.
        const double discount = o.subTotal * percent / 100;
        Json body{{"saleno", o.saleNo},
                  {"subtotal", o.subTotal},
                  {"tdsamount", 0.0},
                  {"total", o.subTotal - discount},
                  {"discounttotal", discount},
                  {"discountpercent", percent},
                  {"pay", "cash"}};
        // Buyer members are laid over the bill, replacing any of the same name, so a test can add
        // a GSTIN, a name or a malformed value without building the whole body.
        body.update(buyer);
        return body;
    }

    Answer bill(const Order &o, double percent, const Json &buyer = Json::object())
    {
        return m_backend.post("pos/generate-bill", billBody(o, percent, buyer));
    }

    // The status is left to the caller, since several tests ask for invoices that must be refused.
    Answer invoice(const std::string &saleNo)
    {
        return m_backend.get("pos/invoice?saleno=" + saleNo);
    }

    /// The order as the sales history lists it.
    Json listed(const std::string &saleNo)
    {
        // Pages are read until one is empty or is not a list, so the loop relies on pages past the
        // end being empty. An order that is not found gives a JSON null, which callers can tell by
        // is_object().
        for (int page = 1;; ++page) {
            const Answer a = m_backend.get("orders?page=" + std::to_string(page));
            if (!a.body.is_array() || a.body.empty())
                return nullptr;
            for (const auto &o : a.body) {
                if (o["sale_no"] == saleNo)
                    return o;
            }
        }
    }

private:
    // A reference, so the till neither owns the back end nor keeps it running.
    Backend &m_backend;
    std::string m_category;
    int m_sku = 0;
};

/// Every equation an invoice must satisfy, checked from its own figures; `percentBp` is the
/// discount asked for, `supply` what the place of supply calls for.
void checkEquations(const Json &inv, std::int64_t percentBp, tillwise::Supply supply)
{
    // The checks return from this helper alone when they fail. A caller with more to do should
    // look at QTest::currentTestFailed() before going on.
    const Json &lines = inv["lines"];
    // With no lines the loops below would check nothing and the sums would agree at zero.
    QVERIFY(!lines.empty());
    std::int64_t sub = 0;
    for (const auto &l : lines) {
        QCOMPARE(paise(l["amount"]), l["qty"].get<std::int64_t>() * paise(l["unit_price"]));
        sub += paise(l["amount"]);
    }
    const Json &t = inv["totals"];
    QCOMPARE(paise(t["sub_total"]), sub);
    const std::int64_t discount = paise(t["discount"]);
    // Half away from zero to the paisa: within half a paisa, and a half rounds up.
    QVERIFY(std::abs(discount * 10000 - sub * percentBp) * 2 <= 10000);
    // This rules out rounding a half down. With a subtotal of 4525 paise at 1000 the exact
    // discount is 452.5: 453 leaves +5000 and passes both checks, 452 leaves -5000 and passes the
    // first but fails here.
    QVERIFY(discount * 10000 - sub * percentBp != -5000);

    // The order of these five must match the figures array filled for each line below.
    std::int64_t sums[5] = {}; // discount, taxable, cgst, sgst, igst
    // The map sorts its keys, but the invoice lists its groups in order of first appearance, so
    // that order is kept separately.
    std::vector<std::pair<std::string, std::int64_t>> groupOrder;
    std::map<std::pair<std::string, std::int64_t>, std::array<std::int64_t, 4>> groups;
    for (const auto &l : lines) {
        const std::int64_t amount = paise(l["amount"]);
        const std::int64_t share = paise(l["discount"]);
        // The line's share of the discount: its exact part, rounded down or up by one paisa.
        const __int128 exact = static_cast<__int128>(discount) * amount;
        // Multiplying out avoids division, and 128 bits keep the product of two amounts from
        // overflowing. For a discount of 11 on three lines of 35 the exact share is 385 / 105 =
        // 3.67: shares of 3 and 4 pass, 2 and 5 fail. The subtotal must be above zero, or the
        // strict check below cannot hold.
        QVERIFY(static_cast<__int128>(share) * sub <= exact + sub - 1);
        QVERIFY(static_cast<__int128>(share) * sub > exact - sub);
        // What the customer pays for the line after its discount. Prices include tax, so this is
        // split into taxable value and tax, not added to.
        const std::int64_t value = amount - share;
        const std::int64_t taxable = paise(l["taxable"]);
        const std::int64_t cgst = paise(l["cgst"]), sgst = paise(l["sgst"]),
                           igst = paise(l["igst"]);
        const std::int64_t rate = rateBp(l["gst_rate"]);
        QVERIFY(rate >= 0);
        // On a bill of supply the line must show rate 0 and no tax even when the product was
        // created with GST rates.
        if (supply == tillwise::Supply::Untaxed) {
            QCOMPARE(taxable, value);
            QVERIFY(l["gst_rate"] == "0");
            QCOMPARE(cgst + sgst + igst, std::int64_t(0));
        } else {
            // taxable = value × 100 / (100 + rate), to the nearest paisa.
            QVERIFY2(std::abs(taxable * (10000 + rate) - value * 10000) * 2 <= 10000 + rate,
                     l.dump().c_str());
            // The tax is what remains after the taxable value, not a second rounding, so the two
            // add up to the price paid. For 31 paise at 5 %, taxable is 30 (31 × 100 / 105 =
            // 29.52) and the tax is 1.
            const std::int64_t tax = value - taxable;
            if (supply == tillwise::Supply::InterState) {
                QCOMPARE(igst, tax);
                QCOMPARE(cgst + sgst, std::int64_t(0));
            } else {
                QCOMPARE(cgst + sgst, tax);
                // An odd paisa goes to CGST: a tax of 5 splits into 3 and 2, a tax of 1 into 1 and
                // 0.
                QVERIFY(cgst - sgst == 0 || cgst - sgst == 1);
                QCOMPARE(igst, std::int64_t(0));
            }
        }
        const std::int64_t figures[5] = {share, taxable, cgst, sgst, igst};
        for (int i = 0; i < 5; ++i)
            sums[i] += figures[i];
        // The rate is part of the key because one HSN code can be sold at two rates, and each then
        // has its own row in the summary.
        const auto key = std::pair{l["hsn"].get<std::string>(), rate};
        // This has to come before groups[key], which creates a missing entry and would make a new
        // key look already seen.
        if (!groups.count(key))
            groupOrder.push_back(key);
        auto &g = groups[key];
        // A new group starts at zero in all four places. The index is shifted by one because the
        // summary has no discount column.
        for (int i = 0; i < 4; ++i)
            g[i] += figures[i + 1];
    }
    // Each share may be rounded either way, but together they must give the discount exactly, with
    // no paisa lost or added.
    QCOMPARE(sums[0], discount);
    QCOMPARE(paise(t["taxable"]), sums[1]);
    QCOMPARE(paise(t["cgst"]), sums[2]);
    QCOMPARE(paise(t["sgst"]), sums[3]);
    QCOMPARE(paise(t["igst"]), sums[4]);
    const std::int64_t total = paise(t["total"]);
    QCOMPARE(total, sub - discount);
    // The total is reached by two routes: subtotal less discount above, and taxable value plus the
    // three taxes here.
    QCOMPARE(total, sums[1] + sums[2] + sums[3] + sums[4]);
    QCOMPARE(inv["total_in_words"].get<std::string>(), tillwise::amountInWords(total));

    QCOMPARE(inv["hsn_summary"].size(), groupOrder.size());
    // Groups are compared by position, so a summary with the right figures in another order fails
    // too.
    for (size_t i = 0; i < groupOrder.size(); ++i) {
        const Json &g = inv["hsn_summary"][i];
        QCOMPARE(g["hsn"].get<std::string>(), groupOrder[i].first);
        QCOMPARE(rateBp(g["gst_rate"]), groupOrder[i].second);
        const auto &want = groups[groupOrder[i]];
        QCOMPARE(paise(g["taxable"]), want[0]);
        QCOMPARE(paise(g["cgst"]), want[1]);
        QCOMPARE(paise(g["sgst"]), want[2]);
        QCOMPARE(paise(g["igst"]), want[3]);
    }
}

/// What a billed order must agree on: its answer, its invoice and the sales history.
void checkAgreement(Till &till, const Answer &billed, const Json &inv)
{
    // The bill's answer carries total_amount and tds_amount as numbers, while the invoice and the
    // sales history use text; hence the two kinds of comparison below.
    const Json &sale = billed.body["sale"];
    QVERIFY(sale["invoice_no"] == inv["invoice_no"]);
    const Json &t = inv["totals"];
    // Rounding after the multiplication removes the small error of a double, so an amount such as
    // 306.90 becomes exactly 30690 paise.
    QCOMPARE(std::llround(sale["total_amount"].get<double>() * 100), paise(t["total"]));
    QCOMPARE(std::llround(sale["tds_amount"].get<double>() * 100),
             paise(t["cgst"]) + paise(t["sgst"]) + paise(t["igst"]));
    // The history is asked again instead of trusting the bill's answer, which shows the totals
    // were stored and not just returned. A sale that is not listed comes back as null and stops at
    // the next check.
    const Json listed = till.listed(inv["sale_no"]);
    QVERIFY(listed.is_object());
    QVERIFY(listed["total_amount"] == t["total"]);
    QVERIFY(listed["sub_total"] == t["sub_total"]);
    QVERIFY(listed["discount_total"] == t["discount"]);
    QVERIFY(listed["invoice_no"] == inv["invoice_no"]);
}

/// A shop of its own with the facts given, for tests that count invoice numbers. The facts are
/// set while it serves, as `shop set` does.
std::unique_ptr<Backend> shopWith(const tillwise::ShopChange &facts)
{
    // An empty shop has issued no invoices, so its series begins at 000001 and the tests can name
    // exact numbers.
    auto backend = std::make_unique<Backend>(Backend::Shop::Empty);
    tillwise::changeShop(*backend->database(), facts);
    return backend;
}

/// The sale's invoice number from a bill's answer; empty when it was refused.
std::string invoiceNumberOf(const Answer &billed)
{
    // A refusal is a JSON object without "sale", so both lookups fall back to their defaults and
    // give an empty string. The first test covers a body that is no object, on which value() would
    // throw.
    return billed.body.is_object()
               ? billed.body.value("sale", Json::object()).value("invoice_no", "")
               : std::string();
}

QString withCheckCharacter(const std::string &first14)
{
    // The fifteenth character is made correct for the first fourteen, so a row built this way can
    // be refused for its form alone and not for a wrong check character.
    return QString::fromStdString(first14 + tillwise::gstinCheckCharacter(first14));
}

tillwise::ShopChange facts(const char *gstin, const char *prefix, bool composition = false)
{
    tillwise::ShopChange c;
    c.name = "Corner Store";
    c.address = "1 Main Road, Mysuru";
    c.gstin = gstin;
    // The state is given separately just for a shop without a GSTIN; otherwise the GSTIN itself
    // begins with it.
    if (!*gstin)
        c.stateCode = "29";
    c.invoicePrefix = prefix;
    c.composition = composition;
    return c;
}

// Demo products used below, by config id: see the demo seed.
constexpr const char *kTea = "101";  // 145.00, 5 %
constexpr const char *kCola = "105"; // 45.00, 28 %

} // namespace

class TestServerInvoice : public QObject
{
    Q_OBJECT

private:
    // The order matters: m_till refers to *m_demo, and members are destroyed last to first, so the
    // till goes before its back end.
    std::unique_ptr<Backend> m_demo;
    std::unique_ptr<Till> m_till;

    /// Made on first use: the time zone test below must run before any server thread exists.
    Till &demo()
    {
        if (!m_demo) {
            m_demo = std::make_unique<Backend>(Backend::Shop::Demo);
            m_till = std::make_unique<Till>(*m_demo);
        }
        return *m_till;
    }

private Q_SLOTS:
    // Qt Test runs the slots in the order they are declared. This test changes TZ for the whole
    // process, so it has to stay ahead of the tests that start a back end.
    void timeZonesAgreeWithTheSystem_data()
    {
        QTest::addColumn<QString>("zone");
        // Summer time north and south, half- and three-quarter-hour offsets, a zone that
        // dropped summer time, negative summer time (Dublin) and rule times below zero (Nuuk).
        for (const char *zone :
             {"Asia/Kolkata", "Europe/London", "America/New_York", "Australia/Sydney",
              "America/Sao_Paulo", "Pacific/Chatham", "America/St_Johns", "Asia/Tehran",
              "Europe/Dublin", "America/Nuuk", "UTC"})
            QTest::newRow(zone) << zone;
    }
    void timeZonesAgreeWithTheSystem()
    {
        QFETCH(QString, zone);
        const std::string name = zone.toStdString();
        // The skip comes before TZ is changed, so leaving here has nothing to restore.
        if (!std::filesystem::exists("/usr/share/zoneinfo/" + name))
            QSKIP("this system has no such zone file");
        const auto tz = tillwise::TimeZone::locate(name);
        // The C library reads the same file: every offset from 1970 to 2100 must agree, the
        // years past the file's last listed change included (they follow its closing rule).
        ::setenv("TZ", name.c_str(), 1);
        ::tzset();
        int differences = 0;
        // The odd step of four days and 3607 seconds moves the time of day by about an hour each
        // round, so the samples pass through the whole day in some 24 steps and do not keep
        // hitting the same hour.
        for (std::int64_t t = 0; t < 4'102'444'800; t += 4 * 86400 + 3607) {
            // The second sample, half an hour on, gives each round another chance to fall on the
            // far side of a change.
            for (std::int64_t near : {t, t + 1800}) {
                const std::time_t at = near;
                std::tm local{};
                ::localtime_r(&at, &local);
                // tm_gmtoff is in seconds east of UTC, the unit and sign offsetAt must share. The
                // pre-increment counts every difference but prints just the first four.
                if (local.tm_gmtoff != tz->offsetAt(near) && ++differences < 5)
                    qWarning("%s at %lld: system %ld, ours %lld", name.c_str(),
                             static_cast<long long>(near), local.tm_gmtoff,
                             static_cast<long long>(tz->offsetAt(near)));
            }
        }
        ::unsetenv("TZ");
        ::tzset();
        // Checked after TZ has been cleared, because a failing QCOMPARE returns at once and would
        // leave the zone set for later tests.
        QCOMPARE(differences, 0);
    }

    void unknownOrUnsafeZoneNamesAreRefused()
    {
        // The name itself is judged, not merely whether a file is found: "Asia/../Asia/Kolkata"
        // leads to a real zone and must still be refused, as must a doubled slash or a trailing
        // space.
        for (const char *name : {"", "Asia/Nowhere", "../../etc/passwd", "/etc/passwd",
                                 "Asia/../Asia/Kolkata", "Asia//Kolkata", "Asia/Kolkata "}) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, tillwise::TimeZone::locate(name));
        }
        // Without the database the default zone still dates bills right.
        const auto ist = tillwise::TimeZone::fromRule("Asia/Kolkata", "IST-5:30");
        // POSIX rules count hours west of UTC as positive, so "IST-5:30" is five and a half hours
        // ahead. The two times tested are one minute apart, on either side of the financial year's
        // end.
        const auto day = ist->dateAt(istSeconds(2027, 3, 31, 23, 59));
        QCOMPARE(day.day, 31u);
        QCOMPARE(ist->dateAt(istSeconds(2027, 4, 1, 0, 0)).month, 4u);
    }

    void gstinCheckCharacter_data()
    {
        QTest::addColumn<QString>("gstin");
        QTest::addColumn<bool>("valid");
        QTest::newRow("Maharashtra") << kOtherState << true;
        QTest::newRow("Karnataka") << kShopGstin << true;
        QTest::newRow("Delhi") << "07AABCU9603R1ZP" << true;
        QTest::newRow("Tamil Nadu") << "33AAACH7409R1Z8" << true;
        // The next rows each spoil a valid number in one way: a wrong check character, a changed
        // digit, two neighbours swapped, another state. The check character must catch each of
        // them.
        QTest::newRow("check character one off") << "27AAPFU0939F1ZW" << false;
        QTest::newRow("PAN digit changed") << "27AAPFU0938F1ZV" << false;
        QTest::newRow("two characters swapped") << "27AAPFU0993F1ZV" << false;
        QTest::newRow("state code changed") << "28AAPFU0939F1ZV" << false;
        // The plain check accepts capitals only. The billing route takes lower case and stores
        // capitals, as the last test on buyers shows.
        QTest::newRow("lower case") << "27aapfu0939f1zv" << false;
        QTest::newRow("14 characters") << "27AAPFU0939F1Z" << false;
        QTest::newRow("16 characters") << "27AAPFU0939F1ZVV" << false;
        QTest::newRow("no Z in place") << withCheckCharacter("27AAPFU0939F1Y") << false;
        // Digits stand where a PAN has letters, while the length, the Z and the check character
        // are right, so the form alone must cause the refusal.
        QTest::newRow("not a PAN") << withCheckCharacter("2712345678901Z") << false;
        QTest::newRow("empty") << "" << false;
    }
    void gstinCheckCharacter()
    {
        QFETCH(QString, gstin);
        QFETCH(bool, valid);
        QCOMPARE(tillwise::isValidGstin(gstin.toStdString()), valid);
    }

    void amountInWords_data()
    {
        QTest::addColumn<qint64>("paise");
        QTest::addColumn<QString>("words");
        QTest::newRow("paise only") << qint64(50) << "Rupees Zero and Fifty Paise Only";
        QTest::newRow("whole rupees") << qint64(4000) << "Rupees Forty Only";
        // The value is in paise: 11205050 is 1,12,050.50 rupees, that is 1 lakh, 12 thousand and
        // 50 with 50 paise. The grouping is Indian, by lakh (100,000) and crore (10,000,000).
        QTest::newRow("lakh") << qint64(11205050)
                              << "Rupees One Lakh Twelve Thousand Fifty and Fifty Paise Only";
        QTest::newRow("crore") << qint64(1234567890)
                               << "Rupees One Crore Twenty Three Lakh Forty Five Thousand Six"
                                  " Hundred Seventy Eight and Ninety Paise Only";
        QTest::newRow("round lakh") << qint64(10000000) << "Rupees One Lakh Only";
        QTest::newRow("nothing") << qint64(0) << "Rupees Zero Only";
        QTest::newRow("teens") << qint64(1911) << "Rupees Nineteen and Eleven Paise Only";
        // 5,000,000,000,000 rupees and one paisa. Divided by a crore this is 500,000, so the count
        // of crores must itself be put into words as "Five Lakh".
        QTest::newRow("thousands of crores")
            << qint64(500000000000001) << "Rupees Five Lakh Crore and One Paise Only";
    }
    void amountInWords()
    {
        // Inside this test the fetched value hides the helper function of the same name.
        QFETCH(qint64, paise);
        QFETCH(QString, words);
        QCOMPARE(QString::fromStdString(tillwise::amountInWords(paise)), words);
    }

    void discountFollowsTheRule_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("total");
        // 4.525 is half a paisa over 4.52 and must go up to 4.53, leaving 40.72. A double cannot
        // hold 4.525 exactly, so rounding in doubles could fall on either side.
        QTest::newRow("45.25 at 10") << "45.25" << 10.0 << "4.53"
                                     << "40.72";
        QTest::newRow("55.50 at 20") << "55.5" << 20.0 << "11.10"
                                     << "44.40";
        // The smallest half: 0.005 rounds up to a whole paisa, a fifth of the price. In the last
        // row 0.002 rounds down to no discount at all.
        QTest::newRow("0.05 at 10") << "0.05" << 10.0 << "0.01"
                                    << "0.04";
        // 19999.998 rounds up across every digit to 20000.00, and the total of 79999.99 must
        // follow from that rounded discount.
        QTest::newRow("99999.99 at 20") << "99999.99" << 20.0 << "20000.00"
                                        << "79999.99";
        QTest::newRow("0.01 at 20") << "0.01" << 20.0 << "0.00"
                                    << "0.01";
    }
    void discountFollowsTheRule()
    {
        QFETCH(QString, price);
        QFETCH(double, percent);
        QFETCH(QString, discount);
        QFETCH(QString, total);
        Till &till = demo();
        // qPrintable points into a temporary that lives until the end of this statement, which is
        // long enough because product() has sent its request by then.
        const std::string item = till.product({qPrintable(price), "18", "9", "9", "9999"});
        const auto order = till.order({{item, 1}});
        const Answer billed = till.bill(order, percent);
        QVERIFY2(billed.status == 200, billed.raw.c_str());
        QCOMPARE(billed.body["sale"]["discount_total"].get<std::string>(), discount.toStdString());
        // The same discount is read from three places, the bill's answer, the sales history and
        // the invoice, so that one of them rounding differently would show.
        const Json listed = till.listed(order.saleNo);
        QCOMPARE(listed["discount_total"].get<std::string>(), discount.toStdString());
        QCOMPARE(listed["total_amount"].get<std::string>(), total.toStdString());
        const Answer inv = till.invoice(order.saleNo);
        QCOMPARE(inv.body["totals"]["discount"].get<std::string>(), discount.toStdString());
        QCOMPARE(inv.body["totals"]["total"].get<std::string>(), total.toStdString());
        checkEquations(inv.body, std::llround(percent * 100), tillwise::Supply::IntraState);
    }

    void invoiceEquationsOverMixedRates_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("buyerGstin");
        // Three discounts with three kinds of buyer make nine rows, so both ways of splitting the
        // tax are met with and without a discount to share out.
        for (double percent : {0.0, 10.0, 20.0}) {
            const std::string p = std::to_string(int(percent));
            QTest::newRow((p + "%, over the counter").c_str()) << percent << "";
            QTest::newRow((p + "%, business in the state").c_str()) << percent << kSameState;
            QTest::newRow((p + "%, business in another state").c_str()) << percent << kOtherState;
        }
    }
    void invoiceEquationsOverMixedRates()
    {
        QFETCH(double, percent);
        QFETCH(QString, buyerGstin);
        Till &till = demo();
        // Odd prices and quantities so that shares and halves leave remainders; rates given as
        // IGST, as CGST + SGST only, fractional, and with an IGST that wins over the halves.
        const std::vector<std::pair<std::string, int>> items{
            {till.product({"99.99", "0", "0", "0", "0401"}), 3},
            {till.product({"45.25", "0", "2.5", "2.5", "0902"}), 2},
            {till.product({"10.01", "12", "0", "0", "2202"}), 7},
            {till.product({"125.55", "18", "9", "9", "1806"}), 1},
            {till.product({"0.37", "28", "14", "14", "2202"}), 5},
            {till.product({"333.33", "0.25", "0", "0", "7102"}), 1},
            {till.product({"19.99", "12", "9", "9", "2202"}), 4},
        };
        const auto order = till.order(items);
        // For a sale over the counter this stays an empty object, so the bill goes out with no
        // buyer members at all.
        Json buyer = Json::object();
        if (!buyerGstin.isEmpty())
            buyer = Json{{"buyer_gstin", buyerGstin.toStdString()},
                         {"buyer_name", "Kiran Traders"},
                         {"buyer_address", "4 Market Lane\nPune"}};
        const Answer billed = till.bill(order, percent, buyer);
        QVERIFY2(billed.status == 200, billed.raw.c_str());
        const Answer inv = till.invoice(order.saleNo);
        QCOMPARE(inv.status, 200);
        const Json &doc = inv.body;

        // The shop is in state 29, so a buyer in 27 makes the supply inter-state. A buyer in 29,
        // or none, keeps it within the state.
        const bool inter = buyerGstin.startsWith("27");
        checkEquations(doc, std::llround(percent * 100),
                       inter ? tillwise::Supply::InterState : tillwise::Supply::IntraState);
        // A failure inside checkEquations returns from that function alone. Stopping here keeps
        // one wrong figure from being followed by a string of later failures.
        if (QTest::currentTestFailed())
            return;
        checkAgreement(till, billed, doc);
        QVERIFY(doc["kind"] == "tax_invoice");
        QVERIFY(doc["sale_no"] == order.saleNo);
        QVERIFY(doc["seller"]["gstin"] == kShopGstin);
        QVERIFY(doc["seller"]["state_code"] == "29");
        // Without a buyer the place of supply is the shop's own state.
        QCOMPARE(doc["place_of_supply"].get<std::string>(), std::string(inter ? "27" : "29"));
        if (buyerGstin.isEmpty()) {
            QVERIFY(doc["buyer"].is_null());
        } else {
            QCOMPARE(doc["buyer"]["gstin"].get<std::string>(), buyerGstin.toStdString());
            QVERIFY(doc["buyer"]["address"] == "4 Market Lane\nPune");
        }
        // The rate each line was rung up with.
        std::vector<std::string> rates;
        for (const auto &l : doc["lines"])
            rates.push_back(l["gst_rate"]);
        // The second line's 5 comes from 2.5 + 2.5, since its IGST is "0"; the last line's 12
        // comes from its IGST, although its halves add up to 18. The rates are printed without
        // trailing zeros.
        QCOMPARE(rates, (std::vector<std::string>{"0", "5", "12", "18", "28", "0.25", "12"}));
        // 2202 at 12 % twice makes one group; 2202 at 28 % is another.
        QCOMPARE(doc["hsn_summary"].size(), size_t(6));
    }

    void sharesAndHalvesByHand()
    {
        Till &till = demo();
        // Three lines of 0.35: a discount of 0.11 shares 3.67 paise each, so 3 each and the two
        // paise left go to the first two lines (equal remainders: earlier first).
        auto order = till.order({{till.product({"0.35", "5", "2.5", "2.5", "1001"}), 1},
                                 {till.product({"0.35", "18", "9", "9", "1002"}), 1},
                                 {till.product({"0.35", "28", "14", "14", "1003"}), 1}});
        // The subtotal is 1.05, so 10 % is 0.105 and rounds up to the 0.11 that is shared out
        // below.
        QCOMPARE(till.bill(order, 10).status, 200);
        Json inv = till.invoice(order.saleNo).body;
        std::vector<std::string> got;
        for (const auto &l : inv["lines"])
            got.push_back(l["discount"].get<std::string>() + " " + l["taxable"].get<std::string>() +
                          " " + l["cgst"].get<std::string>() + " " + l["sgst"].get<std::string>());
        // 0.31 at 5 %: 0.2952 → 0.30, tax 0.01 all CGST; 0.31 at 18 %: 0.2627 → 0.26, tax 0.05;
        // 0.32 at 28 %: 0.25 exactly, tax 0.07.
        QCOMPARE(got, (std::vector<std::string>{"0.04 0.30 0.01 0.00", "0.04 0.26 0.03 0.02",
                                                "0.03 0.25 0.04 0.03"}));
        // 1.05 less 0.11. The three lines agree with it: 0.31 + 0.31 + 0.32.
        QVERIFY(inv["totals"]["total"] == "0.94");

        // 0.10 and 0.15 at 10 %: 0.025 → 0.03; shares 1.2 and 1.8 paise, the paisa left goes to
        // the larger remainder, the second line.
        order = till.order({{till.product({"0.10", "0", "0", "0", "1004"}), 1},
                            {till.product({"0.15", "0", "0", "0", "1005"}), 1}});
        QCOMPARE(till.bill(order, 10).status, 200);
        inv = till.invoice(order.saleNo).body;
        // Rounded down, the shares are 1 and 1 of 3 paise. The remainders are 0.2 and 0.8, so here
        // the later line gets the extra paisa, unlike the tie above.
        QVERIFY(inv["lines"][0]["discount"] == "0.01");
        QVERIFY(inv["lines"][1]["discount"] == "0.02");
    }

    void billOfSupply_data()
    {
        QTest::addColumn<QString>("gstin");
        QTest::addColumn<bool>("composition");
        // Either fact alone is enough: a shop without a GSTIN, or one with a GSTIN under the
        // composition scheme, may not charge GST on its bills.
        QTest::newRow("no GSTIN") << "" << false;
        QTest::newRow("composition scheme") << kShopGstin << true;
    }
    void billOfSupply()
    {
        QFETCH(QString, gstin);
        QFETCH(bool, composition);
        auto backend = shopWith(facts(qPrintable(gstin), "BS", composition));
        Till till(*backend);
        // Both products carry GST rates, so a bill without tax shows that the shop's standing
        // overrides them. The subtotal is 2 × 118 + 105 = 341.00.
        const auto order = till.order({{till.product({"118.00", "18", "9", "9", "3401"}), 2},
                                       {till.product({"105.00", "5", "2.5", "2.5", "0902"}), 1}});
        // On a tax invoice this buyer from another state would bring IGST; on a bill of supply it
        // must change nothing.
        const Answer billed = till.bill(order, 10, Json{{"buyer_gstin", kOtherState}});
        QVERIFY2(billed.status == 200, billed.raw.c_str());
        const Json inv = till.invoice(order.saleNo).body;
        QVERIFY(inv["kind"] == "bill_of_supply");
        QCOMPARE(inv["seller"]["gstin"].get<std::string>(), gstin.toStdString());
        checkEquations(inv, 1000, tillwise::Supply::Untaxed);
        checkAgreement(till, billed, inv);
        // 341.00 less 10 % is 306.90, with no tax taken out of it.
        QVERIFY(inv["totals"]["taxable"] == "306.90");
        QCOMPARE(billed.body["sale"]["tds_amount"].get<double>(), 0.0);
    }

    void numbersRunPerFinancialYearWithoutGaps()
    {
        auto backend = shopWith(facts(kShopGstin, "TW"));
        Till till(*backend);
        const std::string item = till.product({"50.00", "18", "9", "9", "3402"});
        // Pins the server's clock, then makes and bills a new one-item order, returning the sale
        // number and the invoice number. The clock stays pinned there, so requests after a call
        // still run at that time.
        const auto billAt = [&](std::int64_t when) {
            backend->pinClock(when);
            const auto order = till.order({{item, 1}});
            const Answer a = till.bill(order, 0);
            return std::pair{order.saleNo, invoiceNumberOf(a)};
        };

        // Late on 31 March in India is still 2026-27; half past midnight is 2027-28.
        const auto first = billAt(istSeconds(2027, 3, 31, 23, 0));
        // The number is the prefix, the two years of the April-to-March financial year and a
        // six-digit serial: 31 March 2027 belongs to 2026-27, hence 2627.
        QCOMPARE(first.second, std::string("TW2627/000001"));
        QVERIFY(till.invoice(first.first).body["invoice_date"] == "2027-03-31");

        // Drafts and cancelled orders take no number.
        const auto draft = till.order({{item, 1}});
        const auto cancelled = till.order({{item, 1}});
        QCOMPARE(backend->post("pos/cancel-order", Json{{"saleno", cancelled.saleNo}}).status, 200);
        // Neither order has an invoice to show, and the sales history must leave the invoice_no
        // member out, not send it empty.
        for (const auto &o : {draft, cancelled}) {
            const Answer a = till.invoice(o.saleNo);
            QCOMPARE(a.status, 409);
            QVERIFY(a.body["error"] == "not_invoiced");
            QVERIFY(!till.listed(o.saleNo).contains("invoice_no"));
        }

        // Getting 000002 proves that the draft and the cancelled order in between used up nothing.
        QCOMPARE(billAt(istSeconds(2027, 3, 31, 23, 59)).second, std::string("TW2627/000002"));
        const auto april = billAt(istSeconds(2027, 4, 1, 0, 30));
        // The serial starts again at 1 in the new financial year. At 00:30 in India it is still 31
        // March in UTC, so a year taken from UTC would fail here.
        QCOMPARE(april.second, std::string("TW2728/000001"));
        QVERIFY(till.invoice(april.first).body["invoice_date"] == "2027-04-01");

        // A repeated bill (same Idempotency-Key) gets the first answer and uses no number.
        const auto order = till.order({{item, 2}});
        // Dumped once and sent twice, because a repeat must carry the same body under its key.
        const std::string body = Till::billBody(order, 10).dump();
        const Answer once = backend->sendWith("POST", "pos/generate-bill", body,
                                              backend->keyed("bill-" + order.saleNo));
        const Answer again = backend->sendWith("POST", "pos/generate-bill", body,
                                               backend->keyed("bill-" + order.saleNo));
        QCOMPARE(once.status, 200);
        QCOMPARE(again.raw, once.raw);
        QVERIFY(once.body["sale"]["invoice_no"] == "TW2728/000002");
        // 000003 directly after 000002 shows that the repeated bill drew no number of its own.
        QCOMPARE(billAt(istSeconds(2027, 4, 2, 10, 0)).second, std::string("TW2728/000003"));

        // New facts reach the next invoice only; an issued one reads the same for ever.
        const std::string issued = till.invoice(april.first).raw;
        {
            tillwise::ShopChange change;
            change.name = "Corner Store & Sons";
            change.invoicePrefix = "CS/";
            tillwise::changeShop(*backend->database(), change);
        }
        const auto renamed = billAt(istSeconds(2027, 4, 2, 11, 0));
        // A new prefix begins its own series at 1, even in the middle of a year. The slash is part
        // of the prefix.
        QCOMPARE(renamed.second, std::string("CS/2728/000001"));
        QVERIFY(till.invoice(renamed.first).body["seller"]["name"] == "Corner Store & Sons");
        // Comparing the raw text proves that the earlier invoice keeps the old name and number
        // after the shop has changed.
        QCOMPARE(till.invoice(april.first).raw, issued);
    }

    void parallelTillsGetGaplessNumbers()
    {
        auto backend = shopWith(facts(kShopGstin, "PT"));
        // With the clock pinned, every bill falls in 2027-28, so a single series "PT2728" is
        // expected.
        backend->pinClock(istSeconds(2027, 6, 1, 12, 0));
        Till setup(*backend);
        // The products are made before the threads start, by one Till. The threads' own tills
        // merely order and bill, so they never need a category or a SKU.
        const std::string tea = setup.product({"145.00", "5", "2.5", "2.5", "0902"});
        const std::string cola = setup.product({"45.00", "28", "14", "14", "2202"});
        constexpr int kTills = 4;
        constexpr int kBillsEach = 10;
        // TILLWISE_SOAK_SECONDS=60 keeps every till billing for that long instead (a soak run by
        // hand; the suite's ten bills a till already interleave).
        const int soakSeconds = qEnvironmentVariableIntValue("TILLWISE_SOAK_SECONDS");
        // When the variable is not set the value is 0 and the loop goes by kBillsEach. The steady
        // clock is the test's own and is not touched by the pinned clock.
        const auto soakEnd = std::chrono::steady_clock::now() + std::chrono::seconds(soakSeconds);
        std::mutex mutex;
        std::map<std::string, std::string> numbers; // invoice number → sale number
        std::atomic<int> failures{0};
        std::vector<std::thread> tills;
        for (int t = 0; t < kTills; ++t) {
            tills.emplace_back([&, t] {
                // Each thread has a Till of its own because its members are not locked; the back
                // end is shared.
                Till till(*backend);
                for (int i = 0;
                     soakSeconds > 0 ? std::chrono::steady_clock::now() < soakEnd : i < kBillsEach;
                     ++i) {
                    // Quantities and discounts vary with the round and the thread, so the parallel
                    // bills have different totals and a mix-up between two sales can be noticed.
                    const auto order = till.order({{tea, 1 + (i + t) % 3}, {cola, 1 + i % 2}});
                    const Answer a = till.bill(order, (i % 3) * 10.0);
                    const std::string number = invoiceNumberOf(a);
                    std::lock_guard lock(mutex);
                    // A refused bill counts as a failure, and so does a number already in the map,
                    // since emplace then inserts nothing. Failures are counted here and checked on
                    // the test's thread after the joins.
                    if (a.status != 200 || !numbers.emplace(number, order.saleNo).second)
                        ++failures;
                }
            });
        }
        for (auto &t : tills)
            t.join();
        QCOMPARE(failures.load(), 0);
        // A soak run makes as many bills as time allows, so the count is known just for the normal
        // run: 4 × 10 = 40.
        if (soakSeconds == 0)
            QCOMPARE(numbers.size(), size_t(kTills * kBillsEach));
        qInfo("%zu invoices from %d tills", numbers.size(), kTills);
        // Gapless: the sorted serials are exactly 1..N, and every invoice states its sale's total.
        std::map<std::string, Json> listedTotals; // sale number → its total in the sales list
        // The history is read once into a map, because calling listed() for each invoice would
        // page through it from the start every time.
        for (int page = 1;; ++page) {
            const Answer a = backend->get("orders?page=" + std::to_string(page));
            if (!a.body.is_array() || a.body.empty())
                break;
            for (const auto &o : a.body)
                listedTotals[o["sale_no"].get<std::string>()] = o["total_amount"];
        }
        // The map runs in text order, which equals number order because the serials are padded to
        // six digits. Counting along with it makes the first gap appear as a mismatch.
        int serial = 0;
        for (const auto &[number, saleNo] : numbers) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "/%06d", ++serial);
            // "PT2728" is the first six characters; the rest must be the slash and the expected
            // serial, such as "/000001".
            QVERIFY2(number.substr(0, 6) == "PT2728" && number.substr(6) == expected,
                     number.c_str());
            const Json inv = setup.invoice(saleNo).body;
            QCOMPARE(inv["invoice_no"].get<std::string>(), number);
            // Set against the history by sale number, this shows that parallel bills did not
            // exchange their totals.
            QVERIFY(inv["totals"]["total"] == listedTotals[saleNo]);
        }
    }

    void refusedBuyersBillNothing_data()
    {
        QTest::addColumn<QString>("body"); // the buyer members, as JSON
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("check character off")
            << R"({"buyer_gstin": "27AAPFU0939F1ZW"})" << 400 << "invalid_gstin";
        QTest::newRow("too short")
            << R"({"buyer_gstin": "27AAPFU0939F1Z"})" << 400 << "invalid_gstin";
        // Even 5000 characters must get the ordinary answer for a wrong GSTIN and not some other
        // error.
        QTest::newRow("far too long")
            << QString::fromStdString(Json{{"buyer_gstin", std::string(5000, 'A')}}.dump()) << 400
            << "invalid_gstin";
        QTest::newRow("control character")
            << R"({"buyer_gstin": "27AAPFU0939\u0000ZV"})" << 400 << "invalid_gstin";
        // A value of the wrong type is a malformed request, hence bad_request and not
        // invalid_gstin.
        QTest::newRow("a number") << R"({"buyer_gstin": 27})" << 400 << "bad_request";
        QTest::newRow("name too long")
            << QString::fromStdString(Json{{"buyer_name", std::string(101, 'x')}}.dump()) << 422
            << "invalid";
    }
    void refusedBuyersBillNothing()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        // Each row gets a shop of its own, so the bill that succeeds at the end must carry the
        // very first number.
        auto backend = shopWith(facts(kShopGstin, "RB"));
        Till till(*backend);
        const std::string item = till.product({"10.00", "5", "2.5", "2.5", "0902"});
        const auto order = till.order({{item, 1}});
        // The row's text is parsed and laid over an otherwise correct bill, so the buyer member is
        // the sole reason for a refusal.
        const Answer refused = till.bill(order, 0, Json::parse(body.toStdString()));
        QCOMPARE(refused.status, status);
        QVERIFY(fixture::isError(refused));
        QCOMPARE(refused.body["error"].get<std::string>(), error.toStdString());
        // Nothing billed, no number used: the same order bills next with the first number.
        QVERIFY(till.listed(order.saleNo)["status"] == "draft");
        QCOMPARE(till.invoice(order.saleNo).status, 409);
        // The same order is billed again, which also shows that the refusal left it open. The
        // GSTIN is in lower case and must come back from the invoice in capitals.
        const Answer billed = till.bill(order, 0, Json{{"buyer_gstin", "27aapfu0939f1zv"}});
        QCOMPARE(billed.status, 200);
        QVERIFY(billed.body["sale"]["invoice_no"].get<std::string>().ends_with("/000001"));
        QVERIFY(till.invoice(order.saleNo).body["buyer"]["gstin"] == kOtherState);
    }

    void shopCapabilitiesAndInvoiceRoutes()
    {
        // This call has to come first: m_demo is empty until demo() has made the back end.
        Till &till = demo();
        Answer a = m_demo->get("pos/shop");
        QCOMPARE(a.status, 200);
        // The whole object is compared, so a member that is missing, added or renamed fails the
        // test and has to be entered here.
        QVERIFY(a.body == (Json{{"name", "Tillwise Demo Mart"},
                                {"address", "12 MG Road\nBengaluru 560001\nKarnataka"},
                                {"gstin", kShopGstin},
                                {"state_code", "29"},
                                {"invoice_prefix", "TW"},
                                {"composition", false},
                                {"timezone", "Asia/Kolkata"},
                                {"upi_id", ""},
                                {"cashier_max_discount", "10"}}));
        a = m_demo->get("pos/capabilities");
        QCOMPARE(a.status, 200);
        QVERIFY(a.body.is_object());
        // One member is checked and not the whole object, so further capabilities can be added
        // without touching this test.
        QVERIFY(a.body["invoice"] == true);

        const auto order = till.order({{kTea, 1}, {kCola, 1}});
        QCOMPARE(till.bill(order, 0).status, 200);
        const Answer first = till.invoice(order.saleNo);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.header("Content-Type"), std::string(fixture::kJsonType));
        // Reading an invoice twice must give the same bytes, so nothing in it may depend on when
        // it is asked for.
        QCOMPARE(till.invoice(order.saleNo).raw, first.raw);

        // An unknown sale is 404, while a sale number that is absent or empty is a bad request.
        for (const auto &[path, status, error] :
             {std::tuple{"pos/invoice?saleno=SO999999", 404, "not_found"},
              {"pos/invoice", 400, "bad_request"},
              {"pos/invoice?saleno=", 400, "bad_request"}}) {
            const Answer refused = m_demo->get(path);
            QCOMPARE(refused.status, status);
            QVERIFY(refused.body["error"] == error);
        }
        // The false makes the request go out without a login, and each of the three routes must
        // then answer 401.
        for (const char *path : {"pos/shop", "pos/capabilities", "pos/invoice?saleno=SO000001"})
            QCOMPARE(m_demo->get(path, false).status, 401);
    }
};

QTEST_GUILESS_MAIN(TestServerInvoice)
#include "tst_server_invoice.moc"
