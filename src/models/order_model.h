#pragma once

#include "listmodels/record_list_model.h"
#include "models/order_details_model.h"
#include "utils/json.h"
#include "utils/money.h"

#include <QEnableSharedFromThis>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QtQml/qqmlregistration.h>

/// An order (a sale): header, customer, status, totals, pay type and lines.
///
/// Unlike the other records an order has an identity: the sales list makes one per past order, and
/// loading one into the till hands that very object to PosProvider, which from then on changes it
/// in place, so the sales list shows the changes. Orders therefore live in a QSharedPointer (made
/// by create() or fromJson()); whoever shows an order holds the pointer, and QML gets the object
/// itself (never owned by the engine). Only PosProvider changes an order, and it emits changed()
/// for every change it makes.
class OrderModel : public QObject, public QEnableSharedFromThis<OrderModel>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Orders come from the back end")
    Q_PROPERTY(QString saleNo READ saleNo NOTIFY changed)
    Q_PROPERTY(QString customerContact READ customerContact NOTIFY changed)
    Q_PROPERTY(QString customerName READ customerName NOTIFY changed)
    Q_PROPERTY(QString saleStatus READ saleStatus NOTIFY changed)
    Q_PROPERTY(Money totalAmount READ totalAmount NOTIFY changed)
    Q_PROPERTY(Money subTotal READ subTotal NOTIFY changed)
    Q_PROPERTY(Money taxAmount READ taxAmount NOTIFY changed)
    Q_PROPERTY(double discountPercent READ discountPercent NOTIFY changed)
    Q_PROPERTY(Money discountTotal READ discountTotal NOTIFY changed)
    Q_PROPERTY(QString payType READ payType NOTIFY changed)
    /// The lines (OrderDetailsModel records) as a list model, for QML.
    Q_PROPERTY(RecordListModel *orderDetailsList READ orderDetailsModel CONSTANT)

public:
    /// The empty order: no sale number, status empty, totals 0, pay type "cash", no lines.
    [[nodiscard]] static QSharedPointer<OrderModel> create();
    /// An order of the sales list; null (and why, in `error`) when a member breaks its conversion.
    [[nodiscard]] static QSharedPointer<OrderModel> fromJson(const Json &json,
                                                             QString *error = nullptr);
    /// A new order with the same fields.
    [[nodiscard]] QSharedPointer<OrderModel> clone() const;

    ~OrderModel() override;

    [[nodiscard]] QString saleNo() const { return m_saleNo; }
    [[nodiscard]] QString customerContact() const { return m_customerContact; }
    [[nodiscard]] QString customerName() const { return m_customerName; }
    /// "draft", "invoiced", "cancelled", or empty while no order is open.
    [[nodiscard]] QString saleStatus() const { return m_saleStatus; }
    [[nodiscard]] Money totalAmount() const { return m_totalAmount; }
    [[nodiscard]] Money subTotal() const { return m_subTotal; }
    [[nodiscard]] Money taxAmount() const { return m_taxAmount; }
    /// A rate, not an amount: 10 for 10 %.
    [[nodiscard]] double discountPercent() const { return m_discountPercent; }
    [[nodiscard]] Money discountTotal() const { return m_discountTotal; }
    /// "cash", "card" or "upi"; empty for a past order that names none.
    [[nodiscard]] QString payType() const { return m_payType; }
    [[nodiscard]] QList<OrderDetailsModel> orderDetailsList() const { return m_orderDetailsList; }
    /// Made when first asked for, so that orders nobody shows cost no model.
    [[nodiscard]] RecordListModel *orderDetailsModel() const;

Q_SIGNALS:
    void changed();

private:
    friend class PosProvider;
    OrderModel();
    void setOrderDetailsList(QList<OrderDetailsModel> lines);

    QString m_saleNo;
    QString m_customerContact;
    QString m_customerName;
    QString m_saleStatus;
    Money m_totalAmount;
    Money m_subTotal;
    Money m_taxAmount;
    double m_discountPercent = 0;
    Money m_discountTotal;
    QString m_payType = QStringLiteral("cash");
    QList<OrderDetailsModel> m_orderDetailsList;
    mutable RecordListModel *m_orderDetailsModel = nullptr;
};
