/*
 * Turns the JSON of a day report into a DayReport, or refuses it whole. One JsonReader carries the
 * first failure through DayReport::fromJson while later reads give defaults, so the members are
 * read straight down and finish() decides at the end. Lists of records go through one helper,
 * which hands the elements to a maker with a reader of its own and brings a failure back to the
 * outer reader.
 */
#include "day_report.h"

#include "json_conversions.h"

using namespace Qt::StringLiterals;

namespace {

/// A document number, or empty where the member is null (the day has none).
QString numberOrNone(JsonReader &read, const char *key)
{
    // A missing key is not the same as null: member() fails the reader for it, and the null it
    // then returns gives the empty string here.
    return read.member(key).is_null() ? QString() : read.text(key);
}

template <typename Record>
QList<Record> list(JsonReader &read, const char *key,
                   std::optional<Record> (*make)(const Json &, QString *))
{
    QString why;
    if (!read.ok())
        return {};
    auto records = listFromJson<Record>(read.array(key), &why, make);
    // When the member is no array, array() has already failed the reader and that message stands;
    // `why` is added just for an element that could not be made.
    if (!records && read.ok())
        read.fail(u"\"%1\": "_s.arg(QLatin1StringView(key)) + why);
    return records.value_or(QList<Record>());
}

std::optional<DayReportTender> tenderFromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"tender"_s);
    DayReportTender t{read.text("type"), read.amount("sales"), read.amount("refunds"),
                      read.amount("net")};
    if (!read.finish(error))
        return std::nullopt;
    return t;
}

std::optional<DayReportRate> rateFromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"GST rate"_s);
    DayReportRate r{read.text("gst_rate"), read.amount("taxable"), read.amount("cgst"),
                    read.amount("sgst"), read.amount("igst")};
    if (!read.finish(error))
        return std::nullopt;
    return r;
}

std::optional<DayReportCashier> cashierFromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"cashier"_s);
    DayReportCashier c;
    c.cashier = read.text("cashier");
    c.contact = read.text("contact");
    c.bills = read.count("bills");
    c.sales = read.amount("sales");
    c.returns = read.count("returns");
    c.refunds = read.amount("refunds");
    c.net = read.amount("net");
    if (!read.finish(error))
        return std::nullopt;
    return c;
}

std::optional<DayReportShift> shiftFromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"open shift"_s);
    DayReportShift s{read.text("till"), read.text("cashier"), read.text("opened_at")};
    if (!read.finish(error))
        return std::nullopt;
    return s;
}

} // namespace

std::optional<DayReport> DayReport::fromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"day report"_s);
    DayReport report;
    const QString kind = read.text("kind");
    if (kind == u"z") {
        report.kind = Kind::Z;
        const Json &number = read.member("z_no");
        // The type is tested before get(), and 3.0 is refused because it is not an integer. An
        // unsigned value too big for qint64 turns negative in get(), so the test that refuses 0
        // refuses it too.
        if (read.ok() && (!number.is_number_integer() || number.get<qint64>() < 1))
            read.fail(u"a Z report's \"z_no\" must be a number from 1"_s);
        else if (read.ok())
            report.zNo = number.get<qint64>();
    } else if (kind != u"x" && read.ok()) {
        read.fail(u"\"kind\" must be \"x\" or \"z\""_s);
    }
    report.date = read.text("date");
    report.issuedAt = read.text("issued_at");
    report.firstInvoiceNo = numberOrNone(read, "first_invoice_no");
    report.lastInvoiceNo = numberOrNone(read, "last_invoice_no");
    report.firstCreditNoteNo = numberOrNone(read, "first_credit_note_no");
    report.lastCreditNoteNo = numberOrNone(read, "last_credit_note_no");
    // If "counts" is missing, object() fails `read` and gives a null value, so this reader starts
    // out failed and its counts stay 0.
    JsonReader counts(read.object("counts"), u"\"counts\""_s);
    report.bills = counts.count("bills");
    report.returnCount = counts.count("returns");
    report.cancelled = counts.count("cancelled");
    if (read.ok())
        read.adopt(counts);
    report.grossSales = read.amount("gross_sales");
    report.discounts = read.amount("discounts");
    report.returns = read.amount("returns");
    report.net = read.amount("net");
    // Gross sales of 1000.00 less 50.00 discounts and 100.00 returns must give 850.00, to the
    // paisa. A failed reader is skipped, since its unread amounts are zero.
    if (read.ok() && report.net != report.grossSales - report.discounts - report.returns)
        read.fail(u"the net is not the gross sales less discounts and returns"_s);
    report.byTender = list<DayReportTender>(read, "by_tender", &tenderFromJson);
    report.byGstRate = list<DayReportRate>(read, "by_gst_rate", &rateFromJson);
    report.byCashier = list<DayReportCashier>(read, "by_cashier", &cashierFromJson);
    report.openShifts = list<DayReportShift>(read, "open_shifts", &shiftFromJson);
    if (!read.finish(error))
        return std::nullopt;
    return report;
}
