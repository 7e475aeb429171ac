#include "store.h"

#include "auth.h"
#include "clock.h"
#include "day.h"
#include "invoice.h"
#include "money.h"
#include "shop.h"
#include "text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace tillwise {

namespace {

// A key that has not been used for this long stops working; a till in daily use never sees it.
constexpr std::int64_t kSessionIdleSeconds = 30 * 24 * 3600;
// last_used_at is refreshed at most this often, so that reads do not all turn into writes.
constexpr std::int64_t kSessionTouchSeconds = 3600;

std::int64_t offsetOf(std::int64_t page)
{
    return (page - 1) * kPageSize;
}

/// Turns user text into a LIKE pattern that matches it literally.
std::string likeEscape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::int64_t countOf(Database &db, const char *sql)
{
    auto st = db.prepare(sql);
    st.step();
    return st.integer(0);
}

// --- where the two SQL dialects differ --------------------------------------------------------

/// `expr` compared and ordered as SQLite's NOCASE does it: ASCII letters fold, bytes order.
std::string caseless(const Database &db, const std::string &expr)
{
    return db.dialect() == Dialect::Sqlite ? expr + " COLLATE NOCASE"
                                           : "lower(" + expr + " COLLATE \"C\")";
}

/// `expr` ordered by its bytes, as SQLite orders text, whatever the database's collation.
std::string bytewise(const Database &db, const std::string &expr)
{
    return db.dialect() == Dialect::Sqlite ? expr : expr + " COLLATE \"C\"";
}

/// LIKE without regard to the case of letters, as SQLite's LIKE is.
std::string likeCaseless(const Database &db)
{
    return db.dialect() == Dialect::Sqlite ? " LIKE " : " ILIKE ";
}

/// Locks the rows a change reads until its transaction ends, so that another server cannot
/// change them meanwhile: `FOR UPDATE` for rows the change will write, `FOR SHARE` for rows it
/// relies on. SQLite needs neither: its write transaction holds the whole database.
std::string locked(const Database &db, const char *mode)
{
    return db.dialect() == Dialect::Postgres ? std::string(" FOR ") + mode : std::string();
}

// --- catalogue objects ------------------------------------------------------------------------

constexpr const char *kCategorySelect =
    "SELECT c.id, c.name, c.status, c.description,"
    " (SELECT COUNT(*) FROM products p WHERE p.category_id = c.id AND p.deleted = 0)"
    " FROM categories c";

Json categoryFromRow(const Statement &st)
{
    return Json{{"id", st.integer(0)},
                {"categoryname", st.text(1)},
                {"status", st.text(2)},
                {"description", st.text(3)},
                {"countproducts", std::to_string(st.integer(4))}};
}

Json categoryById(Database &db, std::int64_t id)
{
    auto st = db.prepare(std::string(kCategorySelect) + " WHERE c.id = ? AND c.deleted = 0");
    st.with(id);
    if (!st.step())
        throw ApiError(404, "not_found", "no such category");
    return categoryFromRow(st);
}

constexpr const char *kProductSelect =
    "SELECT p.id, p.config_id, p.name, p.description, p.price_paise, p.hsn_code, p.sku,"
    " p.category_id, c.name, p.unit_id, u.short_form, p.barcode, p.igst_bp, p.cgst_bp, p.sgst_bp"
    " FROM products p JOIN categories c ON c.id = p.category_id"
    " LEFT JOIN units u ON u.id = p.unit_id";

Json productFromRow(const Statement &st)
{
    return Json{{"product_id", std::to_string(st.integer(0))},
                {"config_product_id", std::to_string(st.integer(1))},
                {"name", st.text(2)},
                {"description", st.text(3)},
                {"price", formatMoney(st.integer(4))},
                {"product_hsncode", st.text(5)},
                {"sku", st.text(6)},
                {"category_id", std::to_string(st.integer(7))},
                {"category_name", st.text(8)},
                {"unit_id", std::to_string(st.isNull(9) ? 0 : st.integer(9))},
                {"unit_short", st.text(10)},
                {"barcode", st.text(11)},
                {"product_igst", formatRate(st.integer(12))},
                {"product_cgst", formatRate(st.integer(13))},
                {"product_sgst", formatRate(st.integer(14))}};
}

Json productsWhere(Database &db, const std::string &where, const std::string &tail,
                   const std::function<void(Statement &)> &bind)
{
    auto st = db.prepare(std::string(kProductSelect) + " WHERE p.deleted = 0" + where + tail);
    bind(st);
    Json items = Json::array();
    while (st.step())
        items.push_back(productFromRow(st));
    return items;
}

Json productById(Database &db, std::int64_t id)
{
    auto items = productsWhere(db, " AND p.id = ?", "", [&](Statement &st) { st.with(id); });
    if (items.empty())
        throw ApiError(404, "not_found", "no such product");
    return items.front();
}

void checkCategoryInput(Database &db, const CategoryInput &input, std::int64_t exceptId)
{
    auto st = db.prepare("SELECT 1 FROM categories WHERE deleted = 0 AND id <> ? AND " +
                         caseless(db, "name") + " = " + caseless(db, "?"));
    st.with(exceptId, input.name);
    if (st.step())
        throw ApiError(409, "duplicate", "a category with this name already exists");
}

void checkProductInput(Database &db, const ProductInput &input, std::int64_t exceptId)
{
    {
        auto st = db.prepare("SELECT 1 FROM categories WHERE id = ? AND deleted = 0" +
                             locked(db, "SHARE"));
        st.with(input.categoryId);
        if (!st.step())
            throw ApiError(422, "invalid", "\"category\" names no existing category");
    }
    if (input.unitId != 0) {
        auto st = db.prepare("SELECT 1 FROM units WHERE id = ?");
        st.with(input.unitId);
        if (!st.step())
            throw ApiError(422, "invalid", "\"product_unit\" names no existing unit");
    }
    if (!input.barcode.empty()) {
        auto st =
            db.prepare("SELECT 1 FROM products WHERE deleted = 0 AND barcode = ? AND id <> ?");
        st.with(input.barcode, exceptId);
        if (st.step())
            throw ApiError(409, "duplicate", "another product already has this barcode");
    }
}

std::optional<std::int64_t> unitOrNull(std::int64_t unitId)
{
    return unitId == 0 ? std::nullopt : std::optional<std::int64_t>(unitId);
}

// --- orders -----------------------------------------------------------------------------------

struct SaleRow
{
    std::int64_t id = 0;
    std::string status;
};

SaleRow saleByNumber(Database &db, const std::string &saleNo)
{
    auto st = db.prepare("SELECT id, status FROM sales WHERE sale_no = ?" + locked(db, "UPDATE"));
    st.with(saleNo);
    if (!st.step())
        throw ApiError(404, "not_found", "no such order");
    return {st.integer(0), st.text(1)};
}

void requireDraft(const SaleRow &sale)
{
    if (sale.status != "draft")
        throw ApiError(409, "not_draft",
                       "the order is " + sale.status + " and can no longer change");
}

/// The lines of an order with what an invoice needs of each, in the order they were added.
std::vector<LineFacts> linesOf(Database &db, std::int64_t saleId)
{
    std::vector<LineFacts> lines;
    auto st = db.prepare("SELECT p.name, p.hsn_code, l.quantity, l.price_paise, l.tax_bp"
                         " FROM sale_lines l JOIN products p ON p.id = l.product_id"
                         " WHERE l.sale_id = ? ORDER BY l.id");
    st.with(saleId);
    while (st.step())
        lines.push_back({st.text(0), st.text(1), st.integer(2), st.integer(3), st.integer(4)});
    return lines;
}

Supply supplyOf(const ShopFacts &shop, const std::string &placeOfSupply)
{
    if (!shop.chargesGst())
        return Supply::Untaxed;
    return placeOfSupply == shop.stateCode ? Supply::IntraState : Supply::InterState;
}

/// The totals are always derived from the stored lines, never carried over from a request, so
/// the figures of an order cannot disagree with its lines. The tax is worked out line by line
/// exactly as the invoice will state it, so the figure a till shows before the bill is the one
/// printed after it.
void recomputeTotals(Database &db, std::int64_t saleId)
{
    std::int64_t discountBp = 0;
    {
        auto st = db.prepare("SELECT discount_bp FROM sales WHERE id = ?");
        st.with(saleId);
        st.step();
        discountBp = st.integer(0);
    }
    const ShopFacts shop = shopFacts(db);
    // Until a bill names a buyer from elsewhere, a sale is made over the counter: in-state.
    const TaxedOrder taxed =
        taxOrder(linesOf(db, saleId), discountBp, supplyOf(shop, shop.stateCode));
    auto update = db.prepare("UPDATE sales SET sub_total_paise = ?, tax_paise = ?,"
                             " discount_paise = ?, total_paise = ?, updated_at = ? WHERE id = ?");
    update.with(taxed.totals.subTotal, taxed.totals.tax(), taxed.totals.discount,
                taxed.totals.total(), utcTimestamp(), saleId);
    update.run();
}

/// The next number of the series, taken in the billing transaction, which holds the counter
/// row until it ends: if the bill fails the number goes back with it, so the series has no
/// gaps, and no other till or server can take the same number meanwhile.
std::int64_t nextInvoiceSerial(Database &db, const std::string &prefix, const std::string &year)
{
    auto st = db.prepare(
        "INSERT INTO invoice_counters (prefix, financial_year, last_serial) VALUES (?, ?, 1)"
        " ON CONFLICT (prefix, financial_year) DO UPDATE"
        " SET last_serial = invoice_counters.last_serial + 1 RETURNING last_serial");
    st.with(prefix, year);
    return *st.firstInteger();
}

struct InvoiceHeader
{
    std::string kind;
    std::string number;
    std::string date;
    std::string saleNo;
    std::string pay;
    std::string placeOfSupply;
    std::string buyerGstin, buyerName, buyerAddress;
};

/// The lines, HSN summary, totals and total in words of a document (invoice or credit note).
void appendFigures(Json &out, const std::vector<LineFacts> &lines, const TaxedOrder &taxed)
{
    struct Group
    {
        std::string hsn;
        std::int64_t rateBp;
        TaxTotals sums;
    };
    std::vector<Group> groups;
    Json items = Json::array();
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineFacts &l = lines[i];
        const TaxedLine &t = taxed.lines[i];
        items.push_back(Json{{"name", l.name},
                             {"hsn", l.hsn},
                             {"qty", l.quantity},
                             {"unit_price", formatMoney(l.unitPrice)},
                             {"amount", formatMoney(t.amount)},
                             {"discount", formatMoney(t.discount)},
                             {"taxable", formatMoney(t.taxable)},
                             {"gst_rate", shortRate(t.rateBp)},
                             {"cgst", formatMoney(t.cgst)},
                             {"sgst", formatMoney(t.sgst)},
                             {"igst", formatMoney(t.igst)}});
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &g) {
            return g.hsn == l.hsn && g.rateBp == t.rateBp;
        });
        if (group == groups.end())
            group = groups.insert(groups.end(), Group{l.hsn, t.rateBp, {}});
        group->sums.taxable += t.taxable;
        group->sums.cgst += t.cgst;
        group->sums.sgst += t.sgst;
        group->sums.igst += t.igst;
    }
    out["lines"] = std::move(items);
    Json summary = Json::array();
    for (const Group &g : groups)
        summary.push_back(Json{{"hsn", g.hsn},
                               {"gst_rate", shortRate(g.rateBp)},
                               {"taxable", formatMoney(g.sums.taxable)},
                               {"cgst", formatMoney(g.sums.cgst)},
                               {"sgst", formatMoney(g.sums.sgst)},
                               {"igst", formatMoney(g.sums.igst)}});
    out["hsn_summary"] = std::move(summary);
    const TaxTotals &sum = taxed.totals;
    out["totals"] =
        Json{{"sub_total", formatMoney(sum.subTotal)}, {"discount", formatMoney(sum.discount)},
             {"taxable", formatMoney(sum.taxable)},    {"cgst", formatMoney(sum.cgst)},
             {"sgst", formatMoney(sum.sgst)},          {"igst", formatMoney(sum.igst)},
             {"total", formatMoney(sum.total())}};
    out["total_in_words"] = amountInWords(sum.total());
}

