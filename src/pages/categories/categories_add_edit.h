#pragma once

#include "pages/catalogue_editor_state.h"

#include <QtQml/qqmlregistration.h>

/// The category editor's form: name, status ("Active" or "Inactive") and description, under
/// the keys "categoryname", "categorystatus" and "categorydescription". Saves through the create
/// or update call and hands back the back end's CategoriesModel.
class CategoriesAddEditPageState : public CatalogueEditorState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList statuses READ statuses CONSTANT)

public:
    static constexpr int nameMaxLength = 50;
    static constexpr int descriptionMaxLength = 255;

    explicit CategoriesAddEditPageState(QObject *parent = nullptr);

    [[nodiscard]] static QStringList statuses();

protected:
    [[nodiscard]] bool accepts(const QVariant &record) const override;
    [[nodiscard]] QVariantMap initialValues(const QVariant &record) const override;
    [[nodiscard]] QVariantMap check(const QVariantMap &values) const override;
    void send(const QVariantMap &values, QObject *context,
              NetworkUtils::Handler<NetworkUtils::Decoded> done) override;
    [[nodiscard]] std::optional<QVariant> recordFrom(const Json &answer) const override;
    [[nodiscard]] QString noun() const override;
    [[nodiscard]] QString recordName(const QVariant &record) const override;
    void checksFailed() override;
};

/// The editor state's other spelling, kept so that either name finds this class.
using CategoriesdAddEditPageState = CategoriesAddEditPageState;
