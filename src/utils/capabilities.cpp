#include "capabilities.h"

#include "app_services.h"
#include "auth_utils.h"
#include "network_utils.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCapabilities, "tillwise.capabilities")

Capabilities::Capabilities(NetworkUtils &network, QObject *parent)
    : QObject(parent), m_network(network)
{
    connect(&network.auth(), &AuthUtils::authKeyChanged, this, [this] {
        if (m_network.auth().currentAuthKey().isEmpty()) {
            ++m_asked;
            setInvoice(false);
        } else {
            refresh();
        }
    });
}

Capabilities *Capabilities::create(QQmlEngine *engine, QJSEngine *)
{
    return AppServices::resolve<Capabilities>(engine);
}

bool Capabilities::offersInvoice(const RawResponse &answer)
{
    if (answer.statusCode < 200 || answer.statusCode > 299)
        return false;
    const auto body = JsonText::parse(answer.body);
    if (!body || !body->is_object())
        return false;
    const auto member = body->find("invoice");
    return member != body->end() && member->is_boolean() && member->get<bool>();
}

void Capabilities::refresh()
{
    const quint64 question = ++m_asked;
    // Until the answer is in, the till offers nothing extra.
    setInvoice(false);
    m_network.getCapabilities(this, [this, question](const NetworkUtils::Raw &outcome) {
        if (question != m_asked)
            return;
        const bool invoice = outcome.hasValue() && offersInvoice(outcome.value());
        if (!outcome.hasValue())
            qCInfo(lcCapabilities)
                << "no extras: the back end could not be asked:" << outcome.reason();
        else
            qCInfo(lcCapabilities)
                << "back end answered" << outcome.value().statusCode << "invoices:" << invoice;
        setInvoice(invoice);
    });
}

void Capabilities::setInvoice(bool invoice)
{
    if (m_invoice == invoice)
        return;
    m_invoice = invoice;
    Q_EMIT changed();
}
