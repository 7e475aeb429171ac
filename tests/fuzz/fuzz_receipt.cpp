// A receipt made from an order the back end sent: the layout's wrapping into columns and the
// printer's bytes, for names and amounts of any length and any characters. Input: one order of
// the sales history (or a page of them, whose first order is used). Besides crashes, a line wider
// than the roll or a control character on a line (a printer command smuggled in through a product
// name) is a finding.
#include "models/order_model.h"
#include "printing/escpos_encoder.h"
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

void print(const OrderModel &order, std::size_t size)
{
    // The roll, the sign, a reprint and the drawer picked by the input's length.
    ReceiptFacts facts;
    facts.shopName = QStringLiteral("Corner Store");
    facts.shopAddress = QStringLiteral("12 Market Road");
    facts.footer = QStringLiteral("Thank you");
    facts.cashierContact = QStringLiteral("9000000001");
    facts.printedAt = QDateTime(QDate(2026, 12, 15), QTime(9, 30));
    facts.copy = size % 2 == 1;
    const int columns = size % 3 == 0 ? Receipt::columns58mm : Receipt::columns80mm;
    const Receipt receipt = Receipt::forOrder(order, facts, columns, size % 5 != 0);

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto value =
        JsonText::parse(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!value)
        return 0;
    // A page of the sales history gives its first order: one receipt an input keeps runs fast.
    const Json &json = value->is_array() && !value->empty() ? value->front() : *value;
    if (const auto order = OrderModel::fromJson(json))
        print(*order, size);
    return 0;
}
