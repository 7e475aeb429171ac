#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

/// The wire JSON: keeps members in the order written and tells integers from reals, and writes
/// whole doubles with a fraction part (150.0), as the back end expects.
using Json = nlohmann::ordered_json;

namespace JsonText {

/// Parses a whole UTF-8 text; nullopt when it is not exactly one JSON value.
[[nodiscard]] std::optional<Json> parse(QByteArrayView utf8);

#ifdef TILLWISE_COUNT_JSON_PARSES
/// Texts parse() has been given so far; built only into tests that check no answer is read twice.
[[nodiscard]] int parseCount();
#endif

/// The UTF-8 bytes of a value, as sent in a request body.
[[nodiscard]] QByteArray serialize(const Json &value);

[[nodiscard]] inline Json fromQString(const QString &text)
{
    return Json(text.toStdString());
}
[[nodiscard]] inline QString toQString(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace JsonText
