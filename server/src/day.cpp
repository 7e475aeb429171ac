#include "day.h"

#include "clock.h"
#include "invoice.h"
#include "money.h"
#include "shop.h"
#include "timezone.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>

namespace tillwise {

namespace {

constexpr std::int64_t kDay = 24 * 3600;

std::string lockedFor(const Database &db, const char *mode)
{
    return db.dialect() == Dialect::Postgres ? std::string(" FOR ") + mode : std::string();
}

std::optional<std::int64_t> userOrNull(std::int64_t userId)
{
    return userId == 0 ? std::nullopt : std::optional<std::int64_t>(userId);
}

// --- the shop's calendar ----------------------------------------------------------------------

std::int64_t daysOf(const CivilDate &d)
{
    using namespace std::chrono;
    return sys_days{year{d.year} / month{d.month} / day{d.day}}.time_since_epoch().count();
}

std::string dateText(const CivilDate &d)
{
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02u-%02u", d.year, d.month, d.day);
    return out;
}

CivilDate dateOfText(const std::string &text)
{
    CivilDate d;
    if (std::sscanf(text.c_str(), "%d-%u-%u", &d.year, &d.month, &d.day) != 3)
        throw std::logic_error("a stored business date is no date: " + text);
    return d;
}

/// The moment a day of the shop's calendar begins: its local midnight (or the first moment after
/// it, on a day whose midnight a change of clocks skips).
std::int64_t startOfDay(const TimeZone &zone, const CivilDate &d)
{
    const std::int64_t localMidnight = daysOf(d) * kDay;
    std::int64_t t = localMidnight - zone.offsetAt(localMidnight);
    // Once more with the offset in force at the first guess, which settles it on either side of
    // a change of offset.
    t = localMidnight - zone.offsetAt(t);
    return t;
}

/// A moment as the shop's clock shows it, with its offset: "2026-12-18T09:30:00+05:30".
std::string localTime(const TimeZone &zone, std::int64_t utc)
{
    const std::int64_t offset = zone.offsetAt(utc);
    const std::int64_t local = utc + offset;
    const CivilDate d = utcDate(local);
    const std::int64_t secs = ((local % kDay) + kDay) % kDay;
    const std::int64_t off = offset < 0 ? -offset : offset;
    char out[40];
    std::snprintf(out, sizeof out, "%sT%02lld:%02lld:%02lld%c%02lld:%02lld", dateText(d).c_str(),
                  static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                  static_cast<long long>(secs % 60), offset < 0 ? '-' : '+',
                  static_cast<long long>(off / 3600), static_cast<long long>(off / 60 % 60));
    return out;
}

std::shared_ptr<const TimeZone> zoneOf(Database &db)
{
    return shopZone(shopFacts(db));
}

// --- shifts -----------------------------------------------------------------------------------

struct ShiftRow
{
    std::int64_t id = 0;
    std::string till;
    std::int64_t openedBy = 0;
    std::string cashier;
    std::int64_t openedAt = 0;
    std::int64_t floatPaise = 0;
};

std::optional<ShiftRow> openShiftRow(Database &db, const std::string &till, const char *lock)
{
    // The lock is taken on the shift alone: PostgreSQL locks no rows of a joined table it was
    // not asked to.
    auto st = db.prepare("SELECT id, opened_by, opened_at, float_paise FROM shifts"
                         " WHERE till = ? AND closed_at IS NULL" +
                         lockedFor(db, lock));
    st.with(till);
    if (!st.step())
        return std::nullopt;
    ShiftRow row{st.integer(0), till, st.integer(1), {}, st.integer(2), st.integer(3)};
    st.run();
    auto user = db.prepare("SELECT username FROM users WHERE id = ?");
    user.with(row.openedBy);
    if (user.step())
        row.cashier = user.text(0);
    return row;
}

ApiError noOpenShift(const std::string &till)
{
    return ApiError(409, "no_open_shift",
                    "the till " + till + " has no open shift: open one with its float first");
}

/// What went through a shift's drawer and its other tenders.
struct ShiftFigures
{
    std::map<std::string, std::int64_t> sales;   // by tender type
    std::map<std::string, std::int64_t> refunds; // by refund type
    std::int64_t cashIn = 0, cashOut = 0;
    std::int64_t bills = 0, returns = 0;
};

ShiftFigures shiftFigures(Database &db, std::int64_t shiftId)
{
    ShiftFigures f;
    {
        auto st = db.prepare("SELECT t.type, SUM(t.amount_paise) FROM day_entries e"
                             " JOIN sale_tenders t ON t.sale_id = e.sale_id"
                             " WHERE e.shift_id = ? AND e.kind = 'bill' GROUP BY t.type");
        st.with(shiftId);
        while (st.step())
            f.sales[st.text(0)] = st.integer(1);
    }
    {
        auto st = db.prepare("SELECT c.refund, SUM(e.total_paise) FROM day_entries e"
                             " JOIN credit_notes c ON c.id = e.credit_note_id"
                             " WHERE e.shift_id = ? AND e.kind = 'return' GROUP BY c.refund");
        st.with(shiftId);
        while (st.step())
            f.refunds[st.text(0)] = st.integer(1);
    }
    {
        auto st = db.prepare("SELECT kind, SUM(amount_paise) FROM shift_cash WHERE shift_id = ?"
                             " GROUP BY kind");
        st.with(shiftId);
        while (st.step())
            (st.text(0) == "in" ? f.cashIn : f.cashOut) = st.integer(1);
    }
    {
        auto st = db.prepare("SELECT kind, COUNT(*) FROM day_entries WHERE shift_id = ?"
                             " GROUP BY kind");
        st.with(shiftId);
        while (st.step()) {
            if (st.text(0) == "bill")
                f.bills = st.integer(1);
            else if (st.text(0) == "return")
                f.returns = st.integer(1);
        }
    }
    return f;
}

/// The shift report; `closing` adds the close's time and the count.
Json shiftReport(Database &db, const TimeZone &zone, const ShiftRow &shift,
                 const std::optional<std::pair<std::int64_t, const CashCount *>> &closing)
{
    ShiftFigures f = shiftFigures(db, shift.id);
    // Cash tenders are booked at their part of the bill: the change went back over the counter.
    const std::int64_t expected =
        shift.floatPaise + f.sales["cash"] - f.refunds["cash"] + f.cashIn - f.cashOut;
    Json out{{"shift_id", shift.id},
             {"till", shift.till},
             {"cashier", shift.cashier},
             {"opened_at", localTime(zone, shift.openedAt)},
             {"closed_at", closing ? Json(localTime(zone, closing->first)) : Json(nullptr)},
             {"float", formatMoney(shift.floatPaise)},
             {"bills", f.bills},
             {"returns", f.returns},
             {"cash_sales", formatMoney(f.sales["cash"])},
             {"cash_refunds", formatMoney(f.refunds["cash"])},
             {"cash_in", formatMoney(f.cashIn)},
             {"cash_out", formatMoney(f.cashOut)},
             {"expected", formatMoney(expected)}};
    if (closing) {
        out["counted"] = formatMoney(closing->second->totalPaise);
        out["counted_detail"] = closing->second->detail;
        out["over_short"] = formatMoney(closing->second->totalPaise - expected);
    } else {
        out["counted"] = nullptr;
        out["over_short"] = nullptr;
    }
    out["card_sales"] = formatMoney(f.sales["card"]);
    out["card_refunds"] = formatMoney(f.refunds["card"]);
    out["upi_sales"] = formatMoney(f.sales["upi"]);
    out["upi_refunds"] = formatMoney(f.refunds["upi"]);
    return out;
}

void requireOwnerOrManager(const ShiftRow &shift, const Actor &actor, const char *what)
{
    if (!actor.manager && actor.userId != shift.openedBy)
        throw ApiError(403, "forbidden",
                       std::string("only the cashier who opened this shift, or a manager, can ") +
                           what);
}

// --- the business day -------------------------------------------------------------------------

/// The day the open entries belong to: that of the oldest entry not yet closed (today when there
/// is none), but never a day a Z report has closed already: what comes after a Z belongs to the
/// day after it.
CivilDate openBusinessDay(Database &db, const TimeZone &zone, std::int64_t now)
{
    CivilDate day = zone.dateAt(now);
    {
        auto st = db.prepare("SELECT MIN(made_at) FROM day_entries WHERE z_no IS NULL");
        if (st.step() && !st.isNull(0))
            day = zone.dateAt(st.integer(0));
    }
    auto st = db.prepare("SELECT business_date FROM z_reports ORDER BY z_no DESC LIMIT 1");
    if (st.step()) {
        const CivilDate closed = dateOfText(st.text(0));
        if (daysOf(day) <= daysOf(closed))
            day = utcDate((daysOf(closed) + 1) * kDay);
    }
    return day;
}

/// The report of the entries that `zNo` names (nullopt: the open ones).
Json dayReport(Database &db, const TimeZone &zone, std::optional<std::int64_t> zNo,
               const CivilDate &day, std::int64_t now)
{
    // The day's condition is fixed text; only the Z number is a value, bound as ?1.
    const std::string inDay = zNo ? "e.z_no = ?1" : "e.z_no IS NULL";
    const auto query = [&](const std::string &sql) {
        std::string text = sql;
        for (size_t at = text.find("{day}"); at != std::string::npos; at = text.find("{day}"))
            text.replace(at, 5, inDay);
        auto st = db.prepare(text);
        if (zNo)
            st.bind(1, *zNo);
        return st;
    };
    const auto firstText = [&](const std::string &sql) -> Json {
        auto st = query(sql);
        if (!st.step())
            return nullptr;
        Json value = st.text(0);
        st.run();
        return value;
    };

    Json out{{"kind", zNo ? "z" : "x"}};
    if (zNo)
        out["z_no"] = *zNo;
    out["date"] = dateText(day);
    out["issued_at"] = localTime(zone, now);
    const char *invoiceNo = "SELECT i.invoice_no FROM day_entries e JOIN invoices i"
                            " ON i.sale_id = e.sale_id WHERE {day} AND e.kind = 'bill'"
                            " ORDER BY e.id";
    out["first_invoice_no"] = firstText(std::string(invoiceNo) + " LIMIT 1");
    out["last_invoice_no"] = firstText(std::string(invoiceNo) + " DESC LIMIT 1");
    const char *noteNo = "SELECT c.credit_note_no FROM day_entries e JOIN credit_notes c"
                         " ON c.id = e.credit_note_id WHERE {day} AND e.kind = 'return'"
                         " ORDER BY e.id";
    out["first_credit_note_no"] = firstText(std::string(noteNo) + " LIMIT 1");
    out["last_credit_note_no"] = firstText(std::string(noteNo) + " DESC LIMIT 1");

    std::int64_t bills = 0, gross = 0, discounts = 0, returns = 0, returned = 0, cancelled = 0;
    {
        auto st = query("SELECT COUNT(*), COALESCE(SUM(s.sub_total_paise), 0),"
                        " COALESCE(SUM(s.discount_paise), 0) FROM day_entries e"
                        " JOIN sales s ON s.id = e.sale_id WHERE {day} AND e.kind = 'bill'");
        st.step();
        bills = st.integer(0);
        gross = st.integer(1);
        discounts = st.integer(2);
        st.run();
    }
    {
        auto st = query("SELECT e.kind, COUNT(*), COALESCE(SUM(e.total_paise), 0)"
                        " FROM day_entries e WHERE {day} AND e.kind <> 'bill' GROUP BY e.kind");
        while (st.step()) {
            if (st.text(0) == "return") {
                returns = st.integer(1);
                returned = st.integer(2);
            } else {
                cancelled = st.integer(1);
            }
        }
    }
    out["counts"] = Json{{"bills", bills}, {"returns", returns}, {"cancelled", cancelled}};
    out["gross_sales"] = formatMoney(gross);
    out["discounts"] = formatMoney(discounts);
    out["returns"] = formatMoney(returned);
    out["net"] = formatMoney(gross - discounts - returned);

    {
        std::map<std::string, std::int64_t> sales, refunds;
        auto st = query("SELECT t.type, SUM(t.amount_paise) FROM day_entries e"
                        " JOIN sale_tenders t ON t.sale_id = e.sale_id"
                        " WHERE {day} AND e.kind = 'bill' GROUP BY t.type");
        while (st.step())
            sales[st.text(0)] = st.integer(1);
        auto rf = query("SELECT c.refund, SUM(e.total_paise) FROM day_entries e"
                        " JOIN credit_notes c ON c.id = e.credit_note_id"
                        " WHERE {day} AND e.kind = 'return' GROUP BY c.refund");
        while (rf.step())
            refunds[rf.text(0)] = rf.integer(1);
        Json byTender = Json::array();
        for (const char *type : {"cash", "card", "upi"})
            byTender.push_back(Json{{"type", type},
                                    {"sales", formatMoney(sales[type])},
                                    {"refunds", formatMoney(refunds[type])},
                                    {"net", formatMoney(sales[type] - refunds[type])}});
        out["by_tender"] = std::move(byTender);
    }
    {
        // Invoice lines less the credit-note lines that give them back, rate by rate.
        std::map<std::int64_t, std::array<std::int64_t, 4>> rates;
        auto st = query(
            "SELECT l.gst_rate_bp, SUM(l.taxable_paise), SUM(l.cgst_paise), SUM(l.sgst_paise),"
            " SUM(l.igst_paise), 1 FROM day_entries e JOIN sale_lines l ON l.sale_id = e.sale_id"
            " WHERE {day} AND e.kind = 'bill' GROUP BY l.gst_rate_bp"
            " UNION ALL"
            " SELECT l.gst_rate_bp, SUM(c.taxable_paise), SUM(c.cgst_paise), SUM(c.sgst_paise),"
            " SUM(c.igst_paise), -1 FROM day_entries e"
            " JOIN credit_note_lines c ON c.credit_note_id = e.credit_note_id"
            " JOIN sale_lines l ON l.id = c.sale_line_id"
            " WHERE {day} AND e.kind = 'return' GROUP BY l.gst_rate_bp");
        while (st.step()) {
            auto &sums = rates[st.integer(0)];
            for (int i = 0; i < 4; ++i)
                sums[static_cast<size_t>(i)] += st.integer(5) * st.integer(i + 1);
        }
        Json byRate = Json::array();
        for (const auto &[rate, sums] : rates)
            byRate.push_back(Json{{"gst_rate", shortRate(rate)},
                                  {"taxable", formatMoney(sums[0])},
                                  {"cgst", formatMoney(sums[1])},
                                  {"sgst", formatMoney(sums[2])},
                                  {"igst", formatMoney(sums[3])}});
        out["by_gst_rate"] = std::move(byRate);
    }
    {
        struct CashierSums
        {
            std::string name, contact;
            std::int64_t bills = 0, sales = 0, returns = 0, returned = 0;
        };
        std::map<std::int64_t, CashierSums> cashiers;
        auto st = query("SELECT COALESCE(e.user_id, 0), u.username, u.contact, e.kind, COUNT(*),"
                        " SUM(e.total_paise) FROM day_entries e"
                        " LEFT JOIN users u ON u.id = e.user_id"
                        " WHERE {day} AND e.kind <> 'cancel'"
                        " GROUP BY e.user_id, u.username, u.contact, e.kind");
        while (st.step()) {
            CashierSums &c = cashiers[st.integer(0)];
            c.name = st.isNull(1) ? "" : st.text(1);
            c.contact = st.isNull(2) ? "" : st.text(2);
            if (st.text(3) == "bill") {
                c.bills = st.integer(4);
                c.sales = st.integer(5);
            } else {
                c.returns = st.integer(4);
                c.returned = st.integer(5);
            }
        }
        Json byCashier = Json::array();
        for (const auto &[id, c] : cashiers)
            byCashier.push_back(Json{{"cashier", c.name},
                                     {"contact", c.contact},
                                     {"bills", c.bills},
                                     {"sales", formatMoney(c.sales)},
                                     {"returns", c.returns},
                                     {"refunds", formatMoney(c.returned)},
                                     {"net", formatMoney(c.sales - c.returned)}});
        out["by_cashier"] = std::move(byCashier);
    }
    {
        Json open = Json::array();
        auto st = db.prepare("SELECT s.till, u.username, s.opened_at FROM shifts s"
                             " JOIN users u ON u.id = s.opened_by WHERE s.closed_at IS NULL"
                             " ORDER BY s.id");
        while (st.step())
            open.push_back(Json{{"till", st.text(0)},
                                {"cashier", st.text(1)},
                                {"opened_at", localTime(zone, st.integer(2))}});
        out["open_shifts"] = std::move(open);
    }
    return out;
}

std::string documentText(const Json &doc)
{
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

void enterDay(Database &db, const DayEntry &entry)
{
    auto st = db.prepare("INSERT INTO day_entries (kind, sale_id, credit_note_id, made_at,"
                         " user_id, shift_id, total_paise) VALUES (?, ?, ?, ?, ?, ?, ?)");
    st.with(entry.kind, entry.saleId, entry.creditNoteId, entry.at, userOrNull(entry.userId),
            userOrNull(entry.shiftId), entry.totalPaise);
    st.run();
}

std::optional<std::int64_t> openShiftOf(Database &db, const std::string &till)
{
    const auto row = openShiftRow(db, till, "SHARE");
    return row ? std::optional<std::int64_t>(row->id) : std::nullopt;
}

std::int64_t shiftOfTill(Database &db, const std::string &till)
{
    const auto shift = openShiftOf(db, till);
    if (!shift)
        throw noOpenShift(till);
    return *shift;
}

Json openShift(Database &db, const std::string &till, std::int64_t floatPaise, const Actor &actor)
{
    Transaction tx(db);
    if (openShiftRow(db, till, "UPDATE"))
        throw ApiError(409, "shift_open", "the till " + till + " has a shift open already");
    // Two servers opening the same till at once: the unique index on open shifts refuses the
    // second, which answers 409 as well.
    auto st = db.prepare("INSERT INTO shifts (till, opened_by, opened_at, float_paise)"
                         " VALUES (?, ?, ?, ?)");
    st.with(till, actor.userId, actor.now, floatPaise);
    st.run();
    const auto shift = openShiftRow(db, till, "UPDATE");
    Json answer = shiftReport(db, *zoneOf(db), *shift, std::nullopt);
    tx.commit();
    return answer;
}

Json shiftCash(Database &db, const std::string &till, const std::string &kind,
               std::int64_t amountPaise, const std::string &reason, const Actor &actor)
{
    Transaction tx(db);
    const auto shift = openShiftRow(db, till, "UPDATE");
    if (!shift)
        throw noOpenShift(till);
    requireOwnerOrManager(*shift, actor, "put cash in or take it out");
    auto st = db.prepare("INSERT INTO shift_cash (shift_id, kind, amount_paise, reason, user_id,"
                         " made_at) VALUES (?, ?, ?, ?, ?, ?)");
    st.with(shift->id, kind, amountPaise, reason, actor.userId, actor.now);
    st.run();
    Json answer = shiftReport(db, *zoneOf(db), *shift, std::nullopt);
    tx.commit();
    return answer;
}

Json currentShift(Database &db, const std::string &till, std::int64_t now)
{
    (void)now;
    const auto shift = openShiftRow(db, till, "SHARE");
    if (!shift)
        throw ApiError(404, "no_open_shift", "the till " + till + " has no open shift");
    return shiftReport(db, *zoneOf(db), *shift, std::nullopt);
}

std::string closeShift(Database &db, const std::string &till, const CashCount &counted,
                       const Actor &actor)
{
    Transaction tx(db);
    // Held for update: a sale being filed in the shift holds it shared, so the report counts
    // every sale that made it in, and none can come after it.
    const auto shift = openShiftRow(db, till, "UPDATE");
    if (!shift)
        throw noOpenShift(till);
    requireOwnerOrManager(*shift, actor, "close it");
    const std::string report =
        documentText(shiftReport(db, *zoneOf(db), *shift, std::make_pair(actor.now, &counted)));
    auto st = db.prepare("UPDATE shifts SET closed_by = ?, closed_at = ?, counted_paise = ?,"
                         " report = ? WHERE id = ?");
    st.with(actor.userId, actor.now, counted.totalPaise, report, shift->id);
    st.run();
    tx.commit();
    return report;
}

Json xReport(Database &db, std::int64_t now)
{
    const auto zone = zoneOf(db);
    return dayReport(db, *zone, std::nullopt, openBusinessDay(db, *zone, now), now);
}

std::string zReport(Database &db, const Actor &actor)
{
    Transaction tx(db);
    if (!actor.manager && !spendApproval(db, actor, "z_report"))
        throw ApiError(403, "forbidden", "a Z report needs a manager's approval");
    // The counter row is taken first: a second Z waits here for the first to end, then sees
    // the day it closed.
    const std::int64_t zNo = nextNumber(db, "z_report");
    const auto zone = zoneOf(db);
    const CivilDate day = openBusinessDay(db, *zone, actor.now);
    if (daysOf(day) > daysOf(zone->dateAt(actor.now)))
        throw ApiError(409, "day_closed",
                       "today's business day is closed already; what is sold now belongs to " +
                           dateText(day));
    auto close = db.prepare("UPDATE day_entries SET z_no = ? WHERE z_no IS NULL");
    close.with(zNo);
    close.run();
    const std::string report = documentText(dayReport(db, *zone, zNo, day, actor.now));
    auto st = db.prepare("INSERT INTO z_reports (z_no, business_date, issued_at, issued_by,"
                         " document) VALUES (?, ?, ?, ?, ?)");
    st.with(zNo, dateText(day), actor.now, userOrNull(actor.userId), report);
    st.run();
    tx.commit();
    return report;
}

std::string storedZReport(Database &db, std::int64_t zNo)
{
    auto st = db.prepare("SELECT document FROM z_reports WHERE z_no = ?");
    st.with(zNo);
    if (!st.step())
        throw ApiError(404, "not_found", "no Z report has this number");
    return st.text(0);
}

Json summary(Database &db, std::int64_t now)
{
    const auto zone = zoneOf(db);
    const CivilDate today = zone->dateAt(now);
    const std::int64_t dayStart = startOfDay(*zone, today);
    const std::int64_t dayEnd = startOfDay(*zone, utcDate((daysOf(today) + 1) * kDay));
    const CivilDate firstOfMonth{today.year, today.month, 1};
    const CivilDate firstOfNext = today.month == 12 ? CivilDate{today.year + 1, 1, 1}
                                                    : CivilDate{today.year, today.month + 1, 1};
    const std::int64_t monthStart = startOfDay(*zone, firstOfMonth);
    const std::int64_t monthEnd = startOfDay(*zone, firstOfNext);

    // Bills count as orders; returns are taken off the amount of the period they were made in.
    const auto period = [&](std::int64_t from, std::int64_t to) {
        std::int64_t orders = 0, amount = 0;
        auto st = db.prepare("SELECT kind, COUNT(*), SUM(total_paise) FROM day_entries"
                             " WHERE made_at >= ? AND made_at < ? AND kind IN ('bill', 'return')"
                             " GROUP BY kind");
        st.with(from, to);
        while (st.step()) {
            if (st.text(0) == "bill") {
                orders = st.integer(1);
                amount += st.integer(2);
            } else {
                amount -= st.integer(2);
            }
        }
        return std::make_pair(orders, amount);
    };
    const auto [todayOrders, todaySale] = period(dayStart, dayEnd);
    const auto [monthOrders, monthSale] = period(monthStart, monthEnd);

    std::array<std::int64_t, 24> hours{};
    {
        // By quarter hours, which every zone's offset is a multiple of, and those into the
        // shop's hours here.
        auto st = db.prepare(
            "SELECT made_at / 900, SUM(CASE WHEN kind = 'return' THEN -total_paise"
            " ELSE total_paise END) FROM day_entries"
            " WHERE made_at >= ? AND made_at < ? AND kind IN ('bill', 'return')"
            " GROUP BY made_at / 900");
        st.with(dayStart, dayEnd);
        while (st.step()) {
            const std::int64_t t = st.integer(0) * 900;
            const std::int64_t local = t + zone->offsetAt(t);
            hours[static_cast<size_t>(((local % kDay) + kDay) % kDay / 3600)] += st.integer(1);
        }
    }
    Json hourly = Json::array();
    for (std::int64_t h : hours)
        hourly.push_back(formatMoney(h));

    Json top = Json::array();
    {
        // A line's value is what the invoice charged for it (after its share of the discount);
        // lines billed before the figures were kept count at their price.
        auto st = db.prepare(
            "SELECT p.name, SUM(x.qty), SUM(x.amount) FROM ("
            " SELECT l.product_id AS product_id, l.quantity AS qty,"
            " COALESCE(l.taxable_paise + l.cgst_paise + l.sgst_paise + l.igst_paise,"
            " l.quantity * l.price_paise) AS amount"
            " FROM day_entries e JOIN sale_lines l ON l.sale_id = e.sale_id"
            " WHERE e.made_at >= ?1 AND e.made_at < ?2 AND e.kind = 'bill'"
            " UNION ALL"
            " SELECT l.product_id, -c.quantity, c.discount_paise - c.amount_paise"
            " FROM day_entries e JOIN credit_note_lines c ON c.credit_note_id = e.credit_note_id"
            " JOIN sale_lines l ON l.id = c.sale_line_id"
            " WHERE e.made_at >= ?1 AND e.made_at < ?2 AND e.kind = 'return'"
            ") x JOIN products p ON p.id = x.product_id"
            " GROUP BY p.id, p.name HAVING SUM(x.qty) > 0"
            " ORDER BY SUM(x.amount) DESC, p.id LIMIT 5");
        st.with(dayStart, dayEnd);
        while (st.step())
            top.push_back(Json{
                {"name", st.text(0)}, {"qty", st.integer(1)}, {"amount", formatMoney(st.integer(2))}});
    }

    const auto count = [&](const char *sql) {
        auto st = db.prepare(sql);
        st.step();
        return st.integer(0);
    };
    return Json{
        {"date", dateText(today)},
        {"today_orders", todayOrders},
        {"today_sale", formatMoney(todaySale)},
        {"month_orders", monthOrders},
        {"month_sale", formatMoney(monthSale)},
        {"categories",
         count("SELECT COUNT(*) FROM categories WHERE deleted = 0 AND status = 'Active'")},
        {"items", count("SELECT COUNT(*) FROM products WHERE deleted = 0")},
        {"hourly", std::move(hourly)},
        {"top_products", std::move(top)},
    };
}

} // namespace tillwise
