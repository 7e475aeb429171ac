#include "refusal_message.h"

QString refusalMessage(const Json &answer)
{
    const Json *object = &answer;
    if (answer.is_array() && !answer.empty())
        object = &answer[0];
    if (!object->is_object())
        return {};
    for (const char *key : {"message", "msg"}) {
        const auto it = object->find(key);
        if (it != object->end() && it->is_string()) {
            const QString text = JsonText::toQString(it->get<std::string>()).trimmed();
            if (!text.isEmpty())
                return text.left(200);
        }
    }
    return {};
}
