/*
 * Runs the form the catalogue editors share, while subclasses supply the checks, the call and the
 * reading of its answer. setRecord() picks the mode and resets the form, setValue() stores what
 * keep() lets through, and submit() goes from check() to send() to recordFrom(). m_saving holds
 * from just before send() until the outcome and blocks a second submit.
 */
#include "catalogue_editor_state.h"

#include "utils/refusal_message.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEditor, "tillwise.editor")

using namespace Qt::StringLiterals;

CatalogueEditorState::CatalogueEditorState(QObject *parent) : QObject(parent) {}

void CatalogueEditorState::setNetwork(NetworkUtils *network)
{
    if (m_network == network)
        return;
    m_network = network;
    Q_EMIT networkChanged();
}

void CatalogueEditorState::setRecord(const QVariant &record)
{
    // Anything but a record of the page's kind opens the page to add one.
    m_editing = accepts(record);
    m_record = m_editing ? record : QVariant();
    Q_EMIT recordChanged();
    reset();
}

void CatalogueEditorState::setValue(const QString &key, const QVariant &value)
{
    const QVariant kept = keep(key, value);
    // value() gives an invalid QVariant for an absent key, so contains() is needed to tell that
    // from a stored invalid value.
    if (m_values.value(key) == kept && m_values.contains(key)) {
        // The field may hold more than was kept: tell it to show the kept value again.
        if (kept != value)
            Q_EMIT valuesChanged();
        return;
    }
    m_values.insert(key, kept);
    Q_EMIT valuesChanged();
}

QVariant CatalogueEditorState::keep(const QString &, const QVariant &value) const
{
    return value;
}

bool CatalogueEditorState::submit()
{
    if (m_saving)
        return false;
    m_errors = check(m_values);
    Q_EMIT errorsChanged();
    if (!m_errors.isEmpty()) {
        // Clears the message of an earlier failed save, so it does not stand beside the new field
        // messages.
        setSaving(false, {});
        checksFailed();
        return false;
    }
    if (!m_network) {
        setSaving(false, saveFailed);
        return false;
    }
    // Set before send(), so that even an outcome delivered at once ends with saving off.
    setSaving(true, {});
    send(m_values, this, [this](const NetworkUtils::Decoded &outcome) {
        if (outcome.hasValue()) {
            if (auto made = recordFrom(outcome.value())) {
                setSaving(false, {});
                Q_EMIT saved(*made);
                return;
            }
            // The answer arrived but is no record: its own refusal text is shown if it has one,
            // the general message otherwise.
            const QString why = refusalMessage(outcome.value());
            qCWarning(lcEditor) << "not saved: the answer is not a record";
            return setSaving(false, why.isEmpty() ? saveFailed : why);
        }
        qCWarning(lcEditor) << "not saved:" << outcome.reason();
        setSaving(false, saveFailed);
    });
    return true;
}

void CatalogueEditorState::reset()
{
    // m_saving is left alone, so a call under way still blocks submit(); savingChanged() is
    // emitted below because saveError shares that signal.
    m_values = initialValues(m_record);
    m_errors.clear();
    m_saveError.clear();
    Q_EMIT valuesChanged();
    Q_EMIT errorsChanged();
    Q_EMIT savingChanged();
}

QString CatalogueEditorState::title(bool windows) const
{
    if (!m_editing)
        return u"Add "_s + noun();
    if (windows)
        return u"Edit %1-%2"_s.arg(noun(), recordName(m_record));
    return u"Edit "_s + noun();
}

void CatalogueEditorState::setSaving(bool saving, const QString &error)
{
    m_saving = saving;
    m_saveError = error;
    Q_EMIT savingChanged();
}
