/*
 * Lays out an invoice as receipt lines for a given width, from a narrow roll to a full sheet.
 * forInvoice() makes a Layout, whose make() runs the section methods one after another; they all
 * append to the same m_receipt, so the order of calls is the order on paper. Tables come from
 * table(), which gives nothing when they do not fit, and the caller then writes label and value
 * pairs instead. Which taxes show is settled once, in taxesOf(), and the line table, the HSN
 * summary and the totals all follow it.
 */
#include "invoice_receipt.h"

#include "models/invoice_document.h"
#include "utils/gstin.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct Column
{
    QString header;
    // Figures line up at the right by default; text columns pass false.
    bool right = true;
};

/// Rows laid out as a table one space between columns, header first. Column `fill` takes the
/// room the others leave (its texts wrap in it when they are longer), so the table spans the
/// width; nothing when that room is below `fillMin` or the fixed columns alone are too wide.
std::optional<QStringList> table(const QList<Column> &columns, const QList<QStringList> &rows,
                                 int width, int fill, int fillMin)
{
    // Each column starts at its header's width and grows to its longest cell. row.value(c) gives
    // an empty string for a missing cell, so a short row does no harm here.
    QList<qsizetype> widths;
    for (const Column &column : columns)
        widths.append(column.header.size());
    for (const QStringList &row : rows) {
        for (qsizetype c = 0; c < columns.size(); ++c)
            widths[c] = qMax(widths[c], row.value(c).size());
    }
    // Starts with the single spaces between columns, then adds the fixed widths. With three
    // columns, fixed widths of 9 and 6 and a width of 48, the others take 2 + 9 + 6 = 17 and the
    // fill column gets 31.
    qsizetype others = columns.size() - 1;
    for (qsizetype c = 0; c < columns.size(); ++c)
        others += c == fill ? 0 : widths[c];
    const qsizetype room = width - others;
    // The fill column's header is not wrapped, so the room must hold it even when `fillMin` is
    // smaller. A negative room, from fixed columns wider than the paper, fails here too.
    if (room < qMax<qsizetype>(fillMin, columns[fill].header.size()))
        return std::nullopt;
    // Replaces the width measured from the texts, which may be larger or smaller than the room.
    widths[fill] = room;

    auto line = [&](const QStringList &cells) {
        QString out;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (c > 0)
                out += u' ';
            // Justifying only pads and does not cut, so a cell longer than its column would push
            // the rest of the line to the right. The widths measured above and the wrapping of the
            // fill column keep the columns aligned.
            const QString cell = cells.value(c);
            out +=
                columns[c].right ? cell.rightJustified(widths[c]) : cell.leftJustified(widths[c]);
        }
        // Trailing spaces say nothing on paper.
        while (out.endsWith(u' '))
            out.chop(1);
        return out;
    };
    QStringList header;
    for (const Column &column : columns)
        header.append(column.header);
    QStringList out{line(header)};
    for (const QStringList &row : rows) {
        const QStringList pieces = Receipt::wrap(row.value(fill), int(room));
        for (qsizetype p = 0; p < pieces.size(); ++p) {
            // The first piece shares its line with the row's figures; later pieces get blank
            // cells, so no figure is printed twice.
            QStringList cells = p == 0 ? row : QStringList(QList<QString>(row.size()));
            // Written by index, so each row must have a cell at `fill`.
            cells[fill] = pieces[p];
            out.append(line(cells));
        }
    }
    return out;
}

void addTable(Receipt &receipt, const QStringList &lines)
{
    // The header is the first line, so `lines` must not be empty; a result of table() has at least
    // that one.
    receipt.addLine(lines.first(), ReceiptLine::Bold);
    for (qsizetype i = 1; i < lines.size(); ++i)
        receipt.addLine(lines[i]);
}

QString percent(const QString &rate)
{
    return rate + u'%';
}

/// Which taxes the invoice shows: CGST and SGST within the state, IGST across a border, none on
/// a bill of supply; a tax the document charges is shown whatever the states say.
struct Taxes
{
    bool local = false;
    bool igst = false;
};

Taxes taxesOf(const InvoiceDocument &doc)
{
    if (doc.kind == InvoiceDocument::Kind::BillOfSupply)
        return {};
    const InvoiceTotals &t = doc.totals;
    // Both can be true at once: an interstate invoice that still carries a CGST amount shows CGST
    // and SGST beside IGST, so no charged tax is missing from the paper.
    return {!doc.interState() || !t.cgst.isZero() || !t.sgst.isZero(),
            doc.interState() || !t.igst.isZero()};
}

