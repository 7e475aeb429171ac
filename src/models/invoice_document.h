#pragma once

#include "utils/json.h"
#include "utils/money.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

/// One line of an invoice, as the back end issued it.
struct InvoiceLine
{
    QString name;
    QString hsn;
    int quantity = 0;
    Money unitPrice;
    Money amount;
    Money discount;
    Money taxable;
    /// The GST rate in percent as written ("18", "2.5").
    QString gstRate;
    Money cgst;
    Money sgst;
    Money igst;
};

/// The taxes of the lines of one HSN code at one rate.
struct InvoiceHsnRow
{
    QString hsn;
    QString gstRate;
    Money taxable;
    Money cgst;
    Money sgst;
    Money igst;
};

/// One part of how the sale was paid.
struct InvoiceTender
{
    /// "cash", "card" or "upi".
    QString type;
    Money amount;
    /// Cash only: what was handed over and what went back.
    std::optional<Money> tendered;
    std::optional<Money> change;
    /// A card slip or UPI reference; may be empty.
    QString ref;
};

struct InvoiceTotals
{
    Money subTotal;
    Money discount;
    Money taxable;
    Money cgst;
    Money sgst;
    Money igst;
    Money total;
};

/// A party to the sale: the shop, or the business customer the bill named.
struct InvoiceParty
{
    QString name;
    QString address;
    QString gstin;
    /// Two digits; the seller's only, and empty for a shop that never set it.
    QString stateCode;
};

/// A GST invoice (or a bill of supply) as the back end issued it at billing ("pos/invoice"). It is
/// printed as it stands: every figure on the paper is one of these, none is worked out again. It
/// is read strictly, its sums checked, because a document that does not hold together must not
/// reach a customer as an invoice.
struct InvoiceDocument
{
    enum class Kind
    {
        TaxInvoice,
        BillOfSupply
    };

    Kind kind = Kind::TaxInvoice;
    QString invoiceNo;
    QDate invoiceDate;
    QString saleNo;
    /// "cash", "card", "upi", or "split" when several tenders paid.
    QString pay;
    /// How it was paid, from a back end that takes tenders; empty when the document does not say.
    /// They add up to the total, and a cash tender's change is what was handed over beyond its
    /// part.
    QList<InvoiceTender> tenders;
    InvoiceParty seller;
    /// A business customer; absent for a sale over the counter.
    std::optional<InvoiceParty> buyer;
    /// The state code the tax follows: the buyer's when the bill named a GSTIN, else the shop's.
    QString placeOfSupply;
    QList<InvoiceLine> lines;
    QList<InvoiceHsnRow> hsnSummary;
    InvoiceTotals totals;
    /// "Rupees … and … Paise Only".
    QString totalInWords;

    /// The document of a "pos/invoice" answer; nullopt, with why in `error`, when a member is
    /// missing, of another type or malformed, or its lines do not add up to its totals.
    [[nodiscard]] static std::optional<InvoiceDocument> fromJson(const Json &json,
                                                                 QString *error = nullptr);

    /// Whether tax goes across a state border (IGST) rather than CGST and SGST.
    [[nodiscard]] bool interState() const;
};