Json tendersJson(const std::vector<Tender> &tenders)
{
    Json out = Json::array();
    for (const Tender &t : tenders) {
        Json tender{{"type", t.type}, {"amount", formatMoney(t.amount)}};
        if (t.type == "cash") {
            tender["tendered"] = formatMoney(t.tendered);
            tender["change"] = formatMoney(t.tendered - t.amount);
        }
        if (!t.ref.empty())
            tender["ref"] = t.ref;
        out.push_back(std::move(tender));
    }
    return out;
}

Json invoiceJson(const InvoiceHeader &head, const ShopFacts &shop,
                 const std::vector<LineFacts> &lines, const TaxedOrder &taxed,
                 const std::vector<Tender> &tenders)
{
    Json out{{"kind", head.kind},
             {"invoice_no", head.number},
             {"invoice_date", head.date},
             {"sale_no", head.saleNo},
             {"pay", head.pay},
             {"tenders", tendersJson(tenders)},
             {"seller", Json{{"name", shop.name},
                             {"address", shop.address},
                             {"gstin", shop.gstin},
                             {"state_code", shop.stateCode}}}};
    if (head.buyerGstin.empty() && head.buyerName.empty() && head.buyerAddress.empty())
        out["buyer"] = nullptr;
    else
        out["buyer"] = Json{
            {"gstin", head.buyerGstin}, {"name", head.buyerName}, {"address", head.buyerAddress}};
    out["place_of_supply"] = head.placeOfSupply;

    appendFigures(out, lines, taxed);
    return out;
}

