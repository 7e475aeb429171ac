#pragma once

#include "listmodels/record_list_model.h"
#include "models/order_details_model.h"
#include "models/sale_status.h"
#include "utils/json.h"
#include "utils/money.h"

#include <QEnableSharedFromThis>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QtQml/qqmlregistration.h>

/// An order's header, customer, status, totals and pay type: everything but its lines, copied
/// and replaced as one.
struct OrderData
{
    QString saleNo;
    QString customerContact;
    QString customerName;
    /// As the back end wrote it: "draft", "invoiced", "cancelled", or empty while no order is open.
    QString saleStatus;
    Money totalAmount;
    Money subTotal;
    Money taxAmount;
    /// A rate, not an amount: 10 for 10 %.
    double discountPercent = 0;
    Money discountTotal;
    /// "cash", "card" or "upi"; empty for a past order that names none.
    QString payType = QStringLiteral("cash");
};

/// An order (a sale): header, customer, status, totals, pay type and lines.
///
/// Unlike the other records an order has an identity: the sales list makes one per past order, and
/// loading one into the till hands that very object to PosProvider, which from then on changes it
/// in place, so the sales list shows the changes. Orders therefore live in a QSharedPointer (made
/// by create() or fromJson()); whoever shows an order holds the pointer, and QML gets the object
/// itself (never owned by the engine). Only the till's order holder changes an order, through
/// setData() and setOrderDetailsList(), and it emits changed() for every change it makes.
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

    [[nodiscard]] const OrderData &data() const { return m_data; }
    /// Replaces header, status and figures; the lines stay. The caller emits changed().
    void setData(OrderData data) { m_data = std::move(data); }
    /// Replaces the lines, and the list model's rows with them. The caller emits changed().
    void setOrderDetailsList(QList<OrderDetailsModel> lines);

    [[nodiscard]] QString saleNo() const { return m_data.saleNo; }
    [[nodiscard]] QString customerContact() const { return m_data.customerContact; }
    [[nodiscard]] QString customerName() const { return m_data.customerName; }
    [[nodiscard]] QString saleStatus() const { return m_data.saleStatus; }
    [[nodiscard]] SaleStatus status() const { return saleStatusFromText(m_data.saleStatus); }
    /// Only a draft may be changed, billed or cancelled.
    [[nodiscard]] bool isDraft() const { return status() == SaleStatus::Draft; }
    /// Only an invoiced sale has a receipt or an invoice to print.
    [[nodiscard]] bool isInvoiced() const { return status() == SaleStatus::Invoiced; }
    [[nodiscard]] bool isCancelled() const { return status() == SaleStatus::Cancelled; }
    [[nodiscard]] Money totalAmount() const { return m_data.totalAmount; }
    [[nodiscard]] Money subTotal() const { return m_data.subTotal; }
    [[nodiscard]] Money taxAmount() const { return m_data.taxAmount; }
    [[nodiscard]] double discountPercent() const { return m_data.discountPercent; }
    [[nodiscard]] Money discountTotal() const { return m_data.discountTotal; }
    [[nodiscard]] QString payType() const { return m_data.payType; }
    [[nodiscard]] QList<OrderDetailsModel> orderDetailsList() const { return m_orderDetailsList; }
    /// Made when first asked for, so that orders nobody shows cost no model.
    [[nodiscard]] RecordListModel *orderDetailsModel() const;

Q_SIGNALS:
    void changed();

private:
    OrderModel();

    OrderData m_data;
    QList<OrderDetailsModel> m_orderDetailsList;
    mutable RecordListModel *m_orderDetailsModel = nullptr;
};
