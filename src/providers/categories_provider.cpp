#include "categories_provider.h"

#include "json_conversions.h"
#include "network_utils.h"

#include <QLoggingCategory>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcCategories, "tillwise.categories")

CategoriesProvider::CategoriesProvider(QObject *parent) : QObject(parent) {}

CategoriesProvider *CategoriesProvider::instance()
{
    static auto *provider = new CategoriesProvider(nullptr);
    return provider;
}

CategoriesProvider *CategoriesProvider::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

QVariantList CategoriesProvider::categoriesVariantList() const
{
    QVariantList list;
    list.reserve(m_categoriesList.size());
    for (const CategoriesModel &category : m_categoriesList)
        list.append(QVariant::fromValue(category));
    return list;
}

void CategoriesProvider::getCategoriesList(Completion done)
{
    m_categoriesList = {};
    NetworkUtils::fetchPosCategories(this, [this, done](const NetworkUtils::Strict &outcome) {
        auto fail = [&done](const QString &why) {
            qCWarning(lcCategories) << "categories not loaded:" << why;
            if (done)
                done(false);
        };
        if (!outcome.hasValue())
            return fail(outcome.reason());
        const Json &answer = outcome.value();
        if (!answer.is_array() || answer.empty())
            return fail(QStringLiteral("the answer holds no category"));
        QString error;
        auto categories = listFromJson<CategoriesModel>(answer, &error);
        if (!categories)
            return fail(error);
        m_categoriesList = *std::move(categories);
        m_activeCategoryId = m_categoriesList.constFirst().categoryId();
        Q_EMIT changed();
        if (done)
            done(true);
    });
}

void CategoriesProvider::setActiveCategory(int id)
{
    m_activeCategoryId = id;
    Q_EMIT changed();
}
