/*
 * Runs the new-order form from the first keystroke to the open order. contactEdited() filters the
 * text and restarts a timer; when that fires, _fetchSuggestions() asks for customers, and the
 * answer counts only while the contact is unchanged and the box still waits for it. submit()
 * checks both fields, and _createOrder() sends them and hands the answer to m_pos. The private
 * setters signal only real changes, and m_isSubmitting holds off a second submit while a call is
 * on its way.
 */
#include "create_order_form.h"

#include "widgets/form_checks.h"

#include <QLoggingCategory>

#include <cstdio>

Q_LOGGING_CATEGORY(lcCreateOrder, "tillwise.create-order")

using namespace Qt::StringLiterals;

CreateOrderFormState::CreateOrderFormState(QObject *parent)
    : QObject(parent), m_suggestions(RecordListModel::of<CustomerModel>({}, this))
{
    // Each edit that leaves digits starts the 300 ms again: edits at 0, 200 and 400 ms lead to one
    // fetch, at 700 ms.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &CreateOrderFormState::_fetchSuggestions);
}

QString CreateOrderFormState::checkContact(const QString &contact)
{
    // The order of the checks decides the message: an empty contact gets contactRequired, while
    // "12345" gets as far as the pattern, which wants ten digits starting with 6 to 9, and gets
    // invalidNumber.
    return FormChecks::validate(
        contact, {QVariantMap{{u"check"_s, u"required"_s}, {u"message"_s, contactRequired}},
                  QVariantMap{{u"check"_s, u"maxLength"_s}, {u"value"_s, contactMaxLength}},
                  QVariantMap{{u"check"_s, u"pattern"_s},
                              {u"value"_s, u"^[6-9]\\d{9}$"_s},
                              {u"message"_s, invalidNumber}}});
}

QString CreateOrderFormState::checkName(const QString &name)
{
    // There is no required check as there is for the contact: the name may be left empty.
    return FormChecks::maxLength(name, nameMaxLengthValue);
}

QString CreateOrderFormState::contactEdited(const QString &text)
{
    // "98-76a" is kept as "9876". No length limit is passed here, unlike for the name, so too long
    // a contact is reported by submit().
    setContact(FormChecks::filter(text, u"[0-9]"_s));
    if (m_contact.isEmpty()) {
        // Without this a timer still running would fetch suggestions for an empty contact.
        m_debounce.stop();
        closeSuggestions();
    } else {
        m_debounce.start();
    }
    return m_contact;
}

QString CreateOrderFormState::nameEdited(const QString &text)
{
    setName(FormChecks::filter(text, u"[a-zA-Z ]"_s, nameMaxLengthValue));
    return m_name;
}

void CreateOrderFormState::_fetchSuggestions()
{
    if (!m_network)
        return;
    // Loading must be set before the request goes out, because the handler drops an answer that
    // finds the box in another state.
    setSuggestionsState(SuggestionsState::Loading);
    const QString text = m_contact;
    m_suggestionsRequest.abort(); // the contact has moved on
    m_suggestionsRequest = CustomerModel::getCustomerSuggestions(
        *m_network, text, this, [this, text](const CustomerModel::Suggestions &outcome) {
            // Only the answer for what the field holds now; a chosen suggestion closed the box.
            if (text != m_contact || m_suggestionsState != SuggestionsState::Loading)
                return;
            if (!outcome.hasValue()) {
                m_suggestions->clear();
                setSuggestionsState(SuggestionsState::Failed, suggestionsFailure(outcome.fault()));
                return;
            }
            // The records go in before the state changes, so a view that hears of Shown finds the
            // rows in place.
            m_suggestions->setRecords(outcome.value());
            setSuggestionsState(outcome.value().isEmpty() ? SuggestionsState::Empty
                                                          : SuggestionsState::Shown);
        });
}

QString CreateOrderFormState::suggestionsFailure(NetworkFault fault)
{
    switch (fault) {
    case NetworkFault::Unreachable:
        return u"Error: the back end could not be reached"_s;
    case NetworkFault::TimedOut:
        return u"Error: the back end did not answer in time"_s;
    case NetworkFault::Untrusted:
        return u"Error: the back end's certificate is not trusted"_s;
    case NetworkFault::NotAllowed:
        return u"Error: the back end's address is not allowed"_s;
    // Listed instead of using a default, so that a compiler can warn when a new fault has no case.
    case NetworkFault::None:
    case NetworkFault::Unreadable:
        break;
    }
    return u"Error: the back end's answer could not be read"_s;
}

