#include "json_conversions.h"

#include <cmath>

#include <charconv>
#include <limits>
#include <string>

using namespace Qt::StringLiterals;

namespace {

const Json &nullJson()
{
    static const Json null;
    return null;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

JsonReader::JsonReader(const Json &object, QString what) : m_object(object), m_what(std::move(what))
{
    if (!m_object.is_object())
        m_error = u"%1 is not a JSON object"_s.arg(m_what);
}

bool JsonReader::finish(QString *error) const
{
    if (error)
        *error = m_error;
    return ok();
}

void JsonReader::fail(const QString &why)
{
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

int JsonReader::integerFromText(const char *key)
{
    const Json *value = find(key);
    if (!ok() || !value || value->is_null())
        return 0;
    if (value->is_string()) {
        if (auto n = JsonConversions::parseDecimalInteger(
                JsonText::toQString(value->get_ref<const std::string &>())))
            return *n;
    }
    fail(u"\"%1\" must be a string holding a decimal integer"_s.arg(QLatin1StringView(key)));
    return 0;
}

double JsonReader::realFromText(const char *key)
{
    const Json *value = find(key);
    if (!ok() || !value || value->is_null())
        return 0;
    return requiredRealFromText(key);
}

double JsonReader::requiredRealFromText(const char *key)
{
    const Json *value = find(key);
    if (!ok())
        return 0;
    if (value && value->is_string()) {
        if (auto n = JsonConversions::parseDecimalNumber(
                JsonText::toQString(value->get_ref<const std::string &>())))
            return *n;
    }
    fail(u"\"%1\" must be a string holding a decimal number"_s.arg(QLatin1StringView(key)));
    return 0;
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
    if (!value) {
        fail(u"\"%1\" is missing"_s.arg(QLatin1StringView(key)));
        return nullJson();
    }
    return *value;
}

namespace JsonConversions {

std::optional<int> parseDecimalInteger(const QString &text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j) {
        if (!isDigit(text[j]))
            return std::nullopt;
    }
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<double> parseDecimalNumber(const QString &text)
{
    // Checked by hand first: the number parsers of the libraries all accept more than this.
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype start = i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && isDigit(text[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;

    const std::string ascii = text.mid(start).toStdString();
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size())
        return std::nullopt;
    return text.startsWith(u'-') ? -value : value;
}

double roundHalfAwayFromZero(double value, int places)
{
    if (!std::isfinite(value))
        return value;
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer,
                                            value < 0 ? -value : value, std::chars_format::fixed);
    if (error != std::errc())
        return value;
    std::string digits(buffer, end);
    const auto dot = digits.find('.');
    if (dot == std::string::npos || digits.size() - dot - 1 <= std::size_t(places))
        return value;
    const bool up = digits[dot + 1 + places] >= '5';
    digits.resize(dot + 1 + places);
    if (up) {
        // Carry through the digits, skipping the point; a carry out of the top adds a digit.
        std::size_t i = digits.size();
        bool carry = true;
        while (carry && i-- > 0) {
            if (digits[i] == '.')
                continue;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                carry = false;
            }
        }
        if (carry)
            digits.insert(digits.begin(), '1');
    }
    double rounded = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
    return value < 0 ? -rounded : rounded;
}

} // namespace JsonConversions
