#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tillwise {

// The arithmetic of a GST invoice. Everything is integer paise and hundredths of a percent, and
// every rounding is half away from zero, so that a bill, its invoice and a reprint years later
// agree to the paisa.

/// The check character a GSTIN's first 14 characters call for; '\0' when one of them is outside
/// 0-9 and A-Z.
char gstinCheckCharacter(std::string_view first14);

/// A GSTIN as issued: two-digit state code, PAN (five letters, four digits, a letter), entity
/// code, "Z" and the right check character. Upper case only.
bool isValidGstin(std::string_view gstin);

/// The discount of `subTotal` at `percentBp` hundredths of a percent, rounded to the paisa.
std::int64_t discountOf(std::int64_t subTotal, std::int64_t percentBp);

/// Shares `discount` over lines in proportion to their amounts: each gets the whole paise of its
/// share, and the paise left over go one each to the largest remainders, the earlier line first
/// on a tie. The shares add up to `discount` exactly.
std::vector<std::int64_t> shareDiscount(std::int64_t discount,
                                        const std::vector<std::int64_t> &amounts);

/// A line as the order holds it: the price and rate it had when it was added.
struct LineFacts
{
    std::string name;
    std::string hsn;
    std::int64_t quantity = 0;
    std::int64_t unitPrice = 0; // paise, GST included
    std::int64_t rateBp = 0;    // hundredths of a percent
};

struct TaxedLine
{
    std::int64_t amount = 0, discount = 0, taxable = 0, cgst = 0, sgst = 0, igst = 0;
    std::int64_t rateBp = 0; // 0 on a bill of supply
};

struct TaxTotals
{
    std::int64_t subTotal = 0, discount = 0, taxable = 0, cgst = 0, sgst = 0, igst = 0;
    [[nodiscard]] std::int64_t tax() const { return cgst + sgst + igst; }
    [[nodiscard]] std::int64_t total() const { return subTotal - discount; }
};

struct TaxedOrder
{
    std::vector<TaxedLine> lines;
    TaxTotals totals;
};

enum class Supply
{
    Untaxed,    // bill of supply: no GSTIN, or the composition scheme
    IntraState, // CGST + SGST
    InterState, // IGST
};

/// The tax of every line of an order whose prices include GST, after a discount of
/// `discountBp` hundredths of a percent.
TaxedOrder taxOrder(const std::vector<LineFacts> &lines, std::int64_t discountBp, Supply supply);

/// The same after a discount of `discount` paise (at most the subtotal), shared the same way.
TaxedOrder taxOrderWithDiscount(const std::vector<LineFacts> &lines, std::int64_t discount,
                                Supply supply);

/// One line's tax: `amount` less its `discount` share is the value, which includes GST at
/// `rateBp`.
TaxedLine taxLine(std::int64_t amount, std::int64_t discount, std::int64_t rateBp, Supply supply);

/// The figures of `quantity` of the `sold` units of an invoiced line (`value`: its amount after
/// its discount share): value × quantity ÷ sold, rounded, taxed as the invoice taxed the line.
/// All `sold` units give back the line's own figures.
TaxedLine partOfLine(std::int64_t unitPrice, std::int64_t value, std::int64_t sold,
                     std::int64_t quantity, std::int64_t rateBp, Supply supply);

/// "Rupees One Lakh Twelve Thousand Fifty and Fifty Paise Only", in Indian numbering.
std::string amountInWords(std::int64_t paise);

/// A rate in its shortest decimal form: 1800 → "18", 250 → "2.5", 25 → "0.25".
std::string shortRate(std::int64_t basisPoints);

/// The Indian financial year (1 April to 31 March) holding the day, written "2627" for 2026-27.
std::string financialYear(int year, unsigned month);

/// The longest invoice number the GST rules allow.
inline constexpr size_t kMaxInvoiceNumberLength = 16;

/// `<prefix><financial year>/<serial, at least six digits>`.
std::string invoiceNumber(const std::string &prefix, const std::string &financialYear,
                          std::int64_t serial);

/// `<prefix>CN<financial year>/<serial, at least four digits>`: four, so that a five-character
/// prefix still fits the sixteen characters.
std::string creditNoteNumber(const std::string &prefix, const std::string &financialYear,
                             std::int64_t serial);

} // namespace tillwise