Json orderAnswer(Database &db, std::int64_t saleId)
{
    auto st = db.prepare("SELECT s.sale_no, s.status, s.sub_total_paise, s.tax_paise,"
                         " s.discount_bp, s.discount_paise, s.total_paise, s.pay_by,"
                         " c.contact, c.name, i.invoice_no FROM sales s"
                         " JOIN customers c ON c.id = s.customer_id"
                         " LEFT JOIN invoices i ON i.sale_id = s.id WHERE s.id = ?");
    st.with(saleId);
    if (!st.step())
        throw ApiError(404, "not_found", "no such order");
    Json sale{{"sale_no", st.text(0)},
              {"status", st.text(1)},
              {"sub_total", formatMoney(st.integer(2))},
              {"tds_amount", static_cast<double>(st.integer(3)) / 100.0},
              {"discount_percent", formatRate(st.integer(4))},
              {"discount_total", formatMoney(st.integer(5))},
              {"total_amount", static_cast<double>(st.integer(6)) / 100.0}};
    if (!st.isNull(7))
        sale["pay_by"] = st.text(7);
    sale["customer_contact"] = st.text(8);
    sale["customer_name"] = st.text(9);
    if (!st.isNull(10))
        sale["invoice_no"] = st.text(10);

    Json details = Json::array();
    auto lines = db.prepare("SELECT p.config_id, p.name, l.quantity, l.price_paise"
                            " FROM sale_lines l JOIN products p ON p.id = l.product_id"
                            " WHERE l.sale_id = ? ORDER BY l.id");
    lines.with(saleId);
    while (lines.step()) {
        details.push_back(Json{{"service_id", lines.integer(0)},
                               {"service_name", lines.text(1)},
                               {"services_quantity", lines.integer(2)},
                               {"amount", formatMoney(lines.integer(2) * lines.integer(3))},
                               {"price", formatMoney(lines.integer(3))}});
    }
    return Json{{"sale", std::move(sale)}, {"saleDetails", std::move(details)}};
}

void addProductLine(Database &db, std::int64_t saleId, std::int64_t productId)
{
    auto existing =
        db.prepare("SELECT id, quantity FROM sale_lines WHERE sale_id = ? AND product_id = ?");
    existing.with(saleId, productId);
    if (existing.step()) {
        if (existing.integer(1) >= kMaxQuantity)
            throw ApiError(409, "limit", "a line cannot hold more than 9999 items");
        auto up = db.prepare("UPDATE sale_lines SET quantity = quantity + 1 WHERE id = ?");
        up.with(existing.integer(0));
        up.run();
        return;
    }
    auto count = db.prepare("SELECT COUNT(*) FROM sale_lines WHERE sale_id = ?");
    count.with(saleId);
    count.step();
    if (count.integer(0) >= kMaxLinesPerOrder)
        throw ApiError(409, "limit", "an order cannot hold more than 500 lines");
    // The price and GST rate are fixed when the line is made, so later catalogue edits do not
    // change an order already rung up. The IGST rate is the whole GST rate; a product that
    // carries only CGST and SGST has their sum.
    auto insert =
        db.prepare("INSERT INTO sale_lines (sale_id, product_id, quantity, price_paise, tax_bp)"
                   " SELECT ?, id, 1, price_paise,"
                   " CASE WHEN igst_bp > 0 THEN igst_bp ELSE cgst_bp + sgst_bp END"
                   " FROM products WHERE id = ?");
    insert.with(saleId, productId);
    insert.run();
}

} // namespace

std::int64_t nextNumber(Database &db, const char *series)
{
    auto st = db.prepare(
        "UPDATE counters SET last_value = last_value + 1 WHERE name = ? RETURNING last_value");
    st.with(series);
    const auto number = st.firstInteger();
    if (!number)
        throw std::logic_error(std::string("the database has no counter of ") + series);
    return *number;
}

// --- cashiers and sign-in ---------------------------------------------------------------------

bool hasUsers(Database &db)
{
    return countOf(db, "SELECT COUNT(*) FROM users") > 0;
}

std::int64_t createUser(Database &db, const std::string &username, const std::string &contact,
                        const std::string &email, const std::string &password,
                        const std::string &role)
{
    if (!isRole(role))
        throw ApiError(422, "invalid", "the role must be cashier or manager");
    if (const std::string problem = passwordProblem(password); !problem.empty())
        throw ApiError(422, "invalid", problem);
    const std::string hash = hashPassword(password);
    Transaction tx(db);
    auto existing = db.prepare("SELECT 1 FROM users WHERE contact = ?");
    existing.with(contact);
    if (existing.step())
        throw ApiError(409, "duplicate", "a cashier with the contact " + contact + " exists");
    auto st = db.prepare("INSERT INTO users (username, contact, email, password_hash, role)"
                         " VALUES (?, ?, ?, ?, ?) RETURNING id");
    st.with(username, contact, email, hash, role);
    const std::int64_t id = *st.firstInteger();
    tx.commit();
    return id;
}

namespace {

/// Signs every till of the cashier out: their auth keys stop working at once.
void endSessions(Database &db, std::int64_t userId)
{
    auto st = db.prepare("DELETE FROM sessions WHERE user_id = ?");
    st.with(userId);
    st.run();
}

std::int64_t userIdByContact(Database &db, const std::string &contact)
{
    auto st = db.prepare("SELECT id FROM users WHERE contact = ?");
    st.with(contact);
    if (!st.step())
        throw ApiError(404, "not_found", "no cashier has the contact " + contact);
    return st.integer(0);
}

} // namespace

void setPassword(Database &db, const std::string &contact, const std::string &password)
{
    if (const std::string problem = passwordProblem(password); !problem.empty())
        throw ApiError(422, "invalid", problem);
    const std::string hash = hashPassword(password);
    Transaction tx(db);
    const std::int64_t id = userIdByContact(db, contact);
    auto st = db.prepare("UPDATE users SET password_hash = ? WHERE id = ?");
    st.with(hash, id);
    st.run();
    // Whoever knew the old password may hold a key made with it.
    endSessions(db, id);
    tx.commit();
}

void disableUser(Database &db, const std::string &contact)
{
    Transaction tx(db);
    const std::int64_t id = userIdByContact(db, contact);
    auto st = db.prepare("UPDATE users SET disabled = 1 WHERE id = ?");
    st.with(id);
    st.run();
    endSessions(db, id);
    tx.commit();
}

void setRole(Database &db, const std::string &contact, const std::string &role)
{
    if (!isRole(role))
        throw ApiError(422, "invalid", "the role must be cashier or manager");
    Transaction tx(db);
    auto st = db.prepare("UPDATE users SET role = ? WHERE id = ?");
    st.with(role, userIdByContact(db, contact));
    st.run();
    tx.commit();
}

std::vector<Cashier> listUsers(Database &db)
{
    std::vector<Cashier> out;
    auto st = db.prepare("SELECT contact, username, disabled, created_at,"
                         " (SELECT COUNT(*) FROM sessions s WHERE s.user_id = u.id), role"
                         " FROM users u ORDER BY id");
    while (st.step())
        out.push_back(
            {st.text(0), st.text(1), st.integer(2) != 0, st.text(3), st.integer(4), st.text(5)});
    return out;
}

SignIn login(Database &db, const std::string &username, const std::string &password)
{
    User user;
    std::string hash;
    bool disabled = false;
    {
        // Cashiers sign in with their contact number; the user name works as well.
        auto st = db.prepare("SELECT id, username, contact, email, profile_pic, password_hash,"
                             " disabled, role FROM users WHERE contact = ? OR username = ?"
                             " ORDER BY id LIMIT 1");
        st.with(username, username);
        if (!st.step())
            return {401, Json{{"msg", "No cashier is registered with this contact."}}, false,
                    "unknown contact"};
        user = {st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(7)};
        hash = st.text(5);
        disabled = st.integer(6) != 0;
    }
    if (!verifyPassword(hash, password))
        return {401, Json{{"password", "Incorrect password."}}, false, "wrong password"};
    if (disabled)
        return {401, Json{{"msg", "This cashier account is disabled."}}, false, "disabled account"};

    const std::string token = newToken();
    const std::int64_t now = unixSeconds();
    auto st = db.prepare("INSERT INTO sessions (token_digest, user_id, created_at, last_used_at)"
                         " VALUES (?, ?, ?, ?)");
    st.with(tokenDigest(token), user.id, now, now);
    st.run();
    return {200,
            Json{{"auth_key", token},
                 {"userId", user.id},
                 {"contact", user.contact},
                 {"email", user.email},
                 {"username", user.username},
                 {"profilePic", user.profilePic},
                 {"role", user.role}},
            true, "signed in"};
}

