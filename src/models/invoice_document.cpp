/*
 * Builds an InvoiceDocument from JSON and refuses one whose members are malformed or whose sums
 * disagree. InvoiceDocument::fromJson reads the members through one JsonReader; parties, lines,
 * HSN rows, tenders and totals have readers of their own, whose failures come back to it. The sums
 * are compared last, once the whole document has been read, because a failed read leaves zeros
 * that would give a misleading message. The first failure is the one reported.
 */
#include "invoice_document.h"

#include "json_conversions.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

/// Amounts on an invoice are below 10^13 rupees (thirteen digits before the point).
constexpr qint64 amountLimitPaise = 1'000'000'000'000'000;

/// A rate in percent: "18", "2.5", "0.25", at most 100.
QString rate(JsonReader &read, const char *key)
{
    static const QRegularExpression decimal(u"^[0-9]{1,3}(\\.[0-9]{1,2})?$"_s);
    const QString text = read.text(key);
    if (read.ok() && (!decimal.match(text).hasMatch() || text.toDouble() > 100))
        read.fail(u"\"%1\" must be a rate in percent, not \"%2\""_s.arg(QLatin1StringView(key),
                                                                        text.left(40)));
    return text;
}

/// Two digits, or empty where the document allows it.
QString stateCode(JsonReader &read, const char *key, bool mayBeEmpty)
{
    static const QRegularExpression twoDigits(u"^[0-9]{2}$"_s);
    const QString text = read.text(key);
    // Even where empty is allowed the key must be there, as text() fails for an absent or null
    // member.
    if (read.ok() && !(mayBeEmpty && text.isEmpty()) && !twoDigits.match(text).hasMatch())
        read.fail(u"\"%1\" must be a two-digit state code"_s.arg(QLatin1StringView(key)));
    return text;
}

// Reads one party through a reader of its own, so that a failure names the party's key. A buyer's
// state code is not read and stays empty.
InvoiceParty party(JsonReader &read, const char *key, bool seller)
{
    JsonReader part(read.object(key), u"\"%1\""_s.arg(QLatin1StringView(key)));
    InvoiceParty out;
    out.name = part.text("name");
    out.address = part.text("address");
    out.gstin = part.text("gstin");
    if (seller)
        out.stateCode = stateCode(part, "state_code", true);
    read.adopt(part);
    return out;
}

std::optional<InvoiceLine> lineFromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"invoice line"_s);
    InvoiceLine line;
    line.name = read.text("name");
    line.hsn = read.text("hsn");
    line.quantity = read.integer("qty");
    line.unitPrice = read.amount("unit_price");
    line.amount = read.amount("amount");
    line.discount = read.amount("discount");
    line.taxable = read.amount("taxable");
    line.gstRate = rate(read, "gst_rate");
    line.cgst = read.amount("cgst");
    line.sgst = read.amount("sgst");
    line.igst = read.amount("igst");
    // integer() lets zero and negative numbers through, so the lower bound is set here; count()
    // would still accept 0.
    if (read.ok() && line.quantity < 1)
        read.fail(u"\"qty\" must be at least 1"_s);
    if (!read.finish(error))
        return std::nullopt;
    return line;
}

std::optional<InvoiceHsnRow> hsnRowFromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"HSN summary row"_s);
    InvoiceHsnRow row;
    row.hsn = read.text("hsn");
    row.gstRate = rate(read, "gst_rate");
    row.taxable = read.amount("taxable");
    row.cgst = read.amount("cgst");
    row.sgst = read.amount("sgst");
    row.igst = read.amount("igst");
    if (!read.finish(error))
        return std::nullopt;
    return row;
}

