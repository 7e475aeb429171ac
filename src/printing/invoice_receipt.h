#pragma once

#include "receipt.h"

struct InvoiceDocument;

/// A GST invoice (or bill of supply) laid out for a receipt printer, a sheet or a PDF: the
/// seller, the title, number and date, the business customer, the lines with HSN and rate, the
/// HSN summary, the totals and the amount in words. Every figure is the document's own text;
/// nothing is worked out again. Tables that do not fit the width are written one row under the
/// other, so no line is ever wider than the roll.
namespace InvoiceReceipt {

/// Columns of an invoice on an A4 sheet: wide enough for the lines as one table.
constexpr int columnsA4 = 96;

/// `facts` adds what the document does not say (the phone, the footer, the cashier, the time
/// of printing) and fills in a seller name or address the document leaves empty. `facts.copy`
/// marks a reprint "DUPLICATE".
[[nodiscard]] Receipt forInvoice(const InvoiceDocument &invoice, const ReceiptFacts &facts,
                                 int columns, bool rupeeSign);

} // namespace InvoiceReceipt
