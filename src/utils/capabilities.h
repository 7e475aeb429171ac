#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class NetworkUtils;
class QQmlEngine;
class QJSEngine;
struct RawResponse;

/// What the back end offers beyond the base routes, asked once per sign-in ("pos/capabilities").
/// A back end that does not know the route (404), any other failure or an answer that is not an
/// object of booleans counts as one that offers nothing, and the till behaves as the base routes
/// alone allow. Forgotten when the cashier signs out.
class Capabilities : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// The back end issues GST invoices ("pos/invoice", a buyer on the bill).
    Q_PROPERTY(bool invoice READ invoice NOTIFY changed)

public:
    /// Asks whenever the auth record gets a key, forgets when it loses it.
    Capabilities(NetworkUtils &network, QObject *parent);
    static Capabilities *create(QQmlEngine *engine, QJSEngine *);

    [[nodiscard]] bool invoice() const { return m_invoice; }

    /// Reads an answer; false for every extra unless it is a 2xx JSON object naming it as true.
    [[nodiscard]] static bool offersInvoice(const RawResponse &answer);

    /// Asks the back end now (a sign-in does this on its own).
    void refresh();

Q_SIGNALS:
    void changed();

private:
    void setInvoice(bool invoice);

    NetworkUtils &m_network;
    /// Counts the questions asked, so an answer to an older one (before a sign-out) is dropped.
    quint64 m_asked = 0;
    bool m_invoice = false;
};
