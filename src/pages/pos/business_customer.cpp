/*
 * Holds the buyer details typed for a bill and hands them over through billBuyer(), but only while
 * invoices are offered. Each setter signals only a real change, and the GSTIN is normalized before
 * it is compared and stored, so its problem and note are worked out from the stored form.
 */
#include "business_customer.h"

#include "utils/gstin.h"

using namespace Qt::StringLiterals;

void BusinessCustomer::setCapabilities(Capabilities *capabilities)
{
    if (m_capabilities == capabilities)
        return;
    disconnect(m_capabilitiesConnection);
    m_capabilities = capabilities;
    if (capabilities) {
        m_capabilitiesConnection = connect(capabilities, &Capabilities::changed, this, [this] {
            Q_EMIT capabilitiesChanged();
            // Whether the bill is ready depends on the offer as well as the fields, so both
            // signals are needed.
            Q_EMIT changed();
        });
    }
    Q_EMIT capabilitiesChanged();
    Q_EMIT changed();
}

void BusinessCustomer::setGstin(const QString &typed)
{
    const QString gstin = Gstin::normalized(typed);
    if (m_gstin == gstin)
        return;
    m_gstin = gstin;
    Q_EMIT changed();
}

void BusinessCustomer::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void BusinessCustomer::setAddress(const QString &address)
{
    if (m_address == address)
        return;
    m_address = address;
    Q_EMIT changed();
}

QString BusinessCustomer::gstinProblem() const
{
    return Gstin::problem(m_gstin);
}

QString BusinessCustomer::gstinNote() const
{
    if (!Gstin::isValid(m_gstin))
        return {};
    // The first two characters are the state code; validity was checked above, so they are there
    // to take.
    const QString state = Gstin::stateName(m_gstin.first(2));
    return state.isEmpty() ? u"Valid GSTIN"_s
                           : u"Valid GSTIN, %1 %2"_s.arg(m_gstin.first(2), state);
}

BillBuyer BusinessCustomer::billBuyer() const
{
    if (!offered())
        return {};
    return {m_gstin, m_name.trimmed(), m_address.trimmed()};
}

void BusinessCustomer::clear()
{
    if (m_gstin.isEmpty() && m_name.isEmpty() && m_address.isEmpty())
        return;
    m_gstin.clear();
    m_name.clear();
    m_address.clear();
    Q_EMIT changed();
}
