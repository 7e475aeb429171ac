#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// How one order's row reads: the status badge's colour, which buttons an order's status allows,
/// and the discount percentage as the row writes it. Amounts are Money and write themselves.
class SalesWidgetRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SalesWidgetRules(QObject *parent = nullptr) : QObject(parent) {}

    /// Red for "cancelled", blue for "invoiced", green for anything else.
    Q_INVOKABLE [[nodiscard]] static QColor badgeColor(const QString &saleStatus);
    /// Only an invoiced order has a receipt to print.
    Q_INVOKABLE [[nodiscard]] static bool canPrint(const QString &saleStatus);
    /// Only a draft can be taken up again at the till.
    Q_INVOKABLE [[nodiscard]] static bool canLoad(const QString &saleStatus);
    /// A percentage in its shortest form that reads back the same, whole values with ".0".
    Q_INVOKABLE [[nodiscard]] static QString percent(double value);
    /// "Pay By-" and the pay type, nothing after the dash when the order names none.
    Q_INVOKABLE [[nodiscard]] static QString payBy(const QString &payType);
};
