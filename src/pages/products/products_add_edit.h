#pragma once

#include "pages/catalogue_editor_state.h"

#include <QtQml/qqmlregistration.h>

/// The product editor's form: eight fields under the keys "productname", "productcategory" and
/// "productunit" (ids; -1 while none is chosen), "productprice" (the text typed, filtered),
/// "productsku", "producthsncode", "productbarcode" and "productdescription". Saves through the
/// create or update call and hands back the back end's ProductsModel.
class ProductsAddEditPageState : public CatalogueEditorState
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int noChoice = -1;
    static constexpr int nameMaxLength = 50;
    static constexpr int priceMaxLength = 8;
    static constexpr int skuMaxLength = 10;
    static constexpr int hsnMaxLength = 8;
    static constexpr int barcodeMaxLength = 13;
    static constexpr int descriptionMaxLength = 255;

    explicit ProductsAddEditPageState(QObject *parent = nullptr);

    /// The longest beginning of `text` that reads as digits, at most one point and at most two
    /// digits after it: what the price field keeps of what was typed.
    Q_INVOKABLE [[nodiscard]] static QString filterPrice(const QString &text);

protected:
    [[nodiscard]] bool accepts(const QVariant &record) const override;
    [[nodiscard]] QVariantMap initialValues(const QVariant &record) const override;
    [[nodiscard]] QVariantMap check(const QVariantMap &values) const override;
    [[nodiscard]] QVariant keep(const QString &key, const QVariant &value) const override;
    void send(const QVariantMap &values, QObject *context,
              NetworkUtils::Handler<NetworkUtils::Decoded> done) override;
    [[nodiscard]] std::optional<QVariant> recordFrom(const Json &answer) const override;
    [[nodiscard]] QString noun() const override;
    [[nodiscard]] QString recordName(const QVariant &record) const override;
};
