#include "json.h"

namespace JsonText {

std::optional<Json> parse(const QString &text)
{
    Json value = Json::parse(text.toStdString(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QByteArray serialize(const Json &value)
{
    // Strings reach us from QString, so they are valid UTF-8; replace keeps a bad byte from
    // throwing.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

} // namespace JsonText
