/*
 * Keeps the shop's own facts, a single row with id 1, and checks changes to them. changeShop lays
 * the given fields over the stored facts, checks the result and writes the whole row back in one
 * transaction. A value that fails is thrown as an ApiError before anything is written. The demo
 * facts take the same path, so they obey the same rules. shopZone and shopJson work on facts
 * already read and do not touch the database.
 */
#include "shop.h"

#include "clock.h"
#include "invoice.h"
#include "money.h"
#include "text.h"

#include <algorithm>

namespace tillwise {

namespace {

constexpr const char *kDefaultZone = "Asia/Kolkata";

// Answers with status 422. Being [[noreturn]], it lets the checks below carry on without an else
// branch.
[[noreturn]] void refuse(const std::string &message, const char *code = "invalid")
{
    throw ApiError(422, code, message);
}

std::string trim(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks has no first character to cut from, so it ends here as an empty
    // string.
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string checkedText(const std::string &raw, const char *what, size_t maxLength, bool multiLine)
{
    // Trimmed before the checks, so blanks alone count as empty and blanks around the text do not
    // use up its length.
    const std::string value = trim(raw);
    if (value.empty())
        refuse(std::string("the shop's ") + what + " must not be empty");
    if (codePoints(value) > maxLength)
        refuse(std::string("the shop's ") + what + " is longer than " + std::to_string(maxLength) +
               " characters");
    // Read as unsigned char, because bytes of UTF-8 letters may be negative as plain char and
    // would then pass for control characters. Even multi-line text may hold only '\n': a '\r'
    // inside it is refused.
    for (unsigned char c : value) {
        if ((c < 0x20 && !(multiLine && c == '\n')) || c == 0x7f)
            refuse(std::string("the shop's ") + what + " holds control characters");
    }
    return value;
}

std::string upper(std::string s)
{
    // std::toupper is undefined for negative values, hence the unsigned char parameter.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

/// A UPI ID (virtual payment address) as the payment apps accept it: a handle of letters,
/// digits, '.', '-' and '_', an '@' and the bank's letters. It goes into a QR code's URL, so
/// nothing else may pass.
bool isUpiId(const std::string &id)
{
    const size_t at = id.find('@');
    // Allows 2 to 256 characters before the '@' and 2 to 64 after it: "ab@cd" just passes,
    // "a@bank" does not. The npos test comes first, so the arithmetic only sees a real position.
    if (at == std::string::npos || at < 2 || at > 256 || id.size() - at - 1 < 2 ||
        id.size() - at - 1 > 64)
        return false;
    const std::string handle = id.substr(0, at);
    // Starts after the first '@', so a second one lands here and fails the letters-only test.
    const std::string bank = id.substr(at + 1);
    return handle.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                    "0123456789.-_") == std::string::npos &&
           bank.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") ==
               std::string::npos;
}

// Tests the form alone: "07" passes, "7" and "00" do not.
bool isStateCode(const std::string &code)
{
    return code.size() == 2 && code.find_first_not_of("0123456789") == std::string::npos &&
           code != "00";
}

} // namespace

ShopFacts shopFacts(Database &db)
{
    // Without a stored row the caller gets the defaults of ShopFacts. Columns are read by
    // position, so the SELECT list and the indexes must change together.
    ShopFacts facts;
    auto st = db.prepare("SELECT name, address, gstin, state_code, invoice_prefix, composition,"
                         " timezone, upi_id, cashier_max_discount_bp FROM shop WHERE id = 1");
    if (st.step()) {
        facts.name = st.text(0);
        facts.address = st.text(1);
        facts.gstin = st.text(2);
        facts.stateCode = st.text(3);
        facts.invoicePrefix = st.text(4);
        facts.composition = st.integer(5) != 0;
        facts.timezone = st.text(6);
        facts.upiId = st.text(7);
        facts.cashierMaxDiscountBp = st.integer(8);
    }
    return facts;
}

ShopFacts changeShop(Database &db, const ShopChange &change)
{
    // Opened before the first read, so that reading, merging and writing belong together.
    Transaction tx(db);
    bool existing = false;
    {
        // Two `shop set` at once must not lose either's change: the row is held until commit.
        auto st = db.prepare(db.dialect() == Dialect::Postgres
                                 ? "SELECT 1 FROM shop WHERE id = 1 FOR UPDATE"
                                 : "SELECT 1 FROM shop WHERE id = 1");
        existing = st.step();
    }
    // Read only after the row is held. Facts read earlier could be out of date, and writing the
    // whole row back would then undo another change.
    ShopFacts facts = shopFacts(db);
    // Later changes may give any selection of fields; only the first needs these two.
    if (!existing && (!change.name || !change.address))
        refuse("the shop's first facts need both --name and --address");
    if (change.name)
        facts.name = checkedText(*change.name, "name", 100, false);
    if (change.address)
        facts.address = checkedText(*change.address, "address", 300, true);
    if (change.gstin) {
        // An empty GSTIN is accepted and clears the stored one, leaving the state code as it was.
        facts.gstin = upper(trim(*change.gstin));
        if (!facts.gstin.empty() && !isValidGstin(facts.gstin))
            refuse("\"" + facts.gstin +
                       "\" is not a valid GSTIN: it needs 15 characters (state code, PAN, entity"
                       " code, Z) ending in the right check character",
                   "invalid_gstin");
        // The first two characters of a GSTIN are its state code: 29AAFCT1234K1Z7 sets 29. A code
        // given explicitly is taken below instead.
        if (!facts.gstin.empty() && !change.stateCode)
            facts.stateCode = facts.gstin.substr(0, 2);
    }
    if (change.stateCode) {
        if (!isStateCode(*change.stateCode))
            refuse("the state code must be two digits, such as 29");
        facts.stateCode = *change.stateCode;
    }
    // Checks the merged facts, not just the change: with a stored GSTIN starting with 29, a change
    // of the state code alone to 07 is refused.
    if (!facts.gstin.empty() && facts.gstin.substr(0, 2) != facts.stateCode)
        refuse("the state code " + facts.stateCode + " differs from the GSTIN's, " +
               facts.gstin.substr(0, 2));
    if (change.invoicePrefix) {
        const std::string &prefix = *change.invoicePrefix;
        if (prefix.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                     "0123456789-/") != std::string::npos)
            refuse("the invoice prefix may hold only letters, digits, '-' and '/'");
        // A sample number is built to measure what invoiceNumber adds to the prefix. If it added 9
        // characters and the limit were 16, the message would allow a prefix of 7.
        const std::string longest = invoiceNumber(prefix, "0000", 1);
        if (longest.size() > kMaxInvoiceNumberLength)
            refuse("the invoice prefix \"" + prefix + "\" is too long: invoice numbers such as " +
                   longest + " may have at most " + std::to_string(kMaxInvoiceNumberLength) +
                   " characters, so the prefix at most " +
                   std::to_string(kMaxInvoiceNumberLength - (longest.size() - prefix.size())));
        facts.invoicePrefix = prefix;
    }
    // Tests whether a value was given, not the value itself, so false can be set too.
    if (change.composition)
        facts.composition = *change.composition;
    if (change.timezone) {
        try {
            // Called only for its exception, which becomes a 422 here; the name itself is what
            // gets stored.
            TimeZone::locate(*change.timezone);
        } catch (const std::exception &e) {
            refuse(e.what());
        }
        facts.timezone = *change.timezone;
    }