std::optional<InvoiceTender> tenderFromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"tender"_s);
    InvoiceTender tender;
    tender.type = read.text("type");
    const bool cash = tender.type == u"cash";
    if (read.ok() && !cash && tender.type != u"card" && tender.type != u"upi")
        read.fail(u"a tender's \"type\" must be cash, card or upi"_s);
    tender.amount = read.amount("amount");
    // A failed amount() returns zero, so ok() is asked first to tell a bad amount from a real
    // 0.00.
    if (read.ok() && (tender.amount.isNegative() || tender.amount.isZero()))
        read.fail(u"a tender's \"amount\" must be more than zero"_s);
    if (read.ok() && cash) {
        tender.tendered = read.amount("tendered");
        tender.change = read.amount("change");
        // For a part of 450.00 paid with 500.00 the change must be 50.00; exact cash needs a
        // change of 0.00. Both optionals were set just above, so they can be dereferenced.
        if (read.ok() && (*tender.tendered < tender.amount ||
                          *tender.change != *tender.tendered - tender.amount))
            read.fail(u"a cash tender's change must be what was handed over beyond its part"_s);
    } else if (read.ok() && json.is_object() &&
               (json.contains("tendered") || json.contains("change"))) {
        // The mere presence of either key is refused on a card or UPI tender, even when its value
        // is null.
        read.fail(u"only a cash tender has \"tendered\" and \"change\""_s);
    }
    tender.ref = read.text("ref", QString());
    if (!read.finish(error))
        return std::nullopt;
    return tender;
}

/// The sums the document states about itself: the lines add up to the totals, the HSN rows to
/// the same taxes, and the total is both the price less the discount and the value plus its tax.
QString sumsProblem(const InvoiceDocument &doc)
{
    // Every amount read is below 10^13 rupees; a running sum kept below that too cannot overflow,
    // however many lines there are, so it can never wrap round to agree with the totals.
    auto add = [](Money &sum, Money amount) {
        // The limit is 10^13 rupees in paise, 10^15. A sum below it plus one amount below it stays
        // under 2 x 10^15, far inside a qint64, so the addition is done before the check. The
        // caller must stop at the first false.
        sum += amount;
        return qAbs(sum.paise()) < amountLimitPaise;
    };
    // InvoiceTotals serves as the accumulator here; its `total` is not summed, since a line states
    // no total of its own.
    InvoiceTotals lines;
    for (const InvoiceLine &l : doc.lines) {
        if (!(add(lines.subTotal, l.amount) && add(lines.discount, l.discount) &&
              add(lines.taxable, l.taxable) && add(lines.cgst, l.cgst) && add(lines.sgst, l.sgst) &&
              add(lines.igst, l.igst)))
            return u"the lines add up to more than any amount"_s;
    }
    InvoiceTotals hsn;
    for (const InvoiceHsnRow &r : doc.hsnSummary) {
        if (!(add(hsn.taxable, r.taxable) && add(hsn.cgst, r.cgst) && add(hsn.sgst, r.sgst) &&
              add(hsn.igst, r.igst)))
            return u"the HSN summary adds up to more than any amount"_s;
    }
    const InvoiceTotals &t = doc.totals;
    if (lines.subTotal != t.subTotal || lines.discount != t.discount ||
        lines.taxable != t.taxable || lines.cgst != t.cgst || lines.sgst != t.sgst ||
        lines.igst != t.igst)
        return u"the lines do not add up to the totals"_s;
    // The rows carry no price or discount, so just the taxable value and the taxes are compared.
    // An empty summary passes only if all four of these totals are zero.
    if (hsn.taxable != t.taxable || hsn.cgst != t.cgst || hsn.sgst != t.sgst || hsn.igst != t.igst)
        return u"the HSN summary does not add up to the totals"_s;
    // Prices include the tax: a subtotal of 1280.00 less 100.00 gives 1180.00, and so must a
    // taxable 1000.00 with 90.00 CGST, 90.00 SGST and no IGST. There is no rounding tolerance; one
    // paisa off is refused.
    if (t.total != t.subTotal - t.discount || t.total != t.taxable + t.cgst + t.sgst + t.igst)
        return u"the total is not the sum of its parts"_s;
    // No tenders means that the document did not state them, as fromJson refuses a list that is
    // present but empty.
    if (!doc.tenders.isEmpty()) {
        Money paid;
        for (const InvoiceTender &tender : doc.tenders) {
            if (!add(paid, tender.amount))
                return u"the tenders add up to more than any amount"_s;
        }
        if (paid != t.total)
            return u"the tenders do not add up to the total"_s;
    }
    return {};
}

} // namespace

