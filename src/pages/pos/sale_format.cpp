/*
 * Writes a number in its shortest exact decimal form without an exponent; anything not finite
 * reads 0.0.
 */
#include "sale_format.h"

#include <charconv>
#include <cmath>

QString SaleFormat::percent(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    // Fixed notation can need over 300 characters.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(u'.'))
        text += QLatin1String(".0");
    return text;
}