    if (change.upiId) {
        const std::string id = trim(*change.upiId);
        // An empty ID skips the check and removes the stored one.
        if (!id.empty() && !isUpiId(id))
            refuse("\"" + id + "\" is not a UPI ID such as name@bank");
        facts.upiId = id;
    }
    if (change.cashierMaxDiscount) {
        const auto bp = parseRate(trim(*change.cashierMaxDiscount));
        if (!bp)
            refuse("the cashier's largest discount must be a percentage from 0 to 100 with at"
                   " most two decimals");
        facts.cashierMaxDiscountBp = *bp;
    }

    // The fixed id makes this an insert the first time and an update afterwards. It rewrites the
    // fields that did not change as well, from the merged facts.
    auto st = db.prepare(
        "INSERT INTO shop (id, name, address, gstin, state_code, invoice_prefix, composition,"
        " timezone, upi_id, cashier_max_discount_bp, updated_at)"
        " VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET"
        " name = excluded.name, address = excluded.address, gstin = excluded.gstin,"
        " state_code = excluded.state_code, invoice_prefix = excluded.invoice_prefix,"
        " composition = excluded.composition, timezone = excluded.timezone,"
        " upi_id = excluded.upi_id, cashier_max_discount_bp = excluded.cashier_max_discount_bp,"
        " updated_at = excluded.updated_at");
    // The values must follow the order of the column list. composition is stored as 1 or 0, which
    // shopFacts turns back with != 0.
    st.with(facts.name, facts.address, facts.gstin, facts.stateCode, facts.invoicePrefix,
            facts.composition ? 1 : 0, facts.timezone, facts.upiId, facts.cashierMaxDiscountBp,
            utcTimestamp());
    st.run();
    tx.commit();
    return facts;
}

std::shared_ptr<const TimeZone> shopZone(const ShopFacts &facts)
{
    try {
        return TimeZone::locate(facts.timezone);
    } catch (const std::exception &) {
        // India has kept +05:30 without summer time since 1945: a machine without the time
        // zone database still dates the default zone right. Any other zone was checked when it
        // was set, so losing it later is a fault worth refusing bills over.
        if (facts.timezone != kDefaultZone)
            throw;
        // In a POSIX rule the offset is what must be added to local time to reach UTC, so a zone
        // east of Greenwich has a minus sign: 12:00 here is 06:30 UTC.
        return TimeZone::fromRule(kDefaultZone, "IST-5:30");
    }
}

Json shopJson(const ShopFacts &facts)
{
    return Json{{"name", facts.name},
                {"address", facts.address},
                {"gstin", facts.gstin},
                {"state_code", facts.stateCode},
                {"invoice_prefix", facts.invoicePrefix},
                {"composition", facts.composition},
                {"timezone", facts.timezone},
                {"upi_id", facts.upiId},
                {"cashier_max_discount", shortRate(facts.cashierMaxDiscountBp)}};
}

// Gives no state code, so changeShop takes 29 from the GSTIN. Name and address are both set, as
// the first change requires.
void seedDemoShopFacts(Database &db)
{
    ShopChange demo;
    demo.name = "Tillwise Demo Mart";
    demo.address = "12 MG Road\nBengaluru 560001\nKarnataka";
    demo.gstin = "29AAFCT1234K1Z7";
    demo.invoicePrefix = "TW";
    changeShop(db, demo);
}

} // namespace tillwise
