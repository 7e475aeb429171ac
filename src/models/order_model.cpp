/*
 * Builds orders, copies them and offers their lines to QML. Orders come out of create(), as the
 * constructor is private, and fromJson() converts everything before it makes one, so a failed read
 * leaves no object behind. The lines live in a plain list; the list model is made from it on first
 * request, and setOrderDetailsList() keeps the two in step.
 */
#include "order_model.h"

#include "json_conversions.h"

#include <QQmlEngine>

using namespace Qt::StringLiterals;

OrderModel::OrderModel()
{
    // QML reads orders but never owns them; the shared pointers do.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

OrderModel::~OrderModel() = default;

QSharedPointer<OrderModel> OrderModel::create()
{
    // Deleted later, not at once: the last pointer may drop while QML still evaluates a binding.
    return QSharedPointer<OrderModel>(new OrderModel, &QObject::deleteLater);
}

QSharedPointer<OrderModel> OrderModel::clone() const
{
    auto copy = create();
    copy->m_data = m_data;
    // The list model is not shared: the copy starts without one and makes its own on demand, so
    // new lines in one order do not show up in the other.
    copy->setOrderDetailsList(m_orderDetailsList);
    return copy;
}

QSharedPointer<OrderModel> OrderModel::fromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"order"_s);
    const QString saleNo = read.text("sale_no");
    JsonReader customer(read.object("cust"), u"order's customer"_s);
    const QString contact = customer.text("contact");
    const QString name = customer.text("name");
    read.adopt(customer);
    const QString status = read.text("status");
    // The figures the back end stored, as they stand: a past order is never recomputed here.
    const Money total = read.requiredMoneyFromText("total_amount");
    const Money subTotal = read.requiredMoneyFromText("sub_total");
    const Money tax = read.requiredMoneyFromText("tds_amount");
    const double discountPercent = read.requiredRealFromText("discount_percent");
    const Money discountTotal = read.requiredMoneyFromText("discount_total");
    const QString payType = read.text("pay_by", QString());
    const Json &lines = read.array("saleToOrderServices");
    if (!read.finish(error))
        return {};
    QString lineError;
    // Lines are converted only after finish() has passed, so a fault in the header is reported
    // before one in a line.
    auto details = listFromJson<OrderDetailsModel>(
        lines, &lineError, &OrderDetailsModel::fromJsonForOrderWithProductApi);
    if (!details) {
        if (error)
            *error = u"order: \"saleToOrderServices\" %1"_s.arg(lineError);
        return {};
    }

    auto order = create();
    // Filled by position, so the values must follow the member order of OrderData. Neighbours
    // share types: swapping total and subTotal would still compile.
    order->m_data = {saleNo, contact,         name,          status, total, subTotal,
                     tax,    discountPercent, discountTotal, payType};
    order->setOrderDetailsList(*std::move(details));
    return order;
}

RecordListModel *OrderModel::orderDetailsModel() const
{
    // The pointer is mutable so that this const getter can fill it. Later calls return the same
    // model, as the CONSTANT property requires.
    if (!m_orderDetailsModel) {
        m_orderDetailsModel =
            RecordListModel::of<OrderDetailsModel>("serviceId", const_cast<OrderModel *>(this));
        m_orderDetailsModel->setRecords(m_orderDetailsList);
    }
    return m_orderDetailsModel;
}

void OrderModel::setOrderDetailsList(QList<OrderDetailsModel> lines)
{
    // The model below is given the member, because `lines` has been moved from.
    m_orderDetailsList = std::move(lines);
    if (m_orderDetailsModel)
        m_orderDetailsModel->setRecords(m_orderDetailsList);
}