QString CreateOrderFormState::suggestionsMessage() const
{
    switch (m_suggestionsState) {
    case SuggestionsState::Empty:
        return noContactFound;
    case SuggestionsState::Failed:
        return m_suggestionsError;
    default:
        return {};
    }
}

void CreateOrderFormState::chooseSuggestion(int row)
{
    const QVariant item = m_suggestions->get(row);
    if (!item.isValid())
        return;
    const auto customer = item.value<CustomerModel>();
    // Typing may have left the timer running, and it would open the box again after the choice.
    m_debounce.stop();
    // Taken as the back end wrote them; the checks on submit still apply.
    setContact(customer.contact());
    setName(customer.name());
    closeSuggestions();
}

void CreateOrderFormState::closeSuggestions()
{
    m_suggestionsRequest.abort(); // nothing will show them
    m_suggestions->clear();
    // Hidden also makes the handler in _fetchSuggestions() drop an answer that still gets through.
    setSuggestionsState(SuggestionsState::Hidden);
}

bool CreateOrderFormState::submit()
{
    if (m_isSubmitting)
        return false;
    m_debounce.stop();
    closeSuggestions();
    // The empty third argument clears the message of an earlier failed call.
    setErrors(checkContact(m_contact), checkName(m_name), {});
    if (!m_contactError.isEmpty() || !m_nameError.isEmpty()) {
        std::printf("validation failed\n");
        std::fflush(stdout);
        return false;
    }
    // m_pos is tested before sending too; otherwise the back end could create an order that
    // nothing here can open.
    if (!m_network || !m_pos) {
        setErrors({}, {}, orderNotCreated);
        return false;
    }
    _createOrder();
    return true;
}

void CreateOrderFormState::_createOrder()
{
    setSubmitting(true);
    m_network->createOrderPost(
        m_contact, m_name, this, [this](const NetworkUtils::Strict &outcome) {
            // Unlocked before the outcome is looked at, so the form is usable again on success and
            // on failure.
            setSubmitting(false);
            QString why = outcome.reason();
            // m_pos is tested again because it may have been destroyed during the call.
            // createOrder() is given `why` so that it can put its own reason there for the log.
            if (outcome.hasValue() && m_pos && m_pos->createOrder(outcome.value(), &why)) {
                Q_EMIT submitted();
                return;
            }
            qCWarning(lcCreateOrder) << "order not created:" << why;
            setErrors({}, {}, orderNotCreated);
        });
}

void CreateOrderFormState::reset()
{
    // m_isSubmitting is left as it is: a create-order call already sent goes on, and its answer is
    // still handled.
    m_debounce.stop();
    setContact({});
    setName({});
    setErrors({}, {}, {});
    closeSuggestions();
}

void CreateOrderFormState::setContact(const QString &contact)
{
    if (m_contact == contact)
        return;
    m_contact = contact;
    Q_EMIT contactChanged();
}

void CreateOrderFormState::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void CreateOrderFormState::setErrors(const QString &contact, const QString &name,
                                     const QString &submit)
{
    // The three messages share one signal, so they are compared and stored together and listeners
    // never see a half-updated set.
    if (contact == m_contactError && name == m_nameError && submit == m_submitError)
        return;
    m_contactError = contact;
    m_nameError = name;
    m_submitError = submit;
    Q_EMIT errorsChanged();
}

void CreateOrderFormState::setSuggestionsState(SuggestionsState state, const QString &error)
{
    // `error` is empty by default, so moving to a state without one also clears the text of an
    // earlier failure.
    if (state == m_suggestionsState && error == m_suggestionsError)
        return;
    m_suggestionsState = state;
    m_suggestionsError = error;
    Q_EMIT suggestionsChanged();
}

void CreateOrderFormState::setSubmitting(bool submitting)
{
    if (m_isSubmitting == submitting)
        return;
    m_isSubmitting = submitting;
    Q_EMIT isSubmittingChanged();
}
