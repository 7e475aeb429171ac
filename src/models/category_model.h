#pragma once

#include "utils/json.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// One category of the catalogue as the back end sends it. Immutable once made.
class CategoriesModel
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(int categoryId READ categoryId CONSTANT)
    Q_PROPERTY(QString categoryName READ categoryName CONSTANT)
    Q_PROPERTY(QString categoryStatus READ categoryStatus CONSTANT)
    Q_PROPERTY(QString categoryDescription READ categoryDescription CONSTANT)
    Q_PROPERTY(int productsCount READ productsCount CONSTANT)

public:
    CategoriesModel() = default;

    /// nullopt (and why, in `error`) when a member breaks its conversion.
    [[nodiscard]] static std::optional<CategoriesModel> fromJson(const Json &json,
                                                                 QString *error = nullptr);

    [[nodiscard]] int categoryId() const { return m_categoryId; }
    [[nodiscard]] QString categoryName() const { return m_categoryName; }
    /// "Active" or "Inactive".
    [[nodiscard]] QString categoryStatus() const { return m_categoryStatus; }
    [[nodiscard]] QString categoryDescription() const { return m_categoryDescription; }
    [[nodiscard]] int productsCount() const { return m_productsCount; }

private:
    int m_categoryId = 0;
    QString m_categoryName;
    QString m_categoryStatus;
    QString m_categoryDescription;
    int m_productsCount = 0;
};
