#pragma once

#include "listmodels/record_list_model.h"
#include "models/category_model.h"
#include "providers/completion.h"

class NetworkUtils;

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

/// The POS categories and the category the catalogue browser shows, fetched in one place for every
/// page. A fetch replaces the list by a new one (a page holding the old list keeps it intact) and
/// makes the first category the active one.
class CategoriesProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// CategoriesModel records, in the back end's order.
    Q_PROPERTY(RecordListModel *categoriesList READ categoriesListModel CONSTANT)
    Q_PROPERTY(int activeCategoryId READ activeCategoryId NOTIFY changed)

public:
    CategoriesProvider(NetworkUtils &network, QObject *parent);

    static CategoriesProvider *create(QQmlEngine *engine, QJSEngine *);

    [[nodiscard]] QList<CategoriesModel> categoriesList() const { return m_categoriesList; }
    [[nodiscard]] RecordListModel *categoriesListModel() const { return m_categoriesListModel; }
    /// 0 until a fetch succeeds or a category is chosen.
    [[nodiscard]] int activeCategoryId() const { return m_activeCategoryId; }

    /// Empties the list (quietly), fetches it anew, makes its first category the active one and
    /// notifies once. On failure nothing else changes and nobody is notified.
    Q_INVOKABLE void getCategoriesList() { getCategoriesList({}); }
    void getCategoriesList(Completion done);
    /// Notifies even when `id` is already active.
    Q_INVOKABLE void setActiveCategory(int id);

Q_SIGNALS:
    void changed();

private:
    void notify();

    NetworkUtils &m_network;
    RecordListModel *m_categoriesListModel;
    QList<CategoriesModel> m_categoriesList;
    int m_activeCategoryId = 0;
};