std::optional<User> userForToken(Database &db, const std::string &token)
{
    const std::string digest = tokenDigest(token);
    const std::int64_t now = unixSeconds();
    auto st = db.prepare("SELECT u.id, u.username, u.contact, u.email, u.profile_pic,"
                         " s.last_used_at, u.role FROM sessions s JOIN users u ON u.id = s.user_id"
                         " WHERE s.token_digest = ? AND u.disabled = 0");
    st.with(digest);
    if (!st.step())
        return std::nullopt;
    const std::int64_t lastUsed = st.integer(5);
    if (now - lastUsed > kSessionIdleSeconds)
        return std::nullopt;
    User user{st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(6)};
    if (now - lastUsed > kSessionTouchSeconds) {
        auto touch = db.prepare("UPDATE sessions SET last_used_at = ? WHERE token_digest = ?");
        touch.with(now, digest);
        touch.run();
    }
    return user;
}

Approval approve(Database &db, const std::string &contact, const std::string &password,
                 const std::string &action, std::int64_t cashierId, std::int64_t now)
{
    std::int64_t managerId = 0;
    {
        auto st =
            db.prepare("SELECT id, password_hash, disabled, role FROM users WHERE contact = ?");
        st.with(contact);
        if (!st.step())
            return {false, true, {}, "unknown contact"};
        // The hash is checked before anything else is told, so that the answer gives away
        // nothing about an account to someone without its password.
        if (!verifyPassword(st.text(1), password))
            return {false, true, {}, "wrong password"};
        if (st.integer(2) != 0)
            return {false, false, {}, "disabled account"};
        if (st.text(3) != "manager")
            return {false, false, {}, "not a manager"};
        managerId = st.integer(0);
    }
    Transaction tx(db);
    auto old = db.prepare("DELETE FROM approvals WHERE expires_at < ?");
    old.with(now);
    old.run();
    Approval out{true, false, newToken(), "approved"};
    auto st = db.prepare("INSERT INTO approvals (token_digest, action, cashier_id, manager_id,"
                         " expires_at) VALUES (?, ?, ?, ?, ?)");
    st.with(tokenDigest(out.token), action, cashierId, managerId, now + kApprovalSeconds);
    st.run();
    tx.commit();
    return out;
}

bool spendApproval(Database &db, const Actor &actor, const char *action)
{
    if (actor.approvalDigest.empty())
        return false;
    auto st = db.prepare("DELETE FROM approvals WHERE token_digest = ? AND action = ?"
                         " AND cashier_id = ? AND expires_at >= ? RETURNING manager_id");
    st.with(actor.approvalDigest, action, actor.userId, actor.now);
    return st.firstInteger().has_value();
}

// --- catalogue --------------------------------------------------------------------------------

PageResult listCategories(Database &db, std::int64_t page)
{
    PageResult result;
    result.total = countOf(db, "SELECT COUNT(*) FROM categories WHERE deleted = 0");
    auto st = db.prepare(std::string(kCategorySelect) +
                         " WHERE c.deleted = 0 ORDER BY c.id LIMIT ? OFFSET ?");
    st.with(kPageSize, offsetOf(page));
    while (st.step())
        result.items.push_back(categoryFromRow(st));
    return result;
}

Json createCategory(Database &db, const CategoryInput &input)
{
    Transaction tx(db);
    checkCategoryInput(db, input, 0);
    auto st = db.prepare(
        "INSERT INTO categories (name, status, description) VALUES (?, ?, ?) RETURNING id");
    st.with(input.name, input.status, input.description);
    Json answer = categoryById(db, *st.firstInteger());
    tx.commit();
    return answer;
}

Json updateCategory(Database &db, std::int64_t id, const CategoryInput &input)
{
    Transaction tx(db);
    categoryById(db, id);
    checkCategoryInput(db, input, id);
    auto st =
        db.prepare("UPDATE categories SET name = ?, status = ?, description = ? WHERE id = ?");
    st.with(input.name, input.status, input.description, id);
    st.run();
    Json answer = categoryById(db, id);
    tx.commit();
    return answer;
}

void deleteCategory(Database &db, std::int64_t id)
{
    Transaction tx(db);
    // No product can join the category while it goes.
    db.prepare("SELECT id FROM categories WHERE id = ?" + locked(db, "UPDATE")).with(id).run();
    const Json category = categoryById(db, id);
    if (category["countproducts"] != "0")
        throw ApiError(409, "in_use", "the category still holds products");
    // Kept as a tombstone: past sales still point at products that pointed at it.
    auto st = db.prepare("UPDATE categories SET deleted = 1 WHERE id = ?");
    st.with(id);
    st.run();
    tx.commit();
}

PageResult listProducts(Database &db, std::int64_t page)
{
    PageResult result;
    result.total = countOf(db, "SELECT COUNT(*) FROM products WHERE deleted = 0");
    result.items = productsWhere(db, "", " ORDER BY p.id LIMIT ? OFFSET ?",
                                 [&](Statement &st) { st.with(kPageSize, offsetOf(page)); });
    return result;
}

