// A receipt made from what the back end sent: the layout's wrapping into columns and the
// printer's bytes, for names and amounts of any length and any characters. Input: one order of
// the sales history (or a page of them, whose first order is used), or an invoice document.
// Besides crashes, a line wider than the roll or the sheet, or a control character on a line (a
// printer command smuggled in through a product name) is a finding.
#include "models/invoice_document.h"
#include "models/order_model.h"
#include "printing/escpos_encoder.h"
#include "printing/invoice_receipt.h"
#include "printing/receipt.h"
#include "utils/json.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

namespace {

/// The roll, the sign, a reprint and the drawer picked by the input's length.
ReceiptFacts factsFor(std::size_t size)
{
    ReceiptFacts facts;
    facts.shopName = QStringLiteral("Corner Store");
    facts.shopAddress = QStringLiteral("12 Market Road");
    facts.footer = QStringLiteral("Thank you");
    facts.cashierContact = QStringLiteral("9000000001");
    facts.printedAt = QDateTime(QDate(2026, 12, 15), QTime(9, 30));
    facts.copy = size % 2 == 1;
    return facts;
}

void check(const Receipt &receipt, std::size_t size)
{
    for (const ReceiptLine &line : receipt.lines()) {
        if (line.text.size() > receipt.columns()) {
            std::fprintf(stderr, "a line of %d characters on a roll of %d\n", int(line.text.size()),
                         receipt.columns());
            std::abort();
        }
        for (QChar c : line.text) {
            if (c.category() == QChar::Other_Control) {
                std::fprintf(stderr, "control character U+%04X on a line\n", c.unicode());
                std::abort();
            }
        }
    }
    (void)EscPosEncoder::encode(receipt, size % 7 == 0);
}

void print(const OrderModel &order, std::size_t size)
{
    const int columns = size % 3 == 0 ? Receipt::columns58mm : Receipt::columns80mm;
    check(Receipt::forOrder(order, factsFor(size), columns, size % 5 != 0), size);
}

void print(const InvoiceDocument &invoice, std::size_t size)
{
    const int columns[] = {Receipt::columns58mm, Receipt::columns80mm, InvoiceReceipt::columnsA4};
    check(InvoiceReceipt::forInvoice(invoice, factsFor(size), columns[size % 3], size % 5 != 0),
          size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto value =
        JsonText::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!value)
        return 0;
    // A page of the sales history gives its first order: one receipt an input keeps runs fast.
    const Json &json = value->is_array() && !value->empty() ? value->front() : *value;
    if (const auto order = OrderModel::fromJson(json))
        print(*order, size);
    else if (const auto invoice = InvoiceDocument::fromJson(json))
        print(*invoice, size);
    return 0;
}