std::optional<InvoiceDocument> InvoiceDocument::fromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"invoice"_s);
    InvoiceDocument doc;
    const QString kind = read.text("kind");
    if (kind == u"tax_invoice")
        doc.kind = Kind::TaxInvoice;
    else if (kind == u"bill_of_supply")
        doc.kind = Kind::BillOfSupply;
    else if (read.ok())
        read.fail(u"\"kind\" must be \"tax_invoice\" or \"bill_of_supply\""_s);
    doc.invoiceNo = read.text("invoice_no");
    if (read.ok() && doc.invoiceNo.trimmed().isEmpty())
        read.fail(u"\"invoice_no\" is empty"_s);
    const QString date = read.text("invoice_date");
    doc.invoiceDate = QDate::fromString(date, Qt::ISODate);
    // The ISO parser can accept text that goes on after the date, such as a time, so the length is
    // checked as well.
    if (read.ok() && (date.size() != 10 || !doc.invoiceDate.isValid()))
        read.fail(u"\"invoice_date\" must be a date written YYYY-MM-DD"_s);
    doc.saleNo = read.text("sale_no");
    doc.pay = read.text("pay");
    // Only a back end that takes tenders writes them; null or absent says nothing.
    if (read.ok() && json.is_object() && json.contains("tenders") && !json["tenders"].is_null()) {
        QString why;
        const Json &tenders = read.array("tenders");
        if (read.ok()) {
            if (auto list = listFromJson<InvoiceTender>(tenders, &why, &tenderFromJson))
                doc.tenders = *std::move(list);
            else
                read.fail(u"\"tenders\": "_s + why);
        }
        // An empty list would look the same as a document that says nothing of its tenders, so it
        // is refused.
        if (read.ok() && doc.tenders.isEmpty())
            read.fail(u"\"tenders\" is empty"_s);
    }
    doc.seller = party(read, "seller", true);
    // The key "buyer" must be present: null means a sale without a named buyer, while a missing
    // key fails in member().
    if (read.ok() && !read.member("buyer").is_null())
        doc.buyer = party(read, "buyer", false);
    doc.placeOfSupply = stateCode(read, "place_of_supply", true);

    QString why;
    if (read.ok()) {
        // array() fails the reader itself when the member is no array; the branch below adds `why`
        // only when an element was at fault. `why` can serve both lists, because the second is
        // read only if the first succeeded.
        if (auto lines = listFromJson<InvoiceLine>(read.array("lines"), &why, &lineFromJson))
            doc.lines = *std::move(lines);
        else if (read.ok())
            read.fail(u"\"lines\": "_s + why);
    }
    if (read.ok() && doc.lines.isEmpty())
        read.fail(u"an invoice has at least one line"_s);
    if (read.ok()) {
        if (auto rows =
                listFromJson<InvoiceHsnRow>(read.array("hsn_summary"), &why, &hsnRowFromJson))
            doc.hsnSummary = *std::move(rows);
        else if (read.ok())
            read.fail(u"\"hsn_summary\": "_s + why);
    }

    JsonReader totals(read.object("totals"), u"\"totals\""_s);
    doc.totals.subTotal = totals.amount("sub_total");
    doc.totals.discount = totals.amount("discount");
    doc.totals.taxable = totals.amount("taxable");
    doc.totals.cgst = totals.amount("cgst");
    doc.totals.sgst = totals.amount("sgst");
    doc.totals.igst = totals.amount("igst");
    doc.totals.total = totals.amount("total");
    // If "totals" was missing, `read` already says so, and the nested reader's own complaint about
    // the null value is dropped.
    if (read.ok())
        read.adopt(totals);
    doc.totalInWords = read.text("total_in_words");
    if (read.ok() && doc.totalInWords.trimmed().isEmpty())
        read.fail(u"\"total_in_words\" is empty"_s);
    if (read.ok()) {
        if (const QString problem = sumsProblem(doc); !problem.isEmpty())
            read.fail(problem);
    }
    if (!read.finish(error))
        return std::nullopt;
    return doc;
}

bool InvoiceDocument::interState() const
{
    // An unknown state on either side counts as the same state. Seller "27" and supply "29" give
    // true; "27" and an empty supply give false.
    return !placeOfSupply.isEmpty() && !seller.stateCode.isEmpty() &&
           placeOfSupply != seller.stateCode;
}