Json createProduct(Database &db, const ProductInput &input)
{
    Transaction tx(db);
    checkProductInput(db, input, 0);
    // Config ids come from their own range and are never reused (deleted products stay as
    // tombstones), so an id that a till still shows can never ring up a different product.
    const std::int64_t configId = nextNumber(db, "product_config");
    auto st =
        db.prepare("INSERT INTO products (config_id, name, description, price_paise, hsn_code, sku,"
                   " category_id, unit_id, barcode, igst_bp, cgst_bp, sgst_bp)"
                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    st.with(configId, input.name, input.description, input.pricePaise, input.hsnCode, input.sku,
            input.categoryId, unitOrNull(input.unitId), input.barcode, input.igst.value_or(0),
            input.cgst.value_or(0), input.sgst.value_or(0));
    Json answer = productById(db, *st.firstInteger());
    tx.commit();
    return answer;
}

Json updateProduct(Database &db, std::int64_t productId, const ProductInput &input)
{
    Transaction tx(db);
    const Json current = productById(db, productId);
    if (input.configId && std::to_string(*input.configId) != current["config_product_id"])
        throw ApiError(422, "invalid", "\"configproductid\" does not belong to this product");
    checkProductInput(db, input, productId);
    auto st = db.prepare(
        "UPDATE products SET name = ?, description = ?, price_paise = ?, hsn_code = ?, sku = ?,"
        " category_id = ?, unit_id = ?, barcode = ?, igst_bp = COALESCE(?, igst_bp),"
        " cgst_bp = COALESCE(?, cgst_bp), sgst_bp = COALESCE(?, sgst_bp) WHERE id = ?");
    st.with(input.name, input.description, input.pricePaise, input.hsnCode, input.sku,
            input.categoryId, unitOrNull(input.unitId), input.barcode, input.igst, input.cgst,
            input.sgst, productId);
    st.run();
    Json answer = productById(db, productId);
    tx.commit();
    return answer;
}

void deleteProduct(Database &db, std::int64_t configId)
{
    Transaction tx(db);
    // Sale lines keep pointing at the row, so it is only marked deleted.
    auto st = db.prepare(
        "UPDATE products SET deleted = 1 WHERE config_id = ? AND deleted = 0 RETURNING id");
    st.with(configId);
    if (!st.firstInteger())
        throw ApiError(404, "not_found", "no such product");
    tx.commit();
}

Json listUnits(Database &db)
{
    Json units = Json::array();
    auto st = db.prepare("SELECT id, short_form, label FROM units ORDER BY id");
    while (st.step())
        units.push_back(
            Json{{"id", st.integer(0)}, {"short_form", st.text(1)}, {"label", st.text(2)}});
    return units;
}

std::int64_t createUnit(Database &db, const std::string &shortForm, const std::string &label)
{
    auto st = db.prepare("INSERT INTO units (short_form, label) VALUES (?, ?) RETURNING id");
    st.with(shortForm, label);
    return *st.firstInteger();
}

Json posCatalogue(Database &db)
{
    Json categories = Json::array();
    auto st = db.prepare(std::string(kCategorySelect) +
                         " WHERE c.deleted = 0 AND c.status = 'Active' ORDER BY c.id");
    while (st.step())
        categories.push_back(categoryFromRow(st));
    Json defaults = productsWhere(db, " AND c.status = 'Active'", " ORDER BY p.id LIMIT ?",
                                  [](Statement &s) { s.with(kPageSize); });
    return Json{{"categories", std::move(categories)}, {"defaultItems", std::move(defaults)}};
}

Json itemsOfCategory(Database &db, std::int64_t categoryId)
{
    categoryById(db, categoryId);
    return Json{{"items", productsWhere(db, " AND p.category_id = ?",
                                        " ORDER BY " + caseless(db, "p.name") + ", p.id",
                                        [&](Statement &st) { st.with(categoryId); })}};
}

Json searchItems(Database &db, const std::string &text)
{
    const std::string order = " ORDER BY " + caseless(db, "p.name") + ", p.id LIMIT 50";
    // SQLite's trigram index finds any part of three characters or more; a shorter text is
    // rare enough to be looked for the slow way. PostgreSQL's trigram index serves LIKE itself.
    if (codePoints(text) < 3 || db.dialect() == Dialect::Postgres) {
        const std::string pattern = "%" + likeEscape(text) + "%";
        const std::string like = likeCaseless(db);
        return Json{
            {"items", productsWhere(db,
                                    " AND (p.name" + like + "?1 ESCAPE '\\' OR p.sku" + like +
                                        "?1 ESCAPE '\\' OR p.barcode = ?2)",
                                    order, [&](Statement &st) { st.with(pattern, text); })}};
    }
    // One quoted phrase: the text is matched as it stands, never read as query syntax.
    std::string phrase = "{name sku} : \"";
    for (char c : text)
        phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
    phrase += '"';
    return Json{{"items",
                 productsWhere(db,
                               " AND p.id IN (SELECT rowid FROM product_search WHERE product_search"
                               " MATCH ?1 UNION SELECT id FROM products WHERE barcode = ?2"
                               " AND deleted = 0 AND barcode <> '')",
                               order, [&](Statement &st) { st.with(phrase, text); })}};
}

// --- orders -----------------------------------------------------------------------------------

Json createOrder(Database &db, const std::string &contact, const std::string &name,
                 std::optional<std::int64_t> userId, const std::string &till)
{
    Transaction tx(db);
    if (!till.empty())
        shiftOfTill(db, till);
    std::int64_t customerId = 0;
    std::string customerName;
    {
        // A name sent replaces the one on file, an empty one keeps it. One statement, so that
        // two tills adding the same new customer at once both get the one row.
        auto st = db.prepare("INSERT INTO customers (contact, name) VALUES (?, ?)"
                             " ON CONFLICT (contact) DO UPDATE SET name = CASE"
                             " WHEN excluded.name = '' THEN customers.name ELSE excluded.name END"
                             " RETURNING id, name");
        st.with(contact, name);
        st.step();
        customerId = st.integer(0);
        customerName = st.text(1);
        st.run();
    }
    char saleNo[32];
    std::snprintf(saleNo, sizeof saleNo, "SO%06lld",
                  static_cast<long long>(nextNumber(db, "sale")));
    auto st = db.prepare("INSERT INTO sales (sale_no, customer_id, status, created_by)"
                         " VALUES (?, ?, 'draft', ?)");
    st.with(saleNo, customerId, userId);
    st.run();
    Json answer{{"saleno", saleNo},
                {"customerContact", contact},
                {"customerName", customerName},
                {"saleStatus", "draft"}};
    tx.commit();
    return answer;
}

Json changeLine(Database &db, const std::string &saleNo, std::int64_t itemId, LineChange change)
{
    Transaction tx(db);
    const SaleRow sale = saleByNumber(db, saleNo);
    requireDraft(sale);
    if (change == LineChange::Add) {
        auto product = db.prepare("SELECT id FROM products WHERE config_id = ? AND deleted = 0");
        product.with(itemId);
        if (!product.step())
            throw ApiError(404, "not_found", "no such item");
        addProductLine(db, sale.id, product.integer(0));
    } else {
        auto line = db.prepare("SELECT l.id, l.quantity FROM sale_lines l"
                               " JOIN products p ON p.id = l.product_id"
                               " WHERE l.sale_id = ? AND p.config_id = ?");
        line.with(sale.id, itemId);
        if (!line.step())
            throw ApiError(404, "not_found", "the order has no line for this item");
        const std::int64_t lineId = line.integer(0);
        if (change == LineChange::Remove || line.integer(1) <= 1) {
            auto del = db.prepare("DELETE FROM sale_lines WHERE id = ?");
            del.with(lineId);
            del.run();
        } else {
            auto up = db.prepare("UPDATE sale_lines SET quantity = quantity - 1 WHERE id = ?");
            up.with(lineId);
            up.run();
        }
    }
    recomputeTotals(db, sale.id);
    Json answer = orderAnswer(db, sale.id);
    tx.commit();
    return answer;
}

Json addLineByBarcode(Database &db, const std::string &saleNo, const std::string &barcode)
{
    Transaction tx(db);
    const SaleRow sale = saleByNumber(db, saleNo);
    requireDraft(sale);
    auto product = db.prepare("SELECT id FROM products WHERE barcode = ? AND deleted = 0");
    product.with(barcode);
    if (barcode.empty() || !product.step())
        throw ApiError(404, "not_found", "no product has this barcode");
    addProductLine(db, sale.id, product.integer(0));
    recomputeTotals(db, sale.id);
    Json answer = orderAnswer(db, sale.id);
    tx.commit();
    return answer;
}

Json generateBill(Database &db, const BillInput &input, const Actor &actor)
{
    if (!(input.discountPercent >= 0 && input.discountPercent <= 100))
        throw ApiError(422, "invalid", "\"discountpercent\" must lie between 0 and 100");
    if (input.tenders.empty()) {
        if (input.pay != "cash" && input.pay != "card" && input.pay != "upi")
            throw ApiError(422, "invalid", "\"pay\" must be cash, card or upi");
    } else {
        const std::string pay = input.tenders.size() == 1 ? input.tenders[0].type : "split";
        if (input.pay != pay)
            throw ApiError(422, "invalid", "\"pay\" must be \"" + pay + "\" for the tenders sent");
        for (const Tender &t : input.tenders) {
            if (t.type == "cash" && t.tendered < t.amount)
                throw ApiError(400, "tendered_short",
                               "the cash handed over (" + formatMoney(t.tendered) +
                                   ") is less than its part of the bill (" + formatMoney(t.amount) +
                                   ")");
        }
    }
    std::string buyerGstin = input.buyerGstin;
    for (char &c : buyerGstin)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!buyerGstin.empty() && !isValidGstin(buyerGstin))
        throw ApiError(400, "invalid_gstin",
                       "\"buyer_gstin\" is not a valid GSTIN: 15 characters (state code, PAN,"
                       " entity code, Z) ending in the right check character");

    Transaction tx(db);
    const SaleRow sale = saleByNumber(db, input.saleNo);
    requireDraft(sale);
    const std::int64_t shift = input.till.empty() ? 0 : shiftOfTill(db, input.till);
    const auto discountBp = static_cast<std::int64_t>(std::llround(input.discountPercent * 100));
    auto set = db.prepare("UPDATE sales SET discount_bp = ? WHERE id = ?");
    set.with(discountBp, sale.id);
    set.run();
    recomputeTotals(db, sale.id);

    std::int64_t subTotal = 0, discount = 0, total = 0;
    {
        auto st = db.prepare(
            "SELECT sub_total_paise, discount_paise, total_paise FROM sales WHERE id = ?");
        st.with(sale.id);
        st.step();
        subTotal = st.integer(0);
        discount = st.integer(1);
        total = st.integer(2);
    }
    const std::vector<LineFacts> lines = linesOf(db, sale.id);
    if (lines.empty())
        throw ApiError(409, "empty", "an order without lines cannot be billed");
    if (input.discountAmount) {
        if (*input.discountAmount > subTotal)
            throw ApiError(422, "invalid",
                           "\"discount_amount\" is more than the subtotal, " +
                               formatMoney(subTotal));
        discount = *input.discountAmount;
        total = subTotal - discount;
    }
    // The figures arrive as JSON numbers, and a till may have worked them out unrounded (the
    // discount of 45.25 at 10 % as 4.525); anything further off than a paisa means it billed a
    // different order than the one stored (a stale screen). What is stored, and answered, is
    // always this server's own rounding: discount = subtotal × rate, half away from zero.
    const auto differs = [](double sent, std::int64_t paise) {
        return !std::isfinite(sent) ||
               std::fabs(sent - static_cast<double>(paise) / 100.0) > 0.0101;
    };
    if (differs(input.subtotal, subTotal) || differs(input.discountTotal, discount) ||
        differs(input.total, total))
        throw ApiError(409, "totals_mismatch",
                       "the bill's figures do not match the stored order (subtotal " +
                           formatMoney(subTotal) + ", discount " + formatMoney(discount) +
                           ", total " + formatMoney(total) + ")");

    const ShopFacts shop = shopFacts(db);
    if (!actor.manager) {
        // A fixed amount is held against the limit as the percent it comes to, unrounded.
        const bool overLimit = input.discountAmount
                                   ? static_cast<__int128>(discount) * 10000 >
                                         static_cast<__int128>(shop.cashierMaxDiscountBp) * subTotal
                                   : discountBp > shop.cashierMaxDiscountBp;
        if (overLimit && !spendApproval(db, actor, "discount"))
            throw ApiError(403, "forbidden",
                           "a discount above " + shortRate(shop.cashierMaxDiscountBp) +
                               " % needs a manager's approval");
    }

    std::vector<Tender> tenders = input.tenders;
    if (tenders.empty()) {
        tenders.push_back({input.pay, total, total, {}});
    } else {
        std::int64_t paid = 0;
        for (const Tender &t : tenders)
            paid += t.amount;
        if (paid != total)
            throw ApiError(400, "tenders_mismatch",
                           "the tenders add up to " + formatMoney(paid) + ", the bill to " +
                               formatMoney(total));
    }

    // The invoice is issued under the shop's facts as they are at this moment; it keeps its own
    // copy of them, so later changes reach only later invoices.
    const CivilDate day = shopZone(shop)->dateAt(actor.now);
    const std::string year = financialYear(day.year, day.month);
    InvoiceHeader head;
    head.number =
        invoiceNumber(shop.invoicePrefix, year, nextInvoiceSerial(db, shop.invoicePrefix, year));
    if (head.number.size() > kMaxInvoiceNumberLength)
        throw ApiError(409, "invoice_numbers_exhausted",
                       "the invoice numbers of this financial year are used up; set a shorter"
                       " invoice prefix with `tillwise-server shop set --invoice-prefix`");
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", day.year, day.month, day.day);
    head.date = date;
    head.saleNo = input.saleNo;
    head.pay = input.pay;
    head.placeOfSupply = buyerGstin.empty() ? shop.stateCode : buyerGstin.substr(0, 2);
    head.kind = shop.chargesGst() ? "tax_invoice" : "bill_of_supply";
    head.buyerGstin = buyerGstin;
    head.buyerName = input.buyerName;
    head.buyerAddress = input.buyerAddress;
    const Supply supply = supplyOf(shop, head.placeOfSupply);
    const TaxedOrder taxed = input.discountAmount ? taxOrderWithDiscount(lines, discount, supply)
                                                  : taxOrder(lines, discountBp, supply);
    if (taxed.totals.subTotal != subTotal || taxed.totals.total() != total)
        throw std::logic_error("the invoice's totals differ from the sale's");

    auto bill = db.prepare("UPDATE sales SET status = 'invoiced', pay_by = ?, tax_paise = ?,"
                           " discount_paise = ?, total_paise = ?, updated_at = ? WHERE id = ?");
    bill.with(input.pay, taxed.totals.tax(), discount, total, utcTimestamp(), sale.id);
    bill.run();
    auto issue = db.prepare("INSERT INTO invoices (sale_id, invoice_no, invoice_date, buyer_gstin,"
                            " buyer_name, buyer_address, document) VALUES (?, ?, ?, ?, ?, ?, ?)");
    issue.with(sale.id, head.number, head.date, head.buyerGstin, head.buyerName, head.buyerAddress,
               invoiceJson(head, shop, lines, taxed, tenders)
                   .dump(-1, ' ', false, Json::error_handler_t::replace));
    issue.run();
    {
        // The figures the day's reports add up, as the invoice states them.
        std::vector<std::int64_t> lineIds;
        auto ids = db.prepare("SELECT id FROM sale_lines WHERE sale_id = ? ORDER BY id");
        ids.with(sale.id);
        while (ids.step())
            lineIds.push_back(ids.integer(0));
        for (size_t i = 0; i < lineIds.size(); ++i) {
            const TaxedLine &t = taxed.lines[i];
            auto st = db.prepare("UPDATE sale_lines SET gst_rate_bp = ?, discount_paise = ?,"
                                 " taxable_paise = ?, cgst_paise = ?, sgst_paise = ?,"
                                 " igst_paise = ? WHERE id = ?");
            st.with(t.rateBp, t.discount, t.taxable, t.cgst, t.sgst, t.igst, lineIds[i]);
            st.run();
        }
        for (size_t i = 0; i < tenders.size(); ++i) {
            auto st = db.prepare("INSERT INTO sale_tenders (sale_id, position, type, amount_paise,"
                                 " tendered_paise) VALUES (?, ?, ?, ?, ?)");
            st.with(sale.id, static_cast<std::int64_t>(i), tenders[i].type, tenders[i].amount,
                    tenders[i].tendered);
            st.run();
        }
        enterDay(db, {"bill", sale.id, std::nullopt, actor.now != 0 ? actor.now : unixSeconds(),
                      actor.userId, shift, total});
    }
    Json answer = orderAnswer(db, sale.id);
    tx.commit();
    return answer;
}

