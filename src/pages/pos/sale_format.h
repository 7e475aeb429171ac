#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// How the sale pages write figures: amounts with exactly two decimals, percentages in their
/// shortest form that always shows a fraction (10 reads 10.0).
class SaleFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SaleFormat(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE [[nodiscard]] static QString amount(double value);
    Q_INVOKABLE [[nodiscard]] static QString percent(double value);
};
