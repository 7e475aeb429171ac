#pragma once

#include "listmodels/record_list_model.h"
#include "models/customer_model.h"
#include "providers/pos_provider.h"
#include "utils/network_utils.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

/// The new-order form's logic: what the two fields keep of what is typed, the customer
/// suggestions after a pause in typing, the checks on submit, and the create-order call whose
/// answer becomes the open order. A failed call unlocks the form and says so; an answer that
/// arrives after the form is gone is dropped.
class CreateOrderFormState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NetworkUtils *network MEMBER m_network NOTIFY servicesChanged)
    Q_PROPERTY(PosProvider *pos MEMBER m_pos NOTIFY servicesChanged)
    /// The contact field's text (digits only).
    Q_PROPERTY(QString contact READ contact NOTIFY contactChanged)
    /// The name field's text (letters and spaces, at most 25).
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
    Q_PROPERTY(QString contactError READ contactError NOTIFY errorsChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    /// Under the buttons after a create-order call failed; empty otherwise.
    Q_PROPERTY(QString submitError READ submitError NOTIFY errorsChanged)
    Q_PROPERTY(SuggestionsState suggestionsState READ suggestionsState NOTIFY suggestionsChanged)
    /// The box's one line when it lists nobody: "No Existing Contact found" or why the
    /// suggestions could not be fetched; empty otherwise.
    Q_PROPERTY(QString suggestionsMessage READ suggestionsMessage NOTIFY suggestionsChanged)
    /// CustomerModel records offered for the typed contact.
    Q_PROPERTY(RecordListModel *suggestions READ suggestions CONSTANT)
    Q_PROPERTY(int nameMaxLength READ nameMaxLength CONSTANT)

public:
    enum class SuggestionsState
    {
        Hidden,
        Loading,
        Empty, ///< "No Existing Contact found"
        Shown,
        Failed
    };
    Q_ENUM(SuggestionsState)

    static constexpr int debounceMs = 300;
    static constexpr int contactMaxLength = 10;
    static constexpr int nameMaxLengthValue = 25;
    static inline const QString contactRequired = QStringLiteral("Contact cannot be empty");
    static inline const QString invalidNumber = QStringLiteral("Please provide a valid number");
    static inline const QString noContactFound = QStringLiteral("No Existing Contact found");
    static inline const QString orderNotCreated =
        QStringLiteral("The order could not be created. Try again.");
    /// "Error: " and what went wrong, in the cashier's words.
    [[nodiscard]] static QString suggestionsFailure(NetworkFault fault);

    explicit CreateOrderFormState(QObject *parent = nullptr);

    [[nodiscard]] QString contact() const { return m_contact; }
    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] bool isSubmitting() const { return m_isSubmitting; }
    [[nodiscard]] QString contactError() const { return m_contactError; }
    [[nodiscard]] QString nameError() const { return m_nameError; }
    [[nodiscard]] QString submitError() const { return m_submitError; }
    [[nodiscard]] SuggestionsState suggestionsState() const { return m_suggestionsState; }
    [[nodiscard]] QString suggestionsError() const { return m_suggestionsError; }
    [[nodiscard]] QString suggestionsMessage() const;
    [[nodiscard]] RecordListModel *suggestions() const { return m_suggestions; }
    [[nodiscard]] static int nameMaxLength() { return nameMaxLengthValue; }

    /// The first failing check's message, or empty.
    [[nodiscard]] static QString checkContact(const QString &contact);
    [[nodiscard]] static QString checkName(const QString &name);

    /// Typing in the contact field: keeps the digits and asks for suggestions once typing pauses.
    /// Returns the text the field keeps.
    Q_INVOKABLE QString contactEdited(const QString &text);
    /// Typing in the name field: keeps letters a-z, A-Z and spaces, at most 25 of them.
    Q_INVOKABLE QString nameEdited(const QString &text);
    /// Fills both fields from the suggestion at `row` and closes the box.
    Q_INVOKABLE void chooseSuggestion(int row);
    Q_INVOKABLE void closeSuggestions();
    /// "Submit": checks both fields and, when they pass, sends create-order. Returns whether the
    /// call was sent.
    Q_INVOKABLE bool submit();
    /// "Reset": both fields empty, no messages, no suggestions.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void servicesChanged();
    void contactChanged();
    void nameChanged();
    void isSubmittingChanged();
    void errorsChanged();
    void suggestionsChanged();
    /// The new order is open; the sheet closes.
    void submitted();

private:
    void setContact(const QString &contact);
    void setName(const QString &name);
    void setErrors(const QString &contact, const QString &name, const QString &submit);
    void setSuggestionsState(SuggestionsState state, const QString &error = {});
    void setSubmitting(bool submitting);
    void _fetchSuggestions();
    void _createOrder();

    QPointer<NetworkUtils> m_network;
    QPointer<PosProvider> m_pos;
    QString m_contact;
    QString m_name;
    bool m_isSubmitting = false;
    QString m_contactError;
    QString m_nameError;
    QString m_submitError;
    SuggestionsState m_suggestionsState = SuggestionsState::Hidden;
    QString m_suggestionsError;
    RecordListModel *m_suggestions;
    QTimer m_debounce;
    /// The suggestions on their way; newer ones abort them.
    RequestHandle m_suggestionsRequest;
};