std::string invoiceDocument(Database &db, const std::string &saleNo)
{
    auto st = db.prepare("SELECT s.status, i.document FROM sales s"
                         " LEFT JOIN invoices i ON i.sale_id = s.id WHERE s.sale_no = ?");
    st.with(saleNo);
    if (!st.step())
        throw ApiError(404, "not_found", "no such order");
    if (st.isNull(1)) {
        const std::string status = st.text(0);
        throw ApiError(409, "not_invoiced",
                       status == "invoiced"
                           ? "the order was billed before this server issued invoices"
                           : "the order is " + status + " and has no invoice");
    }
    return st.text(1);
}

Json cancelOrder(Database &db, const std::string &saleNo, const Actor &actor,
                 const std::string &till)
{
    Transaction tx(db);
    const SaleRow sale = saleByNumber(db, saleNo);
    requireDraft(sale);
    // A cancel is never refused for want of a shift: the draft is gone either way.
    const std::optional<std::int64_t> shift = till.empty() ? std::nullopt : openShiftOf(db, till);
    enterDay(db, {"cancel", sale.id, std::nullopt, actor.now != 0 ? actor.now : unixSeconds(),
                  actor.userId, shift.value_or(0), 0});
    auto st = db.prepare("UPDATE sales SET status = 'cancelled', updated_at = ? WHERE id = ?");
    st.with(utcTimestamp(), sale.id);
    st.run();
    Json answer = orderAnswer(db, sale.id);
    tx.commit();
    return answer;
}

