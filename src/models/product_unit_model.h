/*
 * Carries one product unit as a copyable value, filled by fromJson() and read by QML through its
 * properties.
 */
#pragma once

#include "utils/json.h"

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// One unit a product is sold in ("kg", "pcs"...). Immutable once made.
class ProductUnitsModel
{
    // Gadget properties have no change signal, so they are CONSTANT and a changed unit must be
    // handed over as a new value.
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(int unitId READ unitId CONSTANT)
    Q_PROPERTY(QString unitShortForm READ unitShortForm CONSTANT)
    Q_PROPERTY(QString unitLabel READ unitLabel CONSTANT)

public:
    ProductUnitsModel() = default;

    [[nodiscard]] static std::optional<ProductUnitsModel> fromJson(const Json &json,
                                                                   QString *error = nullptr);

    [[nodiscard]] int unitId() const { return m_unitId; }
    [[nodiscard]] QString unitShortForm() const { return m_unitShortForm; }
    [[nodiscard]] QString unitLabel() const { return m_unitLabel; }

private:
    // Stays 0 only in a default-made unit; fromJson() overwrites it.
    int m_unitId = 0;
    QString m_unitShortForm;
    QString m_unitLabel;
};