// Serves for one receipt: make() appends to m_receipt, so a second call would add all sections
// again.
class Layout
{
public:
    Layout(const InvoiceDocument &doc, const ReceiptFacts &facts, int columns, bool rupeeSign)
        : m_doc(doc), m_facts(facts), m_taxes(taxesOf(doc)), m_receipt(columns, rupeeSign)
    {}

    Receipt make()
    {
        seller();
        m_receipt.addRule();
        heading();
        // Draws its own rule first, and only when there is a buyer, so a sale without one does not
        // get two rules in a row.
        buyer();
        m_receipt.addRule();
        lines();
        m_receipt.addRule();
        // Ends with a rule of its own, which is why none follows here.
        hsnSummary();
        totals();
        m_receipt.addRule();
        if (!m_facts.footer.trimmed().isEmpty())
            m_receipt.addText(m_facts.footer, ReceiptLine::Center);
        return m_receipt;
    }

private:
    enum class Side
    {
        Left,
        Right
    };

    bool taxed() const { return m_doc.kind == InvoiceDocument::Kind::TaxInvoice; }
    QString money(Money value) const { return m_receipt.money(value); }

    /// A label and its value. On a sheet they keep a roll's width, at the left (the invoice's
    /// facts) or at the right (the totals), so the eye need not cross the page between them.
    void pair(const QString &label, const QString &value, int roles = ReceiptLine::Plain,
              Side side = Side::Left)
    {
        constexpr int block = Receipt::columns80mm;
        const QString left = label.simplified();
        const QString right = value.simplified();
        // A roll, or a pair too long for the block with one space between, is left to addPair() at
        // the full width.
        if (m_receipt.columns() <= block || left.size() + 1 + right.size() > block)
            return m_receipt.addPair(label, value, roles);
        // Pads the middle so that the line fills the block exactly: in a block of 48, a label of 7
        // and a value of 10 get 31 spaces between them.
        QString line = left + QString(block - left.size() - right.size(), u' ') + right;
        // Shifts the block to the right edge: 90 columns less a block of 48 puts 42 spaces in
        // front.
        if (side == Side::Right)
            line.prepend(QString(m_receipt.columns() - block, u' '));
        m_receipt.addLine(line, roles);
    }

    void seller()
    {
        const int center = ReceiptLine::Center;
        const InvoiceParty &s = m_doc.seller;
        // Name and address fall back to the shop's own separately, so an invoice that lacks just
        // one of them keeps the other.
        const QString name = s.name.trimmed().isEmpty() ? m_facts.shopName : s.name;
        const QString address = s.address.trimmed().isEmpty() ? m_facts.shopAddress : s.address;
        if (!name.trimmed().isEmpty())
            m_receipt.addText(name, center | ReceiptLine::Bold | ReceiptLine::Large);
        if (!address.trimmed().isEmpty())
            m_receipt.addText(address, center);
        if (!m_facts.shopPhone.trimmed().isEmpty())
            m_receipt.addText(u"Phone: "_s + m_facts.shopPhone, center);
        if (!s.gstin.isEmpty())
            m_receipt.addText(u"GSTIN: "_s + s.gstin, center);
    }

    void heading()
    {
        const int title = ReceiptLine::Center | ReceiptLine::Bold;
        m_receipt.addText(taxed() ? u"TAX INVOICE"_s : u"BILL OF SUPPLY"_s, title);
        // A copy is marked here and also gets its printing time below, since the invoice date
        // alone does not tell when it was printed.
        if (m_facts.copy)
            m_receipt.addText(u"DUPLICATE"_s, title);
        pair(u"Invoice No"_s, m_doc.invoiceNo, ReceiptLine::Bold);
        pair(u"Date"_s, m_doc.invoiceDate.toString(u"dd/MM/yyyy"_s));
        pair(u"Sale"_s, m_doc.saleNo);
        if (!m_doc.placeOfSupply.isEmpty()) {
            const QString state = Gstin::stateName(m_doc.placeOfSupply);
            // A code without a known state name is printed alone rather than left out.
            pair(u"Place of supply"_s,
                 state.isEmpty() ? m_doc.placeOfSupply : m_doc.placeOfSupply + u' ' + state);
        }
        if (!m_facts.cashierContact.isEmpty())
            pair(u"Cashier"_s, m_facts.cashierContact);
        if (m_facts.copy)
            pair(u"Printed"_s, m_facts.printedAt.toString(u"dd/MM/yyyy hh:mm"_s));
    }

