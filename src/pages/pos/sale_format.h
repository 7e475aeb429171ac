#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// How the sale pages write percentages: their shortest form that always shows a fraction (10
/// reads 10.0). Amounts are Money and write themselves.
class SaleFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SaleFormat(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE [[nodiscard]] static QString percent(double value);
};
