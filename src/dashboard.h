#pragma once

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// One dashboard tile.
struct Items
{
    QString title;
    QString value;
    QString picture; ///< asset path
};

/// A dashboard body (large or mobile): its six fixed tiles and, once when it is first shown, the
/// start of the catalogue lists' loading that later pages need. Nothing here waits for or shows
/// what the loading brings.
class DashboardBodyState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// The tiles in the order they are shown: title, value, picture.
    Q_PROPERTY(QVariantList tiles READ tilesForView CONSTANT)

public:
    explicit DashboardBodyState(QObject *parent = nullptr);

    /// In the order they are made; shown in another (`shownOrder`).
    [[nodiscard]] const QList<Items> &items() const { return m_items; }
    [[nodiscard]] QList<Items> shownOrder() const;

    void classBegin() override {}
    void componentComplete() override { _fetchCategoriesAndUnits(); }

    /// Starts both catalogue lists without waiting for either.
    void _fetchCategoriesAndUnits();

private:
    [[nodiscard]] QVariantList tilesForView() const;

    QList<Items> m_items;
};