    void buyer()
    {
        if (!m_doc.buyer)
            return;
        const InvoiceParty &b = *m_doc.buyer;
        m_receipt.addRule();
        m_receipt.addText(u"Bill to"_s, ReceiptLine::Bold);
        if (!b.name.trimmed().isEmpty())
            m_receipt.addText(b.name);
        if (!b.address.trimmed().isEmpty())
            m_receipt.addText(b.address);
        if (!b.gstin.isEmpty())
            m_receipt.addText(u"GSTIN: "_s + b.gstin);
    }

    void lines()
    {
        // linesTable() adds nothing to the receipt unless the whole table fits, so falling through
        // to the blocks below prints each line once.
        if (m_receipt.columns() > Receipt::columns80mm && linesTable())
            return;
        for (const InvoiceLine &line : m_doc.lines) {
            m_receipt.addText(line.name, ReceiptLine::Bold);
            m_receipt.addPair(u"  HSN "_s + (line.hsn.isEmpty() ? u"-"_s : line.hsn),
                              taxed() ? u"GST "_s + percent(line.gstRate) : QString());
            m_receipt.addPair(u"  %1 x %2"_s.arg(line.quantity).arg(money(line.unitPrice)),
                              money(line.amount));
            // A zero discount gets no line here, whereas the table has a cell for it in each row.
            if (!line.discount.isZero())
                m_receipt.addPair(u"  Discount"_s, u"-"_s + money(line.discount));
        }
    }

    /// The lines as one table, every figure in a column of its own; false when it does not fit.
    bool linesTable()
    {
        QList<Column> columns{{u"Item"_s, false},
                              {u"HSN"_s, false},
                              {u"Qty"_s},
                              {u"Rate"_s},
                              {u"Amount"_s},
                              {u"Disc."_s},
                              {taxed() ? u"Taxable"_s : u"Value"_s}};
        // The optional columns are added under the same conditions, and in the same order, as the
        // cells of each row below; a change to one side alone would put figures under the wrong
        // heading.
        if (taxed())
            columns.append(Column{u"GST%"_s});
        if (m_taxes.local)
            columns << Column{u"CGST"_s} << Column{u"SGST"_s};
        if (m_taxes.igst)
            columns.append(Column{u"IGST"_s});
        QList<QStringList> rows;
        for (const InvoiceLine &l : m_doc.lines) {
            QStringList row{l.name,
                            l.hsn,
                            QString::number(l.quantity),
                            l.unitPrice.toString(),
                            l.amount.toString(),
                            l.discount.toString(),
                            l.taxable.toString()};
            if (taxed())
                row.append(percent(l.gstRate));
            if (m_taxes.local)
                row << l.cgst.toString() << l.sgst.toString();
            if (m_taxes.igst)
                row.append(l.igst.toString());
            rows.append(row);
        }
        // The item name is the column that wraps. With fewer than 16 characters left for it, the
        // table is given up.
        const auto laidOut = table(columns, rows, m_receipt.columns(), 0, 16);
        if (laidOut)
            addTable(m_receipt, *laidOut);
        return laidOut.has_value();
    }

    void hsnSummary()
    {
        m_receipt.addText(u"HSN summary"_s, ReceiptLine::Bold);
        QList<Column> columns{{u"HSN"_s, false}};
        if (taxed())
            columns.append(Column{u"GST%"_s});
        columns.append(Column{taxed() ? u"Taxable"_s : u"Value"_s});
        if (m_taxes.local)
            columns << Column{u"CGST"_s} << Column{u"SGST"_s};
        if (m_taxes.igst)
            columns.append(Column{u"IGST"_s});
        QList<QStringList> rows;
        qsizetype longestHsn = 0;
        for (const InvoiceHsnRow &r : m_doc.hsnSummary) {
            const QString hsn = r.hsn.isEmpty() ? u"-"_s : r.hsn;
            // Measured with the "-" that stands for a missing code, because that is what the cell
            // holds.
            longestHsn = qMax(longestHsn, hsn.size());
            QStringList row{hsn};
            if (taxed())
                row.append(percent(r.gstRate));
            // As in the line table, the cells must follow the columns above in condition and
            // order.
            row.append(r.taxable.toString());
            if (m_taxes.local)
                row << r.cgst.toString() << r.sgst.toString();
            if (m_taxes.igst)
                row.append(r.igst.toString());
            rows.append(row);
        }
        // An HSN code is never broken over two lines: too narrow a roll gets a block a row.
        if (const auto laidOut = table(columns, rows, m_receipt.columns(), 0, int(longestHsn))) {
            // As the least room is the longest code, a code of 8 characters with only 7 columns
            // left leads to the blocks below.
            addTable(m_receipt, *laidOut);
        } else {
            for (const InvoiceHsnRow &r : m_doc.hsnSummary) {
                m_receipt.addPair(u"HSN "_s + (r.hsn.isEmpty() ? u"-"_s : r.hsn),
                                  taxed() ? u"GST "_s + percent(r.gstRate) : QString());
                m_receipt.addPair(taxed() ? u"  Taxable"_s : u"  Value"_s, r.taxable.toString());
                if (m_taxes.local) {
                    m_receipt.addPair(u"  CGST"_s, r.cgst.toString());
                    m_receipt.addPair(u"  SGST"_s, r.sgst.toString());
                }
                if (m_taxes.igst)
                    m_receipt.addPair(u"  IGST"_s, r.igst.toString());
            }
        }
        m_receipt.addRule();
    }

