#pragma once

#include "utils/auth_utils.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

/// The auth gate: reads the stored auth key, keeps the waiting screen up for two seconds, then
/// decides between the sign-in page and the dashboard, once.
class RootPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(AuthStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool determined READ determined NOTIFY statusChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY statusChanged)
    /// Where the stored key is read from; set before the component completes.
    Q_PROPERTY(AuthUtils *auth MEMBER m_auth NOTIFY authChanged)
    /// How long the waiting screen stays after the key is read (tests shorten it).
    Q_PROPERTY(int delayMs MEMBER m_delayMs NOTIFY delayMsChanged)

public:
    enum class AuthStatus
    {
        notDetermined,
        notSignedIn,
        signedIn
    };
    Q_ENUM(AuthStatus)

    static constexpr int verdictDelayMs = 2000;

    explicit RootPageState(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] AuthStatus status() const { return m_status; }
    [[nodiscard]] bool determined() const { return m_status != AuthStatus::notDetermined; }
    [[nodiscard]] bool signedIn() const { return m_status == AuthStatus::signedIn; }
    /// "AuthStatus." and the state's name.
    [[nodiscard]] QString statusText() const;

    void classBegin() override {}
    void componentComplete() override { start(); }

    /// Reads the key and starts the delay; runs once.
    void start();

Q_SIGNALS:
    void statusChanged();
    void authChanged();
    void delayMsChanged();

private:
    QPointer<AuthUtils> m_auth;
    int m_delayMs = verdictDelayMs;
    AuthStatus m_status = AuthStatus::notDetermined;
    bool m_started = false;
};
