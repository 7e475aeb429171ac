#pragma once

#include "models/category_model.h"
#include "providers/completion.h"

#include <QList>
#include <QObject>
#include <QVariantList>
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
    /// CategoriesModel values, in the back end's order.
    Q_PROPERTY(QVariantList categoriesList READ categoriesVariantList NOTIFY changed)
    Q_PROPERTY(int activeCategoryId READ activeCategoryId NOTIFY changed)

public:
    /// No default argument on purpose: QML 6.4 would construct a default-constructible singleton
    /// itself instead of calling create(), and pages would not share the instance.
    explicit CategoriesProvider(QObject *parent);

    /// The one instance every page uses.
    static CategoriesProvider *instance();
    static CategoriesProvider *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QList<CategoriesModel> categoriesList() const { return m_categoriesList; }
    [[nodiscard]] QVariantList categoriesVariantList() const;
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
    QList<CategoriesModel> m_categoriesList;
    int m_activeCategoryId = 0;
};
