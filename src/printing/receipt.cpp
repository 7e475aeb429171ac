/*
 * Builds a receipt as a list of text lines with roles, which a printer backend can then render
 * without doing layout. forOrder() and testPage() append from top to bottom through the add
 * helpers, and a stored line is not revisited, so the order of calls is the order on paper. The
 * helpers clean their text and fit it to m_columns before storing it. Amounts are formatted by
 * money() and taken from the order as they are, not summed here.
 */
#include "receipt.h"

#include "models/order_model.h"
#include "pages/pos/sale_format.h"

using namespace Qt::StringLiterals;

namespace {

/// Texts come from settings and the back end: a control character in them must print as a space,
/// never reach a printer as a command.
QString printable(const QString &text)
{
    // One character replaces one character, so the length stays the same. Newlines and tabs turn
    // into spaces too, which is why addText() splits paragraphs before the text gets here.
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text)
        clean.append(c.isPrint() ? c : u' ');
    return clean;
}

} // namespace

QString Receipt::payTypeName(const QString &payType)
{
    if (payType == u"cash")
        return u"Cash"_s;
    if (payType == u"card")
        return u"Card"_s;
    if (payType == u"upi")
        return u"UPI"_s;
    if (payType == u"split")
        return u"Split"_s;
    return payType;
}

QStringList Receipt::wrap(const QString &text, int width)
{
    QStringList pieces;
    QString line;
    // simplified() drops leading spaces and collapses runs of them. Callers that need an indent or
    // table padding must restore it, as addPair() does, or avoid wrap(), as addLine() does.
    const QStringList words = printable(text).simplified().split(u' ', Qt::SkipEmptyParts);
    for (QString word : words) {
        // Each turn places the word, breaks `width` characters off it, or flushes the full line
        // and tries again. `width` must be at least 1, or a word would never get shorter. At width
        // 10, "Basmati rice 5kg" gives "Basmati" (only 2 characters of room are left for "rice"),
        // then "rice 5kg".
        while (!word.isEmpty()) {
            // The 1 is the space that would join the word to the line.
            const qsizetype room = line.isEmpty() ? width : width - line.size() - 1;
            if (word.size() <= room) {
                line += line.isEmpty() ? word : u' ' + word;
                word.clear();
            } else if (line.isEmpty()) {
                // A word longer than a whole line breaks where the line ends.
                pieces.append(word.left(width));
                word = word.mid(width);
            } else {
                pieces.append(line);
                line.clear();
            }
        }
    }
    // Empty text still gives one empty piece: a blank line in an address stays blank, and
    // takeLast() in addPair() has something to take.
    if (!line.isEmpty() || pieces.isEmpty())
        pieces.append(line);
    return pieces;
}

void Receipt::addText(const QString &text, int roles)
{
    // Each line of a multi-line text (an address) wraps on its own.
    for (const QString &paragraph : text.split(u'\n')) {
        for (const QString &piece : wrap(paragraph, m_columns))
            m_lines.append({piece, roles});
    }
}

void Receipt::addPair(const QString &label, const QString &value, int roles)
{
    // The value stays on one line, cut at the full width, so the padding that right-aligns it
    // below cannot go negative.
    const QString right = printable(value).simplified().left(m_columns);
    // A label's leading spaces indent every line it takes.
    qsizetype indent = 0;
    // wrap() would lose these spaces, so they are counted here and put back on each piece. The cap
    // of a quarter of the width, 8 of 32 columns, leaves the label room to wrap.
    while (indent < label.size() && label[indent] == u' ' && indent < m_columns / 4)
        ++indent;
    QStringList left = wrap(label, m_columns - int(indent));
    for (QString &piece : left)
        piece.prepend(QString(indent, u' '));
    const QString last = left.takeLast();
    for (const QString &piece : left)
        m_lines.append({piece, roles & ~ReceiptLine::Center});
    // At 32 columns, a last label piece of 8 and a value of 10 leave a gap of 14 and share a line.
    // A piece of 25 gives -3, so the value goes right-aligned on the next line. Center is masked
    // out throughout, since the label belongs at the left edge.
    const qsizetype gap = m_columns - last.size() - right.size();
    if (gap >= 1) {
        m_lines.append({last + QString(gap, u' ') + right, roles & ~ReceiptLine::Center});
    } else {
        m_lines.append({last, roles & ~ReceiptLine::Center});
        m_lines.append(
            {QString(m_columns - right.size(), u' ') + right, roles & ~ReceiptLine::Center});
    }
}

void Receipt::addRule(QChar dash)
{
    m_lines.append({QString(m_columns, dash), ReceiptLine::Plain});
}

void Receipt::addBlank()
{
    m_lines.append({QString(), ReceiptLine::Plain});
}

void Receipt::addLine(const QString &text, int roles)
{
    // Not wrapped, because wrapping would collapse the spaces that align the caller's columns.
    m_lines.append({printable(text).left(m_columns), roles});
}

