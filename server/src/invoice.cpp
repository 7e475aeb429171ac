/*
 * Turns order lines into GST figures and writes the texts an invoice carries. An order's discount
 * is fixed once on the subtotal, split over the lines by shareDiscount, and each line is then
 * taxed alone by taxLine; the totals are sums of those rounded lines. partOfLine goes through the
 * same taxLine for part of an invoiced line. The functions keep no state, so equal inputs give
 * equal figures. GSTIN checks, amounts in words and document numbers stand beside this path.
 */
#include "invoice.h"

#include "money.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>

namespace tillwise {

namespace {

// A character's position is its value in the check sum: '0' is 0, 'A' is 10, 'Z' is 35.
constexpr std::string_view kGstinAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

constexpr std::array<const char *, 20> kOnes{
    "",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
    "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
    "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
constexpr std::array<const char *, 10> kTens{"",      "",      "Twenty",  "Thirty", "Forty",
                                             "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// Skipping empty words lets a zero part vanish: 20 becomes "Twenty" with no trailing space.
void append(std::string &out, const std::string &word)
{
    if (word.empty())
        return;
    if (!out.empty())
        out += ' ';
    out += word;
}

// Takes 0 to 99 only, as n indexes the tables directly; 0 gives an empty string.
std::string belowHundred(std::int64_t n)
{
    if (n < 20)
        return kOnes[static_cast<size_t>(n)];
    std::string out = kTens[static_cast<size_t>(n / 10)];
    append(out, kOnes[static_cast<size_t>(n % 10)]);
    return out;
}

/// Indian grouping: crore (10^7), lakh (10^5), thousand, hundred; above a crore the count of
/// crores is itself said in lakhs and thousands ("Five Thousand Crore").
std::string indianWords(std::int64_t n)
{
    // Each step leaves n below its unit, which keeps belowHundred in range. 2503417 gives "Twenty
    // Five Lakh", then "Three Thousand" from 3417, then "Four Hundred" and "Seventeen".
    std::string out;
    if (n >= 10'000'000) {
        append(out, indianWords(n / 10'000'000) + " Crore");
        n %= 10'000'000;
    }
    if (n >= 100'000) {
        append(out, belowHundred(n / 100'000) + " Lakh");
        n %= 100'000;
    }
    if (n >= 1000) {
        append(out, belowHundred(n / 1000) + " Thousand");
        n %= 1000;
    }
    if (n >= 100) {
        append(out, std::string(kOnes[static_cast<size_t>(n / 100)]) + " Hundred");
        n %= 100;
    }
    append(out, belowHundred(n));
    return out;
}

} // namespace

char gstinCheckCharacter(std::string_view first14)
{
    if (first14.size() != 14)
        return '\0';
    std::int64_t sum = 0;
    for (size_t i = 0; i < 14; ++i) {
        const size_t value = kGstinAlphabet.find(first14[i]);
        if (value == std::string_view::npos)
            return '\0';
        // Weights alternate 1, 2 from the left, and the two base-36 digits of each product are
        // added: 'Z' at an odd index gives 70, which counts as 1 + 34 = 35.
        const std::int64_t product = static_cast<std::int64_t>(value) * (i % 2 ? 2 : 1);
        sum += product / 36 + product % 36;
    }
    // The outer remainder turns 36 into 0 when the sum is a multiple of 36; without it the index
    // would run past the alphabet.
    return kGstinAlphabet[static_cast<size_t>((36 - sum % 36) % 36)];
}

bool isValidGstin(std::string_view g)
{
    if (g.size() != 15)
        return false;
    const bool shape = isDigit(g[0]) && isDigit(g[1]) && isUpper(g[2]) && isUpper(g[3]) &&
                       isUpper(g[4]) && isUpper(g[5]) && isUpper(g[6]) && isDigit(g[7]) &&
                       isDigit(g[8]) && isDigit(g[9]) && isDigit(g[10]) && isUpper(g[11]) &&
                       ((g[12] >= '1' && g[12] <= '9') || isUpper(g[12])) && g[13] == 'Z';
    // The shape test comes first, so the check character is only worked out for characters the
    // alphabet holds.
    return shape && g.substr(0, 2) != "00" && gstinCheckCharacter(g.substr(0, 14)) == g[14];
}

std::int64_t discountOf(std::int64_t subTotal, std::int64_t percentBp)
{
    // The product is taken in 128 bits so that it cannot overflow before the division. 1010 paise
    // at 500 is 505000, and with 5000 added that divides to 51, from an exact 50.5.
    const __int128 num = static_cast<__int128>(subTotal) * percentBp;
    // Half away from zero; amounts are never negative here.
    return static_cast<std::int64_t>((num + 5000) / 10000);
}

std::vector<std::int64_t> shareDiscount(std::int64_t discount,
                                        const std::vector<std::int64_t> &amounts)
{
    std::vector<std::int64_t> shares(amounts.size(), 0);
    // With no discount or no positive total every share stays zero, which also keeps a zero total
    // from being a divisor.
    const std::int64_t total = std::accumulate(amounts.begin(), amounts.end(), std::int64_t{0});
    if (total <= 0 || discount <= 0)
        return shares;
    // A discount of 100 over 333, 333 and 334 gives 33 each with remainders 300, 300 and 400. One
    // paisa is left, and it goes to the third line.
    std::vector<std::int64_t> remainders(amounts.size());
    std::int64_t given = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const __int128 part = static_cast<__int128>(discount) * amounts[i];
        shares[i] = static_cast<std::int64_t>(part / total);
        remainders[i] = static_cast<std::int64_t>(part % total);
        given += shares[i];
    }
    std::vector<size_t> order(amounts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // The sort must be stable: equal remainders keep line order, so 10 over three equal lines is
    // always 4, 3, 3.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
    // Fewer paise are left than there are lines: each remainder is below one paisa's worth.
    for (size_t k = 0; given < discount && k < order.size(); ++k, ++given)
        ++shares[order[k]];
    return shares;
}

TaxedLine taxLine(std::int64_t amount, std::int64_t discount, std::int64_t rateBp, Supply supply)
{
    TaxedLine t;
    t.amount = amount;
    t.discount = discount;
    const std::int64_t value = amount - discount;
    // The given rate is ignored here, so rateBp and the tax fields stay 0.
    if (supply == Supply::Untaxed) {
        t.taxable = value;
        return t;
    }
    t.rateBp = rateBp;
    // The price includes the tax: the taxable value is the part of it below 100 + rate.
    const __int128 num = static_cast<__int128>(value) * 10000;
    const __int128 den = 10000 + t.rateBp;
    t.taxable = static_cast<std::int64_t>((num + den / 2) / den);
    // Tax is the difference, not a second rounding, so taxable plus tax is exactly the value. 100
    // paise at 500 gives taxable 95 and tax 5, split into CGST 3 and SGST 2.
    const std::int64_t tax = value - t.taxable;
    if (supply == Supply::InterState) {
        t.igst = tax;
    } else {
        t.cgst = tax - tax / 2; // the odd paisa goes to CGST
        t.sgst = tax / 2;
    }
    return t;
}

TaxedOrder taxOrder(const std::vector<LineFacts> &lines, std::int64_t discountBp, Supply supply)
{
    std::int64_t subTotal = 0;
    for (const LineFacts &l : lines)
        subTotal += l.quantity * l.unitPrice;
    // The percentage is applied to the whole subtotal, so it is rounded once and not per line.
    return taxOrderWithDiscount(lines, discountOf(subTotal, discountBp), supply);
}

TaxedOrder taxOrderWithDiscount(const std::vector<LineFacts> &lines, std::int64_t discount,
                                Supply supply)
{
    TaxedOrder order;
    std::vector<std::int64_t> amounts;
    amounts.reserve(lines.size());
    for (const LineFacts &l : lines) {
        amounts.push_back(l.quantity * l.unitPrice);
        order.totals.subTotal += amounts.back();
    }
    order.totals.discount = discount;
    // Shares match the lines by index, so amounts must keep the order of `lines`.
    const std::vector<std::int64_t> shares = shareDiscount(order.totals.discount, amounts);
    for (size_t i = 0; i < lines.size(); ++i) {
        const TaxedLine t = taxLine(amounts[i], shares[i], lines[i].rateBp, supply);
        order.totals.taxable += t.taxable;
        order.totals.cgst += t.cgst;
        order.totals.sgst += t.sgst;
        order.totals.igst += t.igst;
        order.lines.push_back(t);
    }
    return order;
}

TaxedLine partOfLine(std::int64_t unitPrice, std::int64_t value, std::int64_t sold,
                     std::int64_t quantity, std::int64_t rateBp, Supply supply)
{
    const std::int64_t amount = unitPrice * quantity;
    // Doubling both sides rounds halves up without halving an odd `sold`, which must not be zero.
    // Value 1000 for 2 of 3 units gives 4003 / 6 = 667. Passing amount - part as the discount
    // makes taxLine tax exactly this part.
    const auto part = static_cast<std::int64_t>(
        (static_cast<__int128>(value) * quantity * 2 + sold) / (static_cast<__int128>(sold) * 2));
    return taxLine(amount, amount - part, rateBp, supply);
}

std::string amountInWords(std::int64_t paise)
{
    if (paise < 0)
        return "Minus " + amountInWords(-paise);
    const std::int64_t rupees = paise / 100;
    const std::int64_t rest = paise % 100;
    // indianWords gives nothing for 0, so zero rupees are named here: 50 paise is "Rupees Zero and
    // Fifty Paise Only".
    std::string out = "Rupees " + (rupees == 0 ? std::string("Zero") : indianWords(rupees));
    if (rest != 0)
        out += " and " + belowHundred(rest) + " Paise";
    return out + " Only";
}

std::string shortRate(std::int64_t basisPoints)
{
    std::string text = formatRate(basisPoints);
    // formatRate writes two decimals, so trimming stops at the point at the latest: 1000 goes from
    // "10.00" to "10." and then "10", never "1".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

std::string financialYear(int year, unsigned month)
{
    // January to March belong to the year that began the April before: February 2027 starts in
    // 2026 and gives "2627".
    const int start = month >= 4 ? year : year - 1;
    char buffer[8];
    // Each year is reduced on its own, so 1999 gives "9900".
    std::snprintf(buffer, sizeof buffer, "%02d%02d", ((start % 100) + 100) % 100,
                  ((start + 1) % 100 + 100) % 100);
    return buffer;
}

std::string invoiceNumber(const std::string &prefix, const std::string &financialYear,
                          std::int64_t serial)
{
    char buffer[24];
    // Six is a minimum width: 42 becomes "000042", while 1234567 keeps its seven digits.
    std::snprintf(buffer, sizeof buffer, "%06lld", static_cast<long long>(serial));
    return prefix + financialYear + "/" + buffer;
}

std::string creditNoteNumber(const std::string &prefix, const std::string &financialYear,
                             std::int64_t serial)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%04lld", static_cast<long long>(serial));
    return prefix + "CN" + financialYear + "/" + buffer;
}

} // namespace tillwise
