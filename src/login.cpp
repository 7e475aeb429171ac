/*
 * Takes a sign-in from the field checks to the dashboard. `submit` validates both fields and hands
 * over to `_authenticateUser`, whose handler turns the outcome into either one message or stored
 * auth details and a page change. `m_loading` is true from before the call until the handler ends,
 * and `canSubmit` reads it, so a second sign-in cannot start meanwhile.
 */
#include "login.h"

#include "utils/auth_utils.h"
#include "utils/network_utils.h"
#include "widgets/form_checks.h"

#include <QLoggingCategory>

#include <cstdio>

Q_LOGGING_CATEGORY(lcLogin, "tillwise.login")

using namespace Qt::StringLiterals;

namespace {

/// A refusal's message: the member's text, or the JSON of a value that is not text.
std::optional<QString> refusal(const Json &answer, const char *member)
{
    // An absent or null member means no refusal. A value such as ["a"] is not text, so it is shown
    // as its JSON.
    if (!answer.contains(member) || answer[member].is_null())
        return std::nullopt;
    const Json &value = answer[member];
    return value.is_string() ? JsonText::toQString(value.get<std::string>())
                             : JsonText::toQString(value.dump());
}

} // namespace

void LoginPageState::setNavigator(Navigator *navigator)
{
    if (m_navigator == navigator)
        return;
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

void LoginPageState::setNetwork(NetworkUtils *network)
{
    if (m_network == network)
        return;
    m_network = network;
    Q_EMIT networkChanged();
    // `canSubmit` depends on the client too, so its bindings must be told as well.
    Q_EMIT canSubmitChanged();
}

QString LoginPageState::blockedReason() const
{
    // Having no client gives an empty reason, which is why `canSubmit` tests `m_network`
    // separately.
    return m_network ? m_network->configurationProblem() : QString();
}

bool LoginPageState::submit(const QString &contact, const QString &password)
{
    // Also guarantees a client, which `_authenticateUser` uses without a check of its own.
    if (!canSubmit())
        return false;
    const QString contactError = FormChecks::validate(
        contact, {QVariantMap{{u"check"_s, u"required"_s}, {u"message"_s, contactRequired}},
                  QVariantMap{{u"check"_s, u"maxLength"_s}, {u"value"_s, maxLength}}});
    const QString passwordError = FormChecks::validate(
        password, {QVariantMap{{u"check"_s, u"required"_s}, {u"message"_s, passwordRequired}}});
    // Runs before the early return, so new errors are shown and a passing attempt clears the old
    // ones; unchanged texts emit nothing.
    if (contactError != m_contactError || passwordError != m_passwordError) {
        m_contactError = contactError;
        m_passwordError = passwordError;
        Q_EMIT errorsChanged();
    }
    if (!contactError.isEmpty() || !passwordError.isEmpty()) {
        std::printf("validation failed\n");
        std::fflush(stdout);
        return false;
    }
    // Only the contact: the password never reaches any output.
    std::printf("%s\n", qPrintable(contact));
    // Output to a pipe or file is normally buffered; flushing makes the line appear at once.
    std::fflush(stdout);
    _authenticateUser(contact, password);
    return true;
}

void LoginPageState::_authenticateUser(const QString &contact, const QString &password)
{
    // Must come before the call: were the handler to run first, its `setLoading(false)` would be
    // overridden and the form would stay locked.
    setLoading(true);
    m_network->authenticateUser(
        contact, password, this, [this](const NetworkUtils::Decoded &outcome) {
            using Fault = NetworkUtils::Decoded::Fault;
            // The specific faults are tested ahead of the general `isNetworkError()`, so each
            // keeps its own message, and `value()` is read only once `hasValue()` has held.
            if (outcome.fault() == Fault::TimedOut) {
                qCInfo(lcLogin) << "sign-in: no answer in time:" << outcome.reason();
                Q_EMIT message(serverTimedOut);
            } else if (outcome.fault() == Fault::Untrusted) {
                qCInfo(lcLogin) << "sign-in: certificate not trusted:" << outcome.reason();
                Q_EMIT message(serverUntrusted);
            } else if (outcome.fault() == Fault::NotAllowed) {
                Q_EMIT message(blockedReason());
            } else if (outcome.isNetworkError()) {
                qCInfo(lcLogin) << "sign-in: back end unreachable:" << outcome.reason();
                Q_EMIT message(serverUnreachable);
            } else if (!outcome.hasValue()) {
                qCInfo(lcLogin) << "sign-in: unusable answer:" << outcome.reason();
                Q_EMIT message(somethingWrong);
            } else if (const auto byPassword = refusal(outcome.value(), "password")) {
                Q_EMIT message(*byPassword);
            } else if (const auto byMsg = refusal(outcome.value(), "msg")) {
                Q_EMIT message(*byMsg);
            } else if (QString bad; !m_network->auth().insertDetails(outcome.value(), &bad)) {
                // `insertDetails` runs inside the condition above, so details are stored only when
                // no earlier branch matched.
                qCWarning(lcLogin) << "sign-in answer refused; bad member:" << bad;
                Q_EMIT message(somethingWrong);
            } else {
                // The navigator is optional; `signedIn` is emitted with or without a page change.
                if (m_navigator)
                    m_navigator->replaceWithPlain(QUrl(u"qrc:/Tillwise/dashboard.qml"_s));
                Q_EMIT signedIn();
            }
            // No branch returns early, so the form is released after a failure as well as a
            // success.
            setLoading(false);
        });
}

void LoginPageState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
    Q_EMIT canSubmitChanged();
}
