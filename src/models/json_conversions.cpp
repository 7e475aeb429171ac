/*
 * Reads typed values out of one JSON object, keeping the first failure and returning defaults
 * after it. The readers of JsonReader look a member up through find(), then check its type and
 * form, and call fail() when it does not fit. Callers can therefore read a whole record without
 * checks and ask finish() once at the end. The free functions below hold the text grammars for
 * numbers and amounts, and know nothing of readers or messages.
 */
#include "json_conversions.h"

#include <charconv>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;

namespace {

const Json &nullJson()
{
    // Static, because callers keep the reference: a JsonReader made from the result of a failed
    // object() goes on referring to it.
    static const Json null;
    return null;
}

bool isDigit(char c)
{
    // Plain ASCII, whatever the locale, and bytes of UTF-8 beyond ASCII are refused even where
    // char is signed.
    return c >= '0' && c <= '9';
}

} // namespace

// Keeps a reference to `object`, not a copy, so the JSON must outlive the reader. Anything but an
// object fails it at once, which keeps find() from searching such a value.
JsonReader::JsonReader(const Json &object, QString what) : m_object(object), m_what(std::move(what))
{
    if (!m_object.is_object())
        m_error = u"%1 is not a JSON object"_s.arg(m_what);
}

bool JsonReader::finish(QString *error) const
{
    // Written on success too: the caller's string is then made empty.
    if (error)
        *error = m_error;
    return ok();
}

void JsonReader::fail(const QString &why)
{
    // The first failure wins; later ones are often just its consequences. The text can't be empty
    // because of the ": ", so ok() turns false for certain.
    if (ok())
        m_error = u"%1: %2"_s.arg(m_what, why);
}

void JsonReader::adopt(const JsonReader &nested)
{
    if (ok() && !nested.ok())
        m_error = nested.error();
}

const Json *JsonReader::find(const char *key) const
{
    // A null pointer means either a failed reader or an absent key, so callers ask ok() before
    // they judge the pointer.
    if (!ok())
        return nullptr;
    const auto it = m_object.find(key);
    return it == m_object.end() ? nullptr : &*it;
}

int JsonReader::integer(const char *key)
{
    const Json *value = find(key);
    if (!ok())
        return 0;
    if (!value || !value->is_number_integer()) {
        fail(u"\"%1\" must be a JSON integer"_s.arg(QLatin1StringView(key)));
        return 0;
    }
    // Unsigned values are compared as unsigned: read as signed, one above the 64-bit signed
    // maximum would turn negative. 2147483647 passes and 2147483648 is out of range.
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        if (n <= std::uint64_t(std::numeric_limits<int>::max()))
            return int(n);
    } else {
        const auto n = value->get<std::int64_t>();
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
    }
    fail(u"\"%1\" is out of range"_s.arg(QLatin1StringView(key)));
    return 0;
}

int JsonReader::count(const char *key)
{
    const int n = integer(key);
    // The negative number is still returned; it is the failed reader that keeps the record from
    // being made.
    if (ok() && n < 0)
        fail(u"\"%1\" must not be negative"_s.arg(QLatin1StringView(key)));
    return n;
}

int JsonReader::integerFromText(const char *key)
{
    const Json *value = find(key);
    if (!ok() || !value || value->is_null())
        return 0;
    if (value->is_string()) {
        if (auto n = JsonConversions::parseDecimalInteger(value->get_ref<const std::string &>()))
            return *n;
    }
    fail(u"\"%1\" must be a string holding a decimal integer"_s.arg(QLatin1StringView(key)));
    return 0;
}

double JsonReader::requiredRealFromText(const char *key)
{
    const Json *value = find(key);
    if (!ok())
        return 0;
    if (value && value->is_string()) {
        if (auto n = JsonConversions::parseDecimalNumber(value->get_ref<const std::string &>()))
            return *n;
    }
    fail(u"\"%1\" must be a string holding a decimal number"_s.arg(QLatin1StringView(key)));
    return 0;
}

Money JsonReader::moneyFromText(const char *key)
{
    const Json *value = find(key);
    if (!ok() || !value || value->is_null())
        return {};
    return requiredMoneyFromText(key);
}

Money JsonReader::requiredMoneyFromText(const char *key)
{
    const Json *value = find(key);
    if (!ok())
        return {};
    if (value && value->is_string()) {
        if (auto money =
                Money::fromText(JsonText::toQString(value->get_ref<const std::string &>())))
            return *money;
    }
    fail(u"\"%1\" must be a string holding a decimal amount"_s.arg(QLatin1StringView(key)));
    return {};
}

