#pragma once

#include "utils/network_utils.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// What the catalogue editors share: the form's values by field key, the messages of failing
/// checks, and submit: check every field, send, and hand back the back end's record or keep the
/// form and say why.
///
/// The mode follows from `record`: none adds, a record edits it.
class CatalogueEditorState : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(NetworkUtils *network READ network WRITE setNetwork NOTIFY networkChanged)
    /// The record to edit (the route's argument); invalid to add one.
    Q_PROPERTY(QVariant record READ record WRITE setRecord NOTIFY recordChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY recordChanged)
    Q_PROPERTY(QVariantMap values READ values NOTIFY valuesChanged)
    /// Field key to the message under it; only failing fields are present.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)
    /// The call is on its way (the progress dialog shows).
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    /// Why the last submit did not save; empty otherwise.
    Q_PROPERTY(QString saveError READ saveError NOTIFY savingChanged)

public:
    static inline const QString saveFailed =
        QStringLiteral("Could not save. Check the connection and try again.");

    [[nodiscard]] NetworkUtils *network() const { return m_network; }
    void setNetwork(NetworkUtils *network);
    [[nodiscard]] QVariant record() const { return m_record; }
    void setRecord(const QVariant &record);
    [[nodiscard]] bool editing() const { return m_editing; }
    [[nodiscard]] QVariantMap values() const { return m_values; }
    [[nodiscard]] QVariantMap errors() const { return m_errors; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] QString saveError() const { return m_saveError; }

    /// A field's value as entered (a field may keep less of it, as the price does).
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    /// Checks every field and, when all pass, sends. Returns whether a call was started.
    Q_INVOKABLE bool submit();
    /// Back to the initial values, without messages.
    Q_INVOKABLE void reset();
    /// The top bar's title; on Windows it names the record being edited.
    Q_INVOKABLE [[nodiscard]] QString title(bool windows) const;

Q_SIGNALS:
    void networkChanged();
    void recordChanged();
    void valuesChanged();
    void errorsChanged();
    void savingChanged();
    /// The back end saved it: the page closes with `record` as its result.
    void saved(const QVariant &record);

protected:
    explicit CatalogueEditorState(QObject *parent);

    /// Whether `record` is a record this editor changes.
    [[nodiscard]] virtual bool accepts(const QVariant &record) const = 0;
    /// The values the form starts with for `record` (invalid: add mode).
    [[nodiscard]] virtual QVariantMap initialValues(const QVariant &record) const = 0;
    /// The first failing check's message per field; an empty map when all pass.
    [[nodiscard]] virtual QVariantMap check(const QVariantMap &values) const = 0;
    /// What a field keeps of what was entered.
    [[nodiscard]] virtual QVariant keep(const QString &key, const QVariant &value) const;
    virtual void send(const QVariantMap &values, QObject *context,
                      NetworkUtils::Handler<NetworkUtils::Decoded> done) = 0;
    /// The saved record made from the answer; nullopt when the answer is not one.
    [[nodiscard]] virtual std::optional<QVariant> recordFrom(const Json &answer) const = 0;
    /// "Category", "Product": the title's noun.
    [[nodiscard]] virtual QString noun() const = 0;
    [[nodiscard]] virtual QString recordName(const QVariant &record) const = 0;
    /// Diagnostics after a refused check.
    virtual void checksFailed() {}

private:
    void setSaving(bool saving, const QString &error);

    QPointer<NetworkUtils> m_network;
    QVariant m_record;
    bool m_editing = false;
    QVariantMap m_values;
    QVariantMap m_errors;
    bool m_saving = false;
    QString m_saveError;
};
