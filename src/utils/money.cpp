#include "money.h"

#include <QLocale>

#include <cmath>

namespace {

// 10^13 rupees in paise: far beyond any till, and far enough from the 64-bit limit that a line's
// quantity or a percentage in hundredths cannot overflow a product.
constexpr qint64 maxPaise = 1'000'000'000'000'000;

} // namespace

std::optional<Money> Money::fromText(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';

    // Digits with at most one point, then an optional exponent: collected as an integer mantissa
    // and a power of ten, so nothing passes through a binary fraction.
    qint64 mantissa = 0;
    int scale = 0; // value = mantissa × 10^scale
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        digits = true;
        const int digit = c.unicode() - u'0';
        if (mantissa < 100'000'000'000'000'000) {
            mantissa = mantissa * 10 + digit;
            if (point)
                --scale;
        } else if (!point) {
            ++scale; // past 18 digits only the magnitude of the whole part still counts
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            expNegative = text[i++] == u'-';
        int exponent = 0;
        bool expDigits = false;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            expDigits = true;
            if (exponent < 1000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
        }
        if (!expDigits)
            return std::nullopt;
        scale += expNegative ? -exponent : exponent;
    }
    if (i != text.size())
        return std::nullopt;

    // To paise: value × 100 = mantissa × 10^(scale + 2).
    int shift = scale + 2;
    qint64 paise = mantissa;
    if (shift >= 0) {
        for (; shift > 0; --shift) {
            if (paise > maxPaise)
                return std::nullopt;
            paise *= 10;
        }
    } else {
        // Drop the places below the paisa, remembering the first of them for the rounding.
        int firstDropped = 0;
        for (; shift < 0 && paise != 0; ++shift) {
            firstDropped = int(paise % 10);
            paise /= 10;
        }
        if (shift < 0)
            firstDropped = 0; // everything was below the paisa by more than one place
        if (firstDropped >= 5)
            ++paise;
    }
    if (paise > maxPaise)
        return std::nullopt;
    return fromPaise(negative ? -paise : paise);
}

std::optional<Money> Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return fromText(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

double Money::toDouble() const
{
    // Through the decimal text, so 4073 paise is the double nearest 40.73, not 4073 × 0.01.
    return QStringView(toString()).toDouble();
}

QString Money::toString() const
{
    const quint64 magnitude = m_paise < 0 ? quint64(-(m_paise + 1)) + 1 : quint64(m_paise);
    QString text = QString::number(magnitude / 100) + u'.' +
                   QString::number(magnitude % 100).rightJustified(2, u'0');
    if (m_paise < 0)
        text.prepend(u'-');
    return text;
}

QString Money::toShortString() const
{
    QString text = toString();
    if (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

Money Money::percent(qint64 hundredths) const
{
    return scaled(hundredths, 10'000);
}

Money Money::scaled(qint64 numerator, qint64 denominator) const
{
    const __int128 product = __int128(m_paise) * numerator;
    const __int128 half = denominator / 2;
    const __int128 rounded =
        product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return fromPaise(qint64(rounded));
}

std::optional<qint64> Money::percentHundredths(double percent)
{
    if (!std::isfinite(percent) || percent < 0 || percent > 100)
        return std::nullopt;
    const auto asMoney = fromDouble(percent); // hundredths read exactly, as paise are
    if (!asMoney)
        return std::nullopt;
    return asMoney->paise();
}
