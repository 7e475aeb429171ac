#pragma once

#include "navigator.h"
#include "utils/network_utils.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// The sign-in form's logic: the field checks, the sign-in call and what each answer leads to.
/// Messages for the cashier leave through `message`; the view shows them in its message bar.
class LoginPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString contactError READ contactError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(Navigator *navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    Q_PROPERTY(NetworkUtils *network READ network WRITE setNetwork NOTIFY networkChanged)
    Q_PROPERTY(int fieldMaxLength READ fieldMaxLength CONSTANT)
    /// Why no sign-in can be sent at all (a refused server address), or empty.
    Q_PROPERTY(QString blockedReason READ blockedReason NOTIFY networkChanged)
    /// "Login" can be pressed: nothing blocks it and no sign-in is under way.
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)

public:
    static constexpr int maxLength = 10;
    static inline const QString contactRequired = QStringLiteral("Contact cannot be empty");
    static inline const QString passwordRequired = QStringLiteral("Password cannot be empty");
    static inline const QString somethingWrong = QStringLiteral("Something went wrong!");
    static inline const QString serverUnreachable =
        QStringLiteral("Cannot reach the server. Check the connection and try again.");
    static inline const QString serverUntrusted =
        QStringLiteral("The server's certificate is not trusted.");
    static inline const QString serverTimedOut =
        QStringLiteral("The server did not answer in time.");

    explicit LoginPageState(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] QString contactError() const { return m_contactError; }
    [[nodiscard]] QString passwordError() const { return m_passwordError; }
    [[nodiscard]] Navigator *navigator() const { return m_navigator; }
    void setNavigator(Navigator *navigator);
    [[nodiscard]] NetworkUtils *network() const { return m_network; }
    void setNetwork(NetworkUtils *network);
    [[nodiscard]] QString blockedReason() const;
    [[nodiscard]] bool canSubmit() const
    {
        return !m_loading && m_network && blockedReason().isEmpty();
    }
    [[nodiscard]] static int fieldMaxLength() { return maxLength; }

    /// "Login": checks both fields (all messages at once) and, when they pass, signs in. Does
    /// nothing while a sign-in is under way or none can be sent. Returns whether a sign-in call
    /// was started.
    Q_INVOKABLE bool submit(const QString &contact, const QString &password);

Q_SIGNALS:
    void loadingChanged();
    void errorsChanged();
    void navigatorChanged();
    void networkChanged();
    void canSubmitChanged();
    /// A text for the message bar.
    void message(const QString &text);
    /// The auth record is stored and the dashboard has replaced the page.
    void signedIn();

private:
    void _authenticateUser(const QString &contact, const QString &password);
    void setLoading(bool loading);

    bool m_loading = false;
    QString m_contactError;
    QString m_passwordError;
    QPointer<Navigator> m_navigator;
    QPointer<NetworkUtils> m_network;
};
