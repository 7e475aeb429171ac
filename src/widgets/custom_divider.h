#pragma once

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// Where the dashes of a dashed rule go: as many 10-wide dashes as fit twice over, the first at
/// the left edge, the last at the right edge, the free space spread evenly between them.
class DividerLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr qreal dashWidth = 10;

    explicit DividerLayout(QObject *parent = nullptr) : QObject(parent) {}

    /// The left edge of each dash for a rule `width` wide; empty when no dash fits (or the width
    /// is not a finite number).
    [[nodiscard]] static QList<qreal> dashPositions(qreal width);
    /// The same for QML, whose 6.4 engine mangles a returned list of reals.
    Q_INVOKABLE [[nodiscard]] static QVariantList dashLefts(qreal width);
};
