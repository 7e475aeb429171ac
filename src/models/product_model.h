/*
 * Holds one catalogue product as a plain value that C++ copies and QML reads through properties.
 * The fields are private and have getters but no setters, so fromJson() is what fills them, and an
 * edited product arrives as a new value in place of the old one.
 */
#pragma once

#include "utils/json.h"
#include "utils/money.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// One product of the catalogue. `configProductId` is the id an order line is added by and the
/// product is deleted by; `productId` is the id it is updated by. Immutable once made.
class ProductsModel
{
    // A gadget has properties but no signals, so a binding cannot be told that a value changed.
    // That is why the properties are CONSTANT; a setter added here would leave QML showing old
    // values.
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(int productId READ productId CONSTANT)
    Q_PROPERTY(int configProductId READ configProductId CONSTANT)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString productDescription READ productDescription CONSTANT)
    Q_PROPERTY(Money productPrice READ productPrice CONSTANT)
    /// The price as a tile shows it: shortest form with a fraction ("120.0", "99.5").
    Q_PROPERTY(QString productPriceText READ productPriceText CONSTANT)
    Q_PROPERTY(QString productHsnCode READ productHsnCode CONSTANT)
    Q_PROPERTY(QString productSku READ productSku CONSTANT)
    Q_PROPERTY(int categoryId READ categoryId CONSTANT)
    Q_PROPERTY(QString categoryName READ categoryName CONSTANT)
    Q_PROPERTY(int unitId READ unitId CONSTANT)
    Q_PROPERTY(QString unitShortForm READ unitShortForm CONSTANT)
    Q_PROPERTY(QString barcode READ barcode CONSTANT)

public:
    // Gives ids of 0, empty texts and a default Money. Being public, it also lets Qt's meta-type
    // system construct a value.
    ProductsModel() = default;

    // Failure shows as nullopt, not as a product with default fields, so test the result before
    // using it; `error` can be left out when the reason is not needed.
    [[nodiscard]] static std::optional<ProductsModel> fromJson(const Json &json,
                                                               QString *error = nullptr);

    [[nodiscard]] int productId() const { return m_productId; }
    [[nodiscard]] int configProductId() const { return m_configProductId; }
    [[nodiscard]] QString productName() const { return m_productName; }
    [[nodiscard]] QString productDescription() const { return m_productDescription; }
    [[nodiscard]] Money productPrice() const { return m_productPrice; }
    // Derived from the stored Money at each call, so the text cannot drift from productPrice().
    [[nodiscard]] QString productPriceText() const { return m_productPrice.toShortString(); }
    [[nodiscard]] QString productHsnCode() const { return m_productHsnCode; }
    [[nodiscard]] QString productSku() const { return m_productSku; }
    [[nodiscard]] int categoryId() const { return m_categoryId; }
    [[nodiscard]] QString categoryName() const { return m_categoryName; }
    [[nodiscard]] int unitId() const { return m_unitId; }
    [[nodiscard]] QString unitShortForm() const { return m_unitShortForm; }
    [[nodiscard]] QString barcode() const { return m_barcode; }

private:
    int m_productId = 0;
    int m_configProductId = 0;
    QString m_productName;
    QString m_productDescription;
    Money m_productPrice;
    QString m_productHsnCode;
    QString m_productSku;
    int m_categoryId = 0;
    QString m_categoryName;
    int m_unitId = 0;
    QString m_unitShortForm;
    QString m_barcode;
};