namespace {

/// An amount as the stored documents write it ("1234.50"), without parseMoney's bound: a line of
/// 9999 dear items is over it.
std::int64_t documentPaise(const Json &text)
{
    const std::string s = text.get<std::string>();
    const size_t point = s.find('.');
    if (point == std::string::npos || s.size() - point != 3 || point == 0 || point > 15 ||
        s.find_first_not_of("0123456789.") != std::string::npos)
        throw std::logic_error("a stored document holds an amount that is no amount: " + s);
    return std::stoll(s.substr(0, point)) * 100 + std::stoll(s.substr(point + 1));
}

/// a − b, figure by figure.
TaxedLine minus(const TaxedLine &a, const TaxedLine &b)
{
    TaxedLine d = a;
    d.amount -= b.amount;
    d.discount -= b.discount;
    d.taxable -= b.taxable;
    d.cgst -= b.cgst;
    d.sgst -= b.sgst;
    d.igst -= b.igst;
    return d;
}

/// The next credit-note number of the prefix and year, from its own counter row taken in the
/// return's transaction: gapless and never twice, as the invoice serials.
std::int64_t nextCreditNoteSerial(Database &db, const std::string &prefix, const std::string &year)
{
    // A prefix holds no ':', so each prefix and year has a name of its own.
    auto st = db.prepare("INSERT INTO counters (name, last_value) VALUES (?, 1)"
                         " ON CONFLICT (name) DO UPDATE SET last_value = counters.last_value + 1"
                         " RETURNING last_value");
    st.with("credit_note:" + prefix + ":" + year);
    return *st.firstInteger();
}

} // namespace

std::string returnGoods(Database &db, const ReturnInput &input, const Actor &actor)
{
    if (input.refund != "cash" && input.refund != "card" && input.refund != "upi")
        throw ApiError(422, "invalid", "\"refund\" must be cash, card or upi");
    if (input.lines.empty())
        throw ApiError(400, "bad_request", "\"lines\" names nothing to take back");

    Transaction tx(db);
    // The sale's row is held until the end, so two returns of one sale cannot both take back
    // the same units.
    const SaleRow sale = saleByNumber(db, input.saleNo);
    std::string invoiceText;
    {
        auto st = db.prepare("SELECT document FROM invoices WHERE sale_id = ?");
        st.with(sale.id);
        if (st.step())
            invoiceText = st.text(0);
    }
    if (sale.status != "invoiced" || invoiceText.empty())
        throw ApiError(409, "not_invoiced",
                       "only goods of a sale with an invoice can be taken back; the order is " +
                           sale.status);
    if (!actor.manager && !spendApproval(db, actor, "return"))
        throw ApiError(403, "forbidden", "taking goods back needs a manager's approval");
    const std::int64_t shift = input.till.empty() ? 0 : shiftOfTill(db, input.till);

    // The invoice's lines are the sale's lines in the order they were added.
    struct SoldLine
    {
        std::int64_t id, serviceId, quantity, returned;
    };
    std::vector<SoldLine> sold;
    {
        auto st = db.prepare("SELECT l.id, p.config_id, l.quantity,"
                             " (SELECT COALESCE(SUM(c.quantity), 0) FROM credit_note_lines c"
                             " WHERE c.sale_line_id = l.id)"
                             " FROM sale_lines l JOIN products p ON p.id = l.product_id"
                             " WHERE l.sale_id = ? ORDER BY l.id");
        st.with(sale.id);
        while (st.step())
            sold.push_back({st.integer(0), st.integer(1), st.integer(2), st.integer(3)});
    }
    for (const ReturnLine &r : input.lines) {
        if (std::none_of(sold.begin(), sold.end(),
                         [&](const SoldLine &l) { return l.serviceId == r.serviceId; }))
            throw ApiError(400, "unknown_line",
                           "the sale has no line for item " + std::to_string(r.serviceId));
    }
    const Json invoice = Json::parse(invoiceText);
    const Json &invoiceLines = invoice["lines"];
    if (invoiceLines.size() != sold.size())
        throw std::logic_error("an invoice differs from its sale's lines");
    const Supply supply = invoice["kind"] == "bill_of_supply" ? Supply::Untaxed
                          : invoice["place_of_supply"] == invoice["seller"]["state_code"]
                              ? Supply::IntraState
                              : Supply::InterState;

    std::vector<LineFacts> facts;
    std::vector<std::int64_t> lineIds;
    TaxedOrder taxed;
    for (size_t i = 0; i < sold.size(); ++i) {
        const auto wanted =
            std::find_if(input.lines.begin(), input.lines.end(),
                         [&](const ReturnLine &r) { return r.serviceId == sold[i].serviceId; });
        if (wanted == input.lines.end())
            continue;
        const SoldLine &line = sold[i];
        if (wanted->quantity > line.quantity - line.returned)
            throw ApiError(409, "exceeds_sold",
                           "only " + std::to_string(line.quantity - line.returned) + " of " +
                               invoiceLines[i]["name"].get<std::string>() +
                               " are left to take back");
        const Json &l = invoiceLines[i];
        const std::int64_t unitPrice = documentPaise(l["unit_price"]);
        const std::int64_t value = documentPaise(l["amount"]) - documentPaise(l["discount"]);
        const std::int64_t rate = parseRate(l["gst_rate"].get<std::string>()).value_or(0);
        // Figures of everything taken back so far less those before this return: however a line
        // goes back, in one return or several, the credit notes add up to the invoice's line.
        const auto upTo = [&](std::int64_t units) {
            return partOfLine(unitPrice, value, line.quantity, units, rate, supply);
        };
        const TaxedLine t = minus(upTo(line.returned + wanted->quantity), upTo(line.returned));
        facts.push_back({l["name"].get<std::string>(), l["hsn"].get<std::string>(),
                         wanted->quantity, unitPrice, rate});
        lineIds.push_back(line.id);
        taxed.lines.push_back(t);
        taxed.totals.subTotal += t.amount;
        taxed.totals.discount += t.discount;
        taxed.totals.taxable += t.taxable;
        taxed.totals.cgst += t.cgst;
        taxed.totals.sgst += t.sgst;
        taxed.totals.igst += t.igst;
    }

    // Numbered under the shop's prefix and calendar as they are now, like an invoice.
    const ShopFacts shop = shopFacts(db);
    const CivilDate day = shopZone(shop)->dateAt(actor.now);
    const std::string year = financialYear(day.year, day.month);
    const std::string number = creditNoteNumber(shop.invoicePrefix, year,
                                                nextCreditNoteSerial(db, shop.invoicePrefix, year));
    if (number.size() > kMaxInvoiceNumberLength)
        throw ApiError(409, "credit_note_numbers_exhausted",
                       "the credit-note numbers of this financial year are used up; set a shorter"
                       " invoice prefix with `tillwise-server shop set --invoice-prefix`");
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02u-%02u", day.year, day.month, day.day);

    // The seller, buyer and place of supply are the invoice's: the credit note corrects that
    // supply.
    Json doc{{"kind", "credit_note"},
             {"credit_note_no", number},
             {"credit_note_date", date},
             {"original_invoice_no", invoice["invoice_no"]},
             {"original_invoice_date", invoice["invoice_date"]},
             {"sale_no", input.saleNo},
             {"refund", input.refund},
             {"reason", input.reason},
             {"seller", invoice["seller"]},
             {"buyer", invoice["buyer"]},
             {"place_of_supply", invoice["place_of_supply"]}};
    appendFigures(doc, facts, taxed);
    const std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);

    auto note = db.prepare(
        "INSERT INTO credit_notes (sale_id, credit_note_no, credit_note_date, refund, reason,"
        " total_paise, tax_paise, created_by, document) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " RETURNING id");
    note.with(sale.id, number, date, input.refund, input.reason, taxed.totals.total(),
              taxed.totals.tax(), actor.userId, text);
    const std::int64_t noteId = *note.firstInteger();
    for (size_t i = 0; i < lineIds.size(); ++i) {
        const TaxedLine &t = taxed.lines[i];
        auto st = db.prepare("INSERT INTO credit_note_lines (credit_note_id, sale_line_id,"
                             " quantity, amount_paise, discount_paise, taxable_paise, cgst_paise,"
                             " sgst_paise, igst_paise) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        st.with(noteId, lineIds[i], facts[i].quantity, t.amount, t.discount, t.taxable, t.cgst,
                t.sgst, t.igst);
        st.run();
    }
    enterDay(db, {"return", sale.id, noteId, actor.now != 0 ? actor.now : unixSeconds(),
                  actor.userId, shift, taxed.totals.total()});
    tx.commit();
    return text;
}