    void totals()
    {
        const InvoiceTotals &t = m_doc.totals;
        const int plain = ReceiptLine::Plain;
        const Side right = Side::Right;
        pair(u"Sub total"_s, money(t.subTotal), plain, right);
        if (!t.discount.isZero())
            pair(u"Discount"_s, u"-"_s + money(t.discount), plain, right);
        // A bill of supply goes straight from the discount to the total, with no taxable value or
        // tax lines.
        if (taxed()) {
            pair(u"Taxable value"_s, money(t.taxable), plain, right);
            if (m_taxes.local) {
                pair(u"CGST"_s, money(t.cgst), plain, right);
                pair(u"SGST"_s, money(t.sgst), plain, right);
            }
            if (m_taxes.igst)
                pair(u"IGST"_s, money(t.igst), plain, right);
        }
        pair(u"TOTAL"_s, money(t.total), ReceiptLine::Bold | ReceiptLine::Large, right);
        m_receipt.addText(m_doc.totalInWords);
        if (!m_doc.pay.isEmpty())
            pair(u"Paid by"_s, Receipt::payTypeName(m_doc.pay), plain, right);
        // Comes last, so the details of payment stand below "Paid by" and may add to it.
        tenders();
    }

    /// How the total was paid, when that says more than "Paid by": several tenders, cash handed
    /// over beyond its part, or a reference.
    void tenders()
    {
        const QList<InvoiceTender> &all = m_doc.tenders;
        // A single tender without a reference, whose change is absent or zero, adds nothing to
        // "Paid by". Cash of 500 for a bill of 450 has a change of 50 and is therefore spelled
        // out.
        const bool plain = all.size() == 1 && all.first().ref.isEmpty() &&
                           (!all.first().change || all.first().change->isZero());
        if (all.isEmpty() || plain)
            return;
        const Side right = Side::Right;
        for (const InvoiceTender &t : all) {
            pair(Receipt::payTypeName(t.type), money(t.amount), ReceiptLine::Bold, right);
            // The amount is the tender's part of the total; what was handed over is a separate,
            // optional figure and is printed only when recorded.
            if (t.tendered)
                pair(u"  Tendered"_s, money(*t.tendered), ReceiptLine::Plain, right);
            // A reference may be longer than a roll is wide: it wraps rather than being cut.
            if (!t.ref.trimmed().isEmpty())
                m_receipt.addText(u"  Ref "_s + t.ref.simplified());
        }
        // Stays unset until a tender records its change, so "no change recorded" prints no line,
        // while a recorded zero does. Changes of 20 and 30 on two tenders print as one 50.
        std::optional<Money> change;
        for (const InvoiceTender &t : all) {
            if (t.change)
                change = change.value_or(Money()) + *t.change;
        }
        if (change)
            pair(u"Change"_s, money(*change), ReceiptLine::Bold | ReceiptLine::Large, right);
    }

    // The document and the facts are held by reference, so both must outlive the Layout.
    const InvoiceDocument &m_doc;
    const ReceiptFacts &m_facts;
    const Taxes m_taxes;
    Receipt m_receipt;
};

} // namespace

Receipt InvoiceReceipt::forInvoice(const InvoiceDocument &invoice, const ReceiptFacts &facts,
                                   int columns, bool rupeeSign)
{
    // The Layout lives only for this statement; the receipt is returned by value and keeps no tie
    // to it.
    return Layout(invoice, facts, columns, rupeeSign).make();
}
