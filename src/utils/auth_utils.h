#pragma once

#include "json.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

/// The auth record: the auth key in the platform's credential store, the other five facts in the
/// preferences store. The key is never written in the clear, logged or shown.
class AuthUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// False when the key lives in memory only: a sign-in ends with the program.
    Q_PROPERTY(bool remembersSignIn READ remembersSignIn CONSTANT)

public:
    static inline const QString authKeyName = QStringLiteral("auth_key");
    static inline const QString defaultCredentialService = QStringLiteral("Tillwise");
    /// How long getToken waits for the credential store before it counts as empty.
    static constexpr int readTimeoutMs = 10000;

    /// `credentialService` names the entry in the credential store; empty keeps the key in memory
    /// only (tests, and machines without a store).
    AuthUtils(const QString &credentialService, QObject *parent);
    static AuthUtils *create(QQmlEngine *engine, QJSEngine *);

    /// Stores a successful sign-in answer. Checks all six members first and stores nothing when one
    /// is missing or of another type (returns false, with the member in `error`). The values are
    /// readable at once; the credential store is written in the background.
    bool insertDetails(const Json &answer, QString *error = nullptr);

    /// The stored auth key, or the empty text when there is none or the store cannot be read.
    /// Asynchronous; `done` is dropped when `context` is gone.
    void getToken(QObject *context, std::function<void(const QString &)> done);

    /// Empties the auth record: key "" first, then userId 0 and the four texts "".
    Q_INVOKABLE void clearDetails();

    /// The key as this run knows it (after getToken or insertDetails), for request headers.
    [[nodiscard]] QString currentAuthKey() const { return m_key; }

    [[nodiscard]] bool remembersSignIn() const { return !m_service.isEmpty(); }

    /// Credential-store writes still under way.
    [[nodiscard]] int pendingWrites() const { return m_pendingWrites; }

Q_SIGNALS:
    /// The key this run knows changed: a sign-in, a key read from the store, a sign-out.
    void authKeyChanged();

private:
    void persistKey(const QString &key);
    void setKey(const QString &key);

    const QString m_service;
    QString m_key;
    /// Whether m_key is what the store holds (read, written or given up on during this run).
    bool m_known = false;
    int m_pendingWrites = 0;
};