std::string creditNotesOf(Database &db, const std::string &saleNo)
{
    auto sale = db.prepare("SELECT id FROM sales WHERE sale_no = ?");
    sale.with(saleNo);
    if (!sale.step())
        throw ApiError(404, "not_found", "no such order");
    const std::int64_t saleId = sale.integer(0);
    sale.run();
    // The documents as issued, joined without being parsed again.
    std::string out = "[";
    auto st = db.prepare("SELECT document FROM credit_notes WHERE sale_id = ? ORDER BY id");
    st.with(saleId);
    while (st.step())
        out += (out.size() > 1 ? "," : "") + st.text(0);
    return out + "]";
}

std::string creditNoteDocument(Database &db, const std::string &number)
{
    auto st = db.prepare("SELECT document FROM credit_notes WHERE credit_note_no = ?");
    st.with(number);
    if (!st.step())
        throw ApiError(404, "not_found", "no such credit note");
    return st.text(0);
}

Json customerSuggestions(Database &db, const std::string &text)
{
    const std::string escaped = likeEscape(text);
    const std::string like = likeCaseless(db);
    auto st = db.prepare("SELECT contact, name FROM customers WHERE contact" + like +
                         "?1 ESCAPE '\\' OR name" + like + "?2 ESCAPE '\\' ORDER BY " +
                         bytewise(db, "contact") + " LIMIT 10");
    st.with(escaped + "%", "%" + escaped + "%");
    Json out = Json::array();
    while (st.step()) {
        const std::string contact = st.text(0);
        const std::string name = st.text(1);
        out.push_back(Json{{"contact", contact},
                           {"name", name},
                           {"label", name.empty() ? contact : contact + " - " + name}});
    }
    return out;
}

PageResult listOrders(Database &db, std::int64_t page)
{
    PageResult result;
    result.total = countOf(db, "SELECT COUNT(*) FROM sales");
    auto st = db.prepare("SELECT s.id, s.sale_no, s.status, s.sub_total_paise, s.tax_paise,"
                         " s.discount_bp, s.discount_paise, s.total_paise, s.pay_by, s.created_at,"
                         " c.contact, c.name, i.invoice_no,"
                         " (SELECT COALESCE(SUM(r.quantity), 0) FROM credit_note_lines r"
                         " JOIN sale_lines l ON l.id = r.sale_line_id WHERE l.sale_id = s.id),"
                         " (SELECT COALESCE(SUM(quantity), 0) FROM sale_lines WHERE sale_id = s.id)"
                         " FROM sales s"
                         " JOIN customers c ON c.id = s.customer_id"
                         " LEFT JOIN invoices i ON i.sale_id = s.id"
                         " ORDER BY s.id DESC LIMIT ? OFFSET ?");
    st.with(kPageSize, offsetOf(page));
    while (st.step()) {
        Json order{{"sale_no", st.text(1)},
                   {"status", st.text(2)},
                   {"sub_total", formatMoney(st.integer(3))},
                   {"tds_amount", formatMoney(st.integer(4))},
                   {"discount_percent", formatRate(st.integer(5))},
                   {"discount_total", formatMoney(st.integer(6))},
                   {"total_amount", formatMoney(st.integer(7))}};
        if (!st.isNull(8))
            order["pay_by"] = st.text(8);
        order["created_at"] = st.text(9);
        order["cust"] = Json{{"contact", st.text(10)}, {"name", st.text(11)}};
        if (!st.isNull(12))
            order["invoice_no"] = st.text(12);
        if (const std::int64_t returned = st.integer(13); returned > 0)
            order["returned"] = returned >= st.integer(14) ? "full" : "part";
        Json lines = Json::array();
        auto ls = db.prepare("SELECT p.config_id, l.quantity, l.price_paise, p.name"
                             " FROM sale_lines l JOIN products p ON p.id = l.product_id"
                             " WHERE l.sale_id = ? ORDER BY l.id");
        ls.with(st.integer(0));
        while (ls.step()) {
            lines.push_back(Json{{"service_id", ls.integer(0)},
                                 {"services_quantity", ls.integer(1)},
                                 {"amount", formatMoney(ls.integer(1) * ls.integer(2))},
                                 {"services_price", formatMoney(ls.integer(2))},
                                 {"product", Json{{"name", ls.text(3)}}}});
        }
        order["saleToOrderServices"] = std::move(lines);
        result.items.push_back(std::move(order));
    }
    return result;
}

} // namespace tillwise
