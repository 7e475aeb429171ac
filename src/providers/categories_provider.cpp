/*
 * Fetches the category list, keeps it with the active category's id, and mirrors it into a list
 * model for QML. getCategoriesList() checks the whole answer before it stores anything, then
 * notify() refreshes the model and emits changed. The plain list is emptied as soon as a fetch
 * starts, while the model keeps its old records until a fetch succeeds.
 */
#include "categories_provider.h"

#include "app_services.h"
#include "json_conversions.h"
#include "network_utils.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCategories, "tillwise.categories")

CategoriesProvider::CategoriesProvider(NetworkUtils &network, QObject *parent)
    : QObject(parent), m_network(network),
      m_categoriesListModel(RecordListModel::of<CategoriesModel>("categoryId", this))
{}

CategoriesProvider *CategoriesProvider::create(QQmlEngine *engine, QJSEngine *)
{
    return AppServices::resolve<CategoriesProvider>(engine);
}

void CategoriesProvider::notify()
{
    m_categoriesListModel->setRecords(m_categoriesList);
    Q_EMIT changed();
}

void CategoriesProvider::getCategoriesList(Completion done)
{
    m_categoriesList = {};
    m_network.fetchPosCategories(this, [this, done](const NetworkUtils::Strict &outcome) {
        auto fail = [&done](const QString &why) {
            qCWarning(lcCategories) << "categories not loaded:" << why;
            if (done)
                done(false);
        };
        if (!outcome.hasValue())
            return fail(outcome.reason());
        const Json &answer = outcome.value();
        // An empty array counts as a failure, which also guarantees that constFirst() below has an
        // element.
        if (!answer.is_array() || answer.empty())
            return fail(QStringLiteral("the answer holds no category"));
        QString error;
        auto categories = listFromJson<CategoriesModel>(answer, &error);
        if (!categories)
            return fail(error);
        m_categoriesList = *std::move(categories);
        m_activeCategoryId = m_categoriesList.constFirst().categoryId();
        // Called after both the list and the active id are set, so listeners do not see a new list
        // with an old selection.
        notify();
        if (done)
            done(true);
    });
}

void CategoriesProvider::setActiveCategory(int id)
{
    m_activeCategoryId = id;
    Q_EMIT changed();
}
