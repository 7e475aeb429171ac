#pragma once

#include <QObject>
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

private:
    AuthStatus m_status = AuthStatus::notDetermined;
    bool m_started = false;
};
