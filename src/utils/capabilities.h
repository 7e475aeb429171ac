#pragma once

#include "request_handle.h"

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
    /// A bill may be paid in several tenders, with change for cash.
    Q_PROPERTY(bool tenders READ tenders NOTIFY changed)
    /// Goods may be taken back against a credit note.
    Q_PROPERTY(bool returns READ returns NOTIFY changed)
    /// Accounts are cashiers or managers, and some actions need a manager's approval.
    Q_PROPERTY(bool roles READ roles NOTIFY changed)
    /// Each till works in shifts with a float and a cash count.
    Q_PROPERTY(bool shifts READ shifts NOTIFY changed)
    /// X and Z reports of the business day.
    Q_PROPERTY(bool reports READ reports NOTIFY changed)
    /// The dashboard's figures ("pos/summary").
    Q_PROPERTY(bool summary READ summary NOTIFY changed)

public:
    /// One extra a back end may offer, named in the answer by its key.
    enum class Extra
    {
        Invoice = 0x01,
        Tenders = 0x02,
        Returns = 0x04,
        Roles = 0x08,
        Shifts = 0x10,
        Reports = 0x20,
        Summary = 0x40,
    };
    Q_DECLARE_FLAGS(Extras, Extra)

    /// Asks whenever the auth record gets a key, forgets when it loses it.
    Capabilities(NetworkUtils &network, QObject *parent);
    static Capabilities *create(QQmlEngine *engine, QJSEngine *);

    [[nodiscard]] bool invoice() const { return m_extras.testFlag(Extra::Invoice); }
    [[nodiscard]] bool tenders() const { return m_extras.testFlag(Extra::Tenders); }
    [[nodiscard]] bool returns() const { return m_extras.testFlag(Extra::Returns); }
    [[nodiscard]] bool roles() const { return m_extras.testFlag(Extra::Roles); }
    [[nodiscard]] bool shifts() const { return m_extras.testFlag(Extra::Shifts); }
    [[nodiscard]] bool reports() const { return m_extras.testFlag(Extra::Reports); }
    [[nodiscard]] bool summary() const { return m_extras.testFlag(Extra::Summary); }

    /// Reads an answer: no extra unless it is a 2xx JSON object naming it as true.
    [[nodiscard]] static Extras offered(const RawResponse &answer);
    [[nodiscard]] static bool offersInvoice(const RawResponse &answer)
    {
        return offered(answer).testFlag(Extra::Invoice);
    }

    /// Asks the back end now (a sign-in does this on its own).
    void refresh();

Q_SIGNALS:
    void changed();

private:
    void setExtras(Extras extras);

    NetworkUtils &m_network;
    /// Counts the questions asked, so an answer to an older one (before a sign-out) is dropped.
    quint64 m_asked = 0;
    RequestHandle m_request;
    Extras m_extras;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Capabilities::Extras)
