/*
 * Tidies, checks and explains GSTINs, and looks up the state behind a code. A check goes in two
 * stages: the pattern of each position, then the check character worked out from the first
 * fourteen. problem() uses the same tests to word the failure, and needs text that normalized()
 * has been through, since lower case fails the pattern.
 */
#include "gstin.h"

using namespace Qt::StringLiterals;

namespace {

// A character's position is its value in the sum: '0' is 0, 'A' is 10, 'Z' is 35.
constexpr QStringView alphabet = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// ASCII digits only, where QChar::isDigit() would also take those of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isUpper(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

/// Everything but the check character: state code, PAN, entity code and "Z".
bool hasShape(QStringView g)
{
    // Must come first: the indexing below relies on fifteen characters.
    if (g.size() != Gstin::length)
        return false;
    // State code 00 and entity code 0 are refused; whether stateName() knows the state code is not
    // asked.
    return isDigit(g[0]) && isDigit(g[1]) && !(g[0] == u'0' && g[1] == u'0') && isUpper(g[2]) &&
           isUpper(g[3]) && isUpper(g[4]) && isUpper(g[5]) && isUpper(g[6]) && isDigit(g[7]) &&
           isDigit(g[8]) && isDigit(g[9]) && isDigit(g[10]) && isUpper(g[11]) &&
           ((g[12] >= u'1' && g[12] <= u'9') || isUpper(g[12])) && g[13] == u'Z';
}

} // namespace

QChar Gstin::checkCharacter(QStringView first14)
{
    if (first14.size() != length - 1)
        return {};
    qsizetype sum = 0;
    for (qsizetype i = 0; i < first14.size(); ++i) {
        const qsizetype value = alphabet.indexOf(first14[i]);
        if (value < 0)
            return {};
        // Every second character counts double; a product's base-36 digits are added.
        const qsizetype product = value * (i % 2 ? 2 : 1);
        // For 'Z' at an odd index: 35 doubled is 70, which is 1 * 36 + 34, so 35 is added.
        sum += product / 36 + product % 36;
    }
    // The outer modulo covers a sum that divides evenly: 72 gives 36, then 0, so '0'. A sum of 80
    // leaves 8, and 36 - 8 = 28 is 'S'.
    return alphabet[(36 - sum % 36) % 36];
}

bool Gstin::isValid(QStringView gstin)
{
    // The shape test runs first and so guarantees the length that first() and the index need.
    return hasShape(gstin) && checkCharacter(gstin.first(length - 1)) == gstin[length - 1];
}

QString Gstin::normalized(const QString &typed)
{
    QString out;
    out.reserve(typed.size());
    for (QChar c : typed) {
        if (!c.isSpace())
            out.append(c.toUpper());
    }
    return out;
}

QString Gstin::problem(const QString &gstin)
{
    if (gstin.isEmpty() || isValid(gstin))
        return {};
    if (gstin.size() < length)
        return u"A GSTIN has 15 characters; %1 typed"_s.arg(gstin.size());
    if (gstin.size() > length)
        return u"A GSTIN has 15 characters, not %1"_s.arg(gstin.size());
    if (!hasShape(gstin))
        return u"Not a GSTIN: state code, PAN, entity code, Z, check character"_s;
    // Length and shape have passed by now, so only the check character can be at fault.
    return u"The check character is wrong: mistyped?"_s;
}

QString Gstin::stateName(QStringView code)
{
    struct State
    {
        const char16_t *code;
        const char16_t *name;
    };
    static constexpr State states[] = {
        {u"01", u"Jammu and Kashmir"},
        {u"02", u"Himachal Pradesh"},
        {u"03", u"Punjab"},
        {u"04", u"Chandigarh"},
        {u"05", u"Uttarakhand"},
        {u"06", u"Haryana"},
        {u"07", u"Delhi"},
        {u"08", u"Rajasthan"},
        {u"09", u"Uttar Pradesh"},
        {u"10", u"Bihar"},
        {u"11", u"Sikkim"},
        {u"12", u"Arunachal Pradesh"},
        {u"13", u"Nagaland"},
        {u"14", u"Manipur"},
        {u"15", u"Mizoram"},
        {u"16", u"Tripura"},
        {u"17", u"Meghalaya"},
        {u"18", u"Assam"},
        {u"19", u"West Bengal"},
        {u"20", u"Jharkhand"},
        {u"21", u"Odisha"},
        {u"22", u"Chhattisgarh"},
        {u"23", u"Madhya Pradesh"},
        {u"24", u"Gujarat"},
        {u"26", u"Dadra and Nagar Haveli and Daman and Diu"},
        {u"27", u"Maharashtra"},
        {u"29", u"Karnataka"},
        {u"30", u"Goa"},
        {u"31", u"Lakshadweep"},
        {u"32", u"Kerala"},
        {u"33", u"Tamil Nadu"},
        {u"34", u"Puducherry"},
        {u"35", u"Andaman and Nicobar Islands"},
        {u"36", u"Telangana"},
        {u"37", u"Andhra Pradesh"},
        {u"38", u"Ladakh"},
        {u"97", u"Other Territory"},
    };
    for (const State &state : states) {
        if (code == QStringView(state.code))
            return QString::fromUtf16(state.name);
    }
    return {};
}
