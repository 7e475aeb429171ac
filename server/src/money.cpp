/*
 * Converts between decimal text and integer hundredths. Money and rates share one parser and one
 * formatter, as paise and basis points are both hundredths; the public functions add only their
 * own limits. Bad text gives an empty optional, not an exception.
 */
#include "money.h"

#include <cstdio>

namespace tillwise {

namespace {

// Both prices and rates are "digits[.dd]"; `maxWhole` bounds the integer part so the result
// stays far from int64 overflow.
std::optional<std::int64_t> parseHundredths(std::string_view text, size_t maxWhole)
{
    // Without a point the whole text is the integer part. A second point ends up in the fraction
    // and fails there.
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // Only one side may be missing: ".5" is 50 and "5." is 500, but "." is refused.
    if (whole.empty() && fraction.empty())
        return std::nullopt;
    if (whole.size() > maxWhole || fraction.size() > 2)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : whole) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    std::int64_t cents = 0;
    // Runs for both places even when a digit is missing, so "2.5" gives 50 cents, not 5.
    for (size_t i = 0; i < 2; ++i) {
        cents *= 10;
        if (i < fraction.size()) {
            const char c = fraction[i];
            if (c < '0' || c > '9')
                return std::nullopt;
            cents += c - '0';
        }
    }
    return value * 100 + cents;
}

std::string formatHundredths(std::int64_t value)
{
    const bool negative = value < 0;
    // Adding 1 before negating keeps the smallest int64 from overflowing. The sign is printed
    // apart, or -5 would lose it: its whole part is 0, yet the text is "-0.05".
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100),
                  static_cast<unsigned long long>(magnitude % 100));
    return buffer;
}

} // namespace

std::optional<std::int64_t> parseMoney(std::string_view text)
{
    return parseHundredths(text, 7);
}

std::string formatMoney(std::int64_t paise)
{
    return formatHundredths(paise);
}

std::optional<std::int64_t> parseRate(std::string_view text)
{
    auto value = parseHundredths(text, 3);
    // Three whole digits let "100" in; this check then refuses 100.01 and above.
    if (!value || *value > 10000)
        return std::nullopt;
    return value;
}

std::string formatRate(std::int64_t basisPoints)
{
    return formatHundredths(basisPoints);
}

std::int64_t roundDiv(std::int64_t num, std::int64_t den)
{
    // Integer division cuts toward zero, so negatives are rounded as their mirror image: 7 / 2
    // gives 4 and -7 / 2 gives -4. `den` must be positive.
    if (num >= 0)
        return (num + den / 2) / den;
    return -((-num + den / 2) / den);
}

} // namespace tillwise
