/*
 * Asks the back end which optional features it has and keeps the answer as a set of flags. A
 * change of auth key starts it: an empty key clears the flags, another key runs refresh(), whose
 * answer passes through offered() to setExtras(). m_asked numbers the questions, and only an
 * answer carrying the latest number is used.
 */
#include "capabilities.h"

#include "app_services.h"
#include "auth_utils.h"
#include "network_utils.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCapabilities, "tillwise.capabilities")

Capabilities::Capabilities(NetworkUtils &network, QObject *parent)
    : QObject(parent), m_network(network)
{
    // Reacts to changes only: a key already known at construction asks nothing until refresh() is
    // called.
    connect(&network.auth(), &AuthUtils::authKeyChanged, this, [this] {
        if (m_network.auth().currentAuthKey().isEmpty()) {
            // Makes a pending answer outdated, which would otherwise bring extras back after the
            // sign-out.
            ++m_asked;
            setExtras({});
        } else {
            refresh();
        }
    });
}

Capabilities *Capabilities::create(QQmlEngine *engine, QJSEngine *)
{
    return AppServices::resolve<Capabilities>(engine);
}

Capabilities::Extras Capabilities::offered(const RawResponse &answer)
{
    static constexpr std::pair<const char *, Extra> keys[] = {
        {"invoice", Extra::Invoice}, {"tenders", Extra::Tenders}, {"returns", Extra::Returns},
        {"roles", Extra::Roles},     {"shifts", Extra::Shifts},   {"reports", Extra::Reports},
        {"summary", Extra::Summary},
    };
    if (answer.statusCode < 200 || answer.statusCode > 299)
        return {};
    const auto &body = answer.json;
    if (!body || !body->is_object())
        return {};
    Extras extras;
    for (const auto &[key, extra] : keys) {
        const auto member = body->find(key);
        // Only a real true counts: {"invoice": true, "tenders": 1, "roles": false} gives 0x01.
        if (member != body->end() && member->is_boolean() && member->get<bool>())
            extras |= extra;
    }
    return extras;
}

void Capabilities::refresh()
{
    const quint64 question = ++m_asked;
    // Until the answer is in, the till offers nothing extra.
    setExtras({});
    m_request.abort(); // superseded
    m_request = m_network.getCapabilities(this, [this, question](const NetworkUtils::Raw &outcome) {
        if (question != m_asked)
            return;
        const Extras extras = outcome.hasValue() ? offered(outcome.value()) : Extras();
        if (!outcome.hasValue())
            qCInfo(lcCapabilities)
                << "no extras: the back end could not be asked:" << outcome.reason();
        else
            qCInfo(lcCapabilities) << "back end answered" << outcome.value().statusCode
                                   << "extras:" << Qt::hex << extras.toInt();
        setExtras(extras);
    });
}

void Capabilities::setExtras(Extras extras)
{
    // From 0x03, a refresh() answered with 0x03 emits changed() twice, on emptying and on
    // refilling.
    if (m_extras == extras)
        return;
    m_extras = extras;
    Q_EMIT changed();
}
