#pragma once

#include <QString>
#include <QUrl>

/// Where the back end is and how long to wait for it, read once at start from the settings and
/// the environment (the environment wins). A value that cannot be used is not replaced by a
/// default: it leaves a `problem` that the sign-in page shows, and nothing is sent.
struct NetworkConfiguration
{
    static inline const QUrl defaultBaseUrl{
        QStringLiteral("https://127.0.0.1:8443/pos/api/web/v1/")};
    static constexpr int defaultTimeoutSeconds = 30;
    static constexpr int minTimeoutSeconds = 5;
    static constexpr int maxTimeoutSeconds = 300;

    QUrl baseUrl = defaultBaseUrl;
    /// An extra CA certificate (PEM) to trust besides the system's.
    QString caFile;
    int timeoutSeconds = defaultTimeoutSeconds;
    /// Empty when everything can be used; otherwise a sentence for the cashier.
    QString problem;

    /// Settings `network/baseUrl`, `network/caFile`, `network/timeoutSeconds`; environment
    /// TILLWISE_BASE_URL, TILLWISE_CA_FILE, TILLWISE_TIMEOUT_SECONDS.
    [[nodiscard]] static NetworkConfiguration load();
    /// One pointing at `baseUrl` (tests, fixtures); `problem` says when it is refused.
    [[nodiscard]] static NetworkConfiguration forBaseUrl(const QUrl &baseUrl);

    /// https anywhere, http only on this machine.
    [[nodiscard]] static bool isAllowedBaseUrl(const QUrl &url);
    /// Sets the base URL (with a trailing slash) when allowed; otherwise records the refusal.
    void setBaseUrl(const QUrl &url);
};