Money JsonReader::amount(const char *key)
{
    const Json *value = find(key);
    if (!ok())
        return {};
    if (value) {
        if (auto money = JsonConversions::twoDecimalAmount(*value))
            return *money;
    }
    // What the message shows: a string without quotes, another value as JSON, cut to 40 characters
    // so that a huge member can't flood the error.
    const QString shown = value && value->is_string()
                              ? JsonText::toQString(value->get_ref<const std::string &>()).left(40)
                              : (value ? JsonText::toQString(value->dump()).left(40) : u"(none)"_s);
    fail(u"\"%1\" must be an amount with two decimals, not \"%2\""_s.arg(QLatin1StringView(key),
                                                                         shown));
    return {};
}

Money JsonReader::moneyFromNumber(const char *key)
{
    const Json *value = find(key);
    if (!ok())
        return {};
    if (value && value->is_number()) {
        if (auto money = Money::fromDouble(value->get<double>()))
            return *money;
    }
    fail(u"\"%1\" must be a JSON number holding an amount"_s.arg(QLatin1StringView(key)));
    return {};
}

QString JsonReader::text(const char *key)
{
    const Json *value = find(key);
    if (!ok())
        return {};
    if (!value || !value->is_string()) {
        fail(u"\"%1\" must be a JSON string"_s.arg(QLatin1StringView(key)));
        return {};
    }
    return JsonText::toQString(value->get_ref<const std::string &>());
}

QString JsonReader::text(const char *key, const QString &fallback)
{
    const Json *value = find(key);
    // A reader that has already failed gives an empty string, not the fallback.
    if (!ok())
        return {};
    if (!value || value->is_null())
        return fallback;
    return text(key);
}

QString JsonReader::anyAsText(const char *key)
{
    const Json *value = find(key);
    if (!ok())
        return {};
    if (!value || value->is_null())
        return u"null"_s;
    if (value->is_string())
        return JsonText::toQString(value->get_ref<const std::string &>());
    return QString::fromUtf8(JsonText::serialize(*value));
}

const Json &JsonReader::object(const char *key)
{
    const Json *value = find(key);
    if (!ok())
        return nullJson();
    if (!value || !value->is_object()) {
        fail(u"\"%1\" must be a JSON object"_s.arg(QLatin1StringView(key)));
        return nullJson();
    }
    return *value;
}

const Json &JsonReader::array(const char *key)
{
    const Json *value = find(key);
    if (!ok())
        return nullJson();
    if (!value || !value->is_array()) {
        fail(u"\"%1\" must be a JSON array"_s.arg(QLatin1StringView(key)));
        return nullJson();
    }
    return *value;
}

const Json &JsonReader::member(const char *key)
{
    const Json *value = find(key);
    if (!ok())
        return nullJson();
    // The null returned for a missing member looks like a real null; ok() tells them apart.
    if (!value) {
        fail(u"\"%1\" is missing"_s.arg(QLatin1StringView(key)));
        return nullJson();
    }
    return *value;
}

namespace JsonConversions {

std::optional<int> parseDecimalInteger(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Refuses empty text and a lone sign, so text[0] below exists.
    if (i == text.size())
        return std::nullopt;
    // Needed before the '+' is skipped: "+-5" would otherwise reach from_chars as "-5" and pass.
    for (std::size_t j = i; j < text.size(); ++j) {
        if (!isDigit(text[j]))
            return std::nullopt;
    }
    // from_chars takes a '-' but not a '+'.
    const char *first = text.data() + (text[0] == '+' ? 1 : 0);
    int value = 0;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // "2147483648" has the right form but does not fit an int, and from_chars reports that as an
    // error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<double> parseDecimalNumber(std::string_view text)
{
    // Checked by hand first: the number parsers of the libraries all accept more than this.
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, ++digits;
    }
    // Digits are counted on both sides of the point, so "5." and ".5" pass while "." and a lone
    // sign do not.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < n && isDigit(text[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;

    double value = 0;
    // Starts after the sign, which from_chars would refuse if it were a '+'; a minus is put back
    // at the end. "1e999" fits the grammar but is out of range, so it gives nothing.
    const auto [end, error] = std::from_chars(text.data() + start, text.data() + n, value);
    if (error != std::errc() || end != text.data() + n)
        return std::nullopt;
    return text[0] == '-' ? -value : value;
}

std::optional<Money> twoDecimalAmount(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    // An optional minus, one to thirteen digits, a point and exactly two decimals.
    const std::string &text = value.get_ref<const std::string &>();
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::size_t point = text.find('.');
    // For "-3.00" the sign is 1, the point at 2 and the size 5, which is 2 + 3, so it passes.
    // ".50" has no digit before the point, and "3.0" is one character short.
    if (point == std::string::npos || point == sign || point - sign > 13 ||
        text.size() != point + 3)
        return std::nullopt;
    // A second point or a leading '+' is no digit and ends here. What remains is ASCII, so
    // fromLatin1 is exact.
    for (std::size_t i = sign; i < text.size(); ++i) {
        if (i != point && !isDigit(text[i]))
            return std::nullopt;
    }
    return Money::fromText(QString::fromLatin1(text));
}

} // namespace JsonConversions
