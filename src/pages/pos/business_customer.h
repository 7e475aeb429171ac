#pragma once

#include "utils/capabilities.h"
#include "utils/network_utils.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// The bill page's "Business customer": the GSTIN, name and address a GST invoice names, offered
/// only when the back end issues invoices. The GSTIN is kept as a GSTIN is written (upper case,
/// no spaces) and checked, check character included, as the cashier types; the bill waits until
/// it is either empty or right.
class BusinessCustomer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// Whether the back end issues invoices; without it the section is hidden and nothing is sent.
    Q_PROPERTY(Capabilities *capabilities READ capabilities WRITE setCapabilities NOTIFY
                   capabilitiesChanged)
    Q_PROPERTY(bool offered READ offered NOTIFY capabilitiesChanged)
    Q_PROPERTY(QString gstin READ gstin WRITE setGstin NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    /// Why the GSTIN typed is not one yet; empty while it is empty or right.
    Q_PROPERTY(QString gstinProblem READ gstinProblem NOTIFY changed)
    /// "Valid GSTIN, 29 Karnataka" once it is right.
    Q_PROPERTY(QString gstinNote READ gstinNote NOTIFY changed)
    /// Nothing stands in the bill's way: no GSTIN, or a right one.
    Q_PROPERTY(bool ready READ ready NOTIFY changed)

public:
    explicit BusinessCustomer(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] Capabilities *capabilities() const { return m_capabilities; }
    void setCapabilities(Capabilities *capabilities);
    [[nodiscard]] bool offered() const { return m_capabilities && m_capabilities->invoice(); }

    [[nodiscard]] QString gstin() const { return m_gstin; }
    void setGstin(const QString &typed);
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] QString address() const { return m_address; }
    void setAddress(const QString &address);

    [[nodiscard]] QString gstinProblem() const;
    [[nodiscard]] QString gstinNote() const;
    [[nodiscard]] bool ready() const { return !offered() || gstinProblem().isEmpty(); }

    /// What the bill sends: the texts given, trimmed; nothing when the back end does not issue
    /// invoices.
    [[nodiscard]] BillBuyer billBuyer() const;

    /// Empties the three fields (after a bill, or for another order).
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void capabilitiesChanged();
    void changed();

private:
    QPointer<Capabilities> m_capabilities;
    QMetaObject::Connection m_capabilitiesConnection;
    QString m_gstin;
    QString m_name;
    QString m_address;
};
