#pragma once

#include "json.h"

#include <QObject>
#include <QString>

#include <functional>

/// The auth record: the auth key in the platform's credential store, the other five facts in the
/// preferences store. The key is never written in the clear, logged or shown.
class AuthUtils
{
public:
    static inline const QString authKeyName = QStringLiteral("auth_key");
    /// How long getToken waits for the credential store before it counts as empty.
    static constexpr int readTimeoutMs = 10000;

    /// Stores a successful sign-in answer. Checks all six members first and stores nothing when one
    /// is missing or of another type (returns false, with the member in `error`). The values are
    /// readable at once; the credential store is written in the background.
    static bool insertDetails(const Json &answer, QString *error = nullptr);

    /// The stored auth key, or the empty text when there is none or the store cannot be read.
    /// Asynchronous; `done` is dropped when `context` is gone.
    static void getToken(QObject *context, std::function<void(const QString &)> done);

    /// Empties the auth record: key "" first, then userId 0 and the four texts "".
    static void clearDetails();

    /// The key as this run knows it (after getToken or insertDetails), for request headers.
    [[nodiscard]] static QString currentAuthKey();

    /// The credential store's service name; tests use their own.
    static void setCredentialService(const QString &service);
    /// Credential-store writes still under way.
    [[nodiscard]] static int pendingWrites();
    /// Forgets what this run knows, so that the next getToken reads the store again.
    static void resetCache();
};
