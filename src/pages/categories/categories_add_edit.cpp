/*
 * Turns a category into form values, checks the values, sends them as a create or an update, and
 * turns the answer back into a CategoriesModel. The form keys tie initialValues(), check() and
 * send() together and must be spelled alike in all three: a missing key reads as an empty string,
 * not as an error.
 */
#include "categories_add_edit.h"

#include "models/category_model.h"
#include "widgets/form_checks.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCategoryEditor, "tillwise.categories.editor")

using namespace Qt::StringLiterals;

CategoriesAddEditPageState::CategoriesAddEditPageState(QObject *parent)
    : CatalogueEditorState(parent)
{
    // Called from this constructor because virtual calls made while the base constructor runs do
    // not reach the overrides in this class.
    reset();
}

QStringList CategoriesAddEditPageState::statuses()
{
    // These texts are both the choices offered and the values send() passes on, and they are
    // compared exactly: "active" is not accepted.
    return {u"Active"_s, u"Inactive"_s};
}

bool CategoriesAddEditPageState::accepts(const QVariant &record) const
{
    return record.metaType() == QMetaType::fromType<CategoriesModel>();
}

QVariantMap CategoriesAddEditPageState::initialValues(const QVariant &record) const
{
    const auto category = record.value<CategoriesModel>();
    // A status the drop-down does not offer starts with none chosen.
    const QString status =
        statuses().contains(category.categoryStatus()) ? category.categoryStatus() : QString();
    // An emptied status does not pass check(), so one of the offered values has to be chosen
    // before saving.
    return {{u"categoryname"_s, category.categoryName()},
            {u"categorystatus"_s, status},
            {u"categorydescription"_s, category.categoryDescription()}};
}

QVariantMap CategoriesAddEditPageState::check(const QVariantMap &values) const
{
    QVariantMap errors;
    // An empty message means the check passed, so an empty map means that the whole form did.
    const auto put = [&errors](const QString &key, const QString &message) {
        if (!message.isEmpty())
            errors.insert(key, message);
    };
    const QString name = values.value(u"categoryname"_s).toString();
    put(u"categoryname"_s, FormChecks::required(name, u"Category name cannot be empty"_s));
    // The length is checked only after the first check passes, because insert() would replace the
    // earlier message under the same key.
    if (!errors.contains(u"categoryname"_s))
        put(u"categoryname"_s, FormChecks::maxLength(name, nameMaxLength));
    const QString status = values.value(u"categorystatus"_s).toString();
    // Tested against the list, not for emptiness, so an unknown status such as "Closed" gets this
    // message too.
    put(u"categorystatus"_s, statuses().contains(status) ? QString() : u"Status cannot be empty"_s);
    put(u"categorydescription"_s,
        FormChecks::maxLength(values.value(u"categorydescription"_s).toString(),
                              descriptionMaxLength));
    return errors;
}

void CategoriesAddEditPageState::send(const QVariantMap &values, QObject *context,
                                      NetworkUtils::Handler<NetworkUtils::Decoded> done)
{
    const QString name = values.value(u"categoryname"_s).toString();
    const QString description = values.value(u"categorydescription"_s).toString();
    const QString status = values.value(u"categorystatus"_s).toString();
    // The id comes from the record being edited, as the form values carry none. A network must be
    // set by now.
    if (editing())
        network()->updateCategory(record().value<CategoriesModel>().categoryId(), name, description,
                                  status, context, std::move(done));
    else
        network()->createCategory(name, description, status, context, std::move(done));
}

std::optional<QVariant> CategoriesAddEditPageState::recordFrom(const Json &answer) const
{
    // An answer without an id is not taken as a saved category, whatever else it holds.
    if (!answer.is_object() || !answer.contains("id"))
        return std::nullopt;
    auto category = CategoriesModel::fromJson(answer);
    if (!category)
        return std::nullopt;
    return QVariant::fromValue(*category);
}

QString CategoriesAddEditPageState::noun() const
{
    return u"Category"_s;
}

QString CategoriesAddEditPageState::recordName(const QVariant &record) const
{
    return record.value<CategoriesModel>().categoryName();
}

void CategoriesAddEditPageState::checksFailed()
{
    qCInfo(lcCategoryEditor) << "validation failed";
}
