#pragma once

#include "utils/json.h"
#include "utils/money.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// One line of an order. Made once and never changed: a change of quantity brings a whole new list
/// of lines.
class OrderDetailsModel
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(int serviceId READ serviceId CONSTANT)
    Q_PROPERTY(QString serviceName READ serviceName CONSTANT)
    Q_PROPERTY(int servicesQuantity READ servicesQuantity CONSTANT)
    Q_PROPERTY(Money amount READ amount CONSTANT)
    Q_PROPERTY(Money price READ price CONSTANT)

public:
    OrderDetailsModel() = default;

    /// A line of an order call's answer: "service_name" and "price".
    [[nodiscard]] static std::optional<OrderDetailsModel> fromJson(const Json &json,
                                                                   QString *error = nullptr);
    /// A line of the sales list: the name from the nested "product", the price from
    /// "services_price".
    [[nodiscard]] static std::optional<OrderDetailsModel>
    fromJsonForOrderWithProductApi(const Json &json, QString *error = nullptr);

    /// The id the order calls send as "itemId" to change this line.
    [[nodiscard]] int serviceId() const { return m_serviceId; }
    [[nodiscard]] QString serviceName() const { return m_serviceName; }
    [[nodiscard]] int servicesQuantity() const { return m_servicesQuantity; }
    [[nodiscard]] Money amount() const { return m_amount; }
    /// The unit price.
    [[nodiscard]] Money price() const { return m_price; }

private:
    int m_serviceId = 0;
    QString m_serviceName;
    int m_servicesQuantity = 0;
    Money m_amount;
    Money m_price;
};
