#include "json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace JsonText {

namespace {

/// Copying and writing a value recurse once per level of nesting, so a hostile answer nested deep
/// enough would overflow the stack; no answer of ours nests more than a handful of levels.
constexpr int maximumDepth = 128;

bool nestsTooDeep(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maximumDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

#ifdef TILLWISE_COUNT_JSON_PARSES
namespace {
int parses = 0;
} // namespace

int parseCount()
{
    return parses;
}
#endif

std::optional<Json> parse(QByteArrayView utf8)
{
#ifdef TILLWISE_COUNT_JSON_PARSES
    ++parses;
#endif
    const std::string_view text(utf8.data(), std::size_t(utf8.size()));
    if (nestsTooDeep(text))
        return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

namespace {

/// The shortest text that reads back as the same double, with ".0" on whole values. The library's
/// own writer (Grisu2) gives a 17th digit for about one double in two thousand.
void writeReal(double value, std::string &out)
{
    if (!std::isfinite(value)) {
        out += "null"; // as the library writes it: JSON has no infinities
        return;
    }
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const double magnitude = std::fabs(value);
    if (std::find(buffer, result.ptr, 'e') != result.ptr && magnitude >= 1e-5 && magnitude < 1e16)
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, result.ptr);
    if (std::find_if(buffer, result.ptr, [](char c) { return c == '.' || c == 'e'; }) == result.ptr)
        out += ".0";
}

void write(const Json &value, std::string &out)
{
    // Strings reach us from QString, so they are valid UTF-8; replace keeps a bad byte from
    // throwing.
    auto text = [](const Json &v) {
        return v.dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto &[key, member] : value.items()) {
            if (!first)
                out += ',';
            first = false;
            out += text(Json(key));
            out += ':';
            write(member, out);
        }
        out += '}';
        break;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json &element : value) {
            if (!first)
                out += ',';
            first = false;
            write(element, out);
        }
        out += ']';
        break;
    }
    case Json::value_t::number_float:
        writeReal(value.get<double>(), out);
        break;
    default:
        out += text(value);
        break;
    }
}

} // namespace

QByteArray serialize(const Json &value)
{
    std::string text;
    write(value, text);
    return QByteArray::fromStdString(text);
}

} // namespace JsonText
