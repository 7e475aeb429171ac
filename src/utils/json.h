#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

/// The wire JSON: keeps members in the order written and tells integers from reals, and writes
/// whole doubles with a fraction part (150.0), as the back end expects.
using Json = nlohmann::ordered_json;

namespace JsonText {

/// Parses a whole text; nullopt when it is not exactly one JSON value.
[[nodiscard]] std::optional<Json> parse(const QString &text);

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