QString Receipt::money(Money value) const
{
    // The sign takes one column and "Rs." three, so the same amount can fit beside a label in one
    // form and not in the other.
    return (m_rupeeSign ? u"\u20B9"_s : u"Rs."_s) + value.toString();
}

QString Receipt::plainText() const
{
    QStringList texts;
    for (const ReceiptLine &line : m_lines)
        texts.append(line.text);
    return texts.join(u'\n');
}

void Receipt::addHeader(const ReceiptFacts &facts)
{
    const int center = ReceiptLine::Center;
    // A blank setting leaves out its whole line, so no bare "Phone:" or "GSTIN:" is printed.
    if (!facts.shopName.trimmed().isEmpty())
        addText(facts.shopName, center | ReceiptLine::Bold | ReceiptLine::Large);
    if (!facts.shopAddress.trimmed().isEmpty())
        addText(facts.shopAddress, center);
    if (!facts.shopPhone.trimmed().isEmpty())
        addText(u"Phone: "_s + facts.shopPhone, center);
    if (!facts.shopGstin.trimmed().isEmpty())
        addText(u"GSTIN: "_s + facts.shopGstin, center);
}

Receipt Receipt::forOrder(const OrderModel &order, const ReceiptFacts &facts, int columns,
                          bool rupeeSign)
{
    Receipt receipt(columns, rupeeSign);
    receipt.addHeader(facts);
    receipt.addRule();
    // Not a tax invoice: that needs a serial number, HSN codes and the taxes, which only a back
    // end that issues invoices has.
    receipt.addText(u"Receipt"_s, ReceiptLine::Center | ReceiptLine::Bold);
    if (facts.copy)
        receipt.addText(u"COPY"_s, ReceiptLine::Center | ReceiptLine::Bold);
    receipt.addPair(u"Sale"_s, order.saleNo());
    receipt.addPair(u"Printed"_s, facts.printedAt.toString(u"dd/MM/yyyy hh:mm"_s));
    if (!facts.cashierContact.isEmpty())
        receipt.addPair(u"Cashier"_s, facts.cashierContact);
    if (!order.customerName().isEmpty())
        receipt.addText(u"Customer: "_s + order.customerName());
    if (!order.customerContact().isEmpty())
        receipt.addText(u"Mobile: "_s + order.customerContact());
    receipt.addRule();

    for (const OrderDetailsModel &line : order.orderDetailsList()) {
        receipt.addText(line.serviceName(), ReceiptLine::Bold);
        // The two leading spaces reach addPair() as an indent, setting quantity and price under
        // the service name.
        receipt.addPair(
            u"  %1 x %2"_s.arg(line.servicesQuantity()).arg(receipt.money(line.price())),
            receipt.money(line.amount()));
    }
    receipt.addRule();

    receipt.addPair(u"Subtotal"_s, receipt.money(order.subTotal()));
    receipt.addPair(u"GST incl."_s, receipt.money(order.taxAmount()));
    // The minus is put before the currency sign, and only for a discount above zero, so a zero
    // discount prints without it.
    receipt.addPair(u"Discount (%1%)"_s.arg(SaleFormat::percent(order.discountPercent())),
                    (order.discountTotal().paise() > 0 ? u"-"_s : QString()) +
                        receipt.money(order.discountTotal()));
    receipt.addPair(u"TOTAL"_s, receipt.money(order.totalAmount()),
                    ReceiptLine::Bold | ReceiptLine::Large);
    if (!order.payType().isEmpty())
        receipt.addPair(u"Paid by"_s, payTypeName(order.payType()));
    receipt.addRule();
    if (!facts.footer.trimmed().isEmpty())
        receipt.addText(facts.footer, ReceiptLine::Center);
    return receipt;
}

Receipt Receipt::testPage(const ReceiptFacts &facts, int columns, bool rupeeSign)
{
    Receipt receipt(columns, rupeeSign);
    receipt.addHeader(facts);
    receipt.addRule();
    receipt.addText(u"Printer test page"_s, ReceiptLine::Center | ReceiptLine::Bold);
    receipt.addPair(u"Printed"_s, facts.printedAt.toString(u"dd/MM/yyyy hh:mm"_s));
    // Read from the receipt, not the parameter, because the constructor raises anything below 16.
    receipt.addPair(u"Columns"_s, QString::number(receipt.columns()));
    // Digits 1 to 9, then 0, repeating: the ruler ends in 2 at 32 columns and in 8 at 48. It has
    // no spaces and fills the width exactly, so wrap() keeps it whole.
    QString ruler;
    for (int i = 1; i <= receipt.columns(); ++i)
        ruler.append(QChar(u'0' + i % 10));
    receipt.addText(ruler);
    // 123450 paise is 1234.50 rupees, which shows the sign and both decimals.
    receipt.addPair(u"Amount"_s, receipt.money(Money::fromPaise(123450)));
    receipt.addPair(u"Large"_s, receipt.money(Money::fromPaise(9900)),
                    ReceiptLine::Bold | ReceiptLine::Large);
    receipt.addRule();
    return receipt;
}
