#pragma once

#include "request_handle.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

struct HttpRequest
{
    QByteArray method; ///< "GET", "POST", "PUT", "DELETE"
    QUrl url;          ///< absolute; sent FullyEncoded, as it stands
    /// Sent exactly so, in this order; the transport adds only Host and Content-Length.
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body; ///< sent when present, even when empty
};

struct HttpResult
{
    enum class Status
    {
        Answered,
        Refused,
        Dropped,
        TimedOut,
        TlsFailed,
        HostNotFound,
        Failed
    };
    Status status = Status::Failed;
    int statusCode = 0; ///< when Answered: any code, 4xx and 5xx are answers too
    QList<QPair<QByteArray, QByteArray>> headers; ///< as received, names as sent
    QByteArray body;                              ///< raw bytes
    QString error;                                ///< diagnostics only, never for a cashier's eyes
};

/// Sends each request exactly once on a connection of its own, asynchronously on the thread that
/// owns it. Nothing is ever resent, redirected or reused: a request whose answer was lost ends
/// Dropped, and deciding whether to repeat it is the caller's business.
class HttpTransport : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultTimeoutMs = 30000;
    static constexpr qint64 defaultMaxBodyBytes = 64 * 1024 * 1024;

    explicit HttpTransport(QObject *parent = nullptr);
    /// Aborts what is in flight; no callback runs after this.
    ~HttpTransport() override;
    HttpTransport(const HttpTransport &) = delete;
    HttpTransport &operator=(const HttpTransport &) = delete;

    /// The whole exchange (connect, send, complete answer) of requests sent from now on; at
    /// least 1 ms, since a request without a limit could keep a spinner up for ever.
    void setTimeoutMs(int ms);
    [[nodiscard]] int timeoutMs() const { return m_timeoutMs; }
    /// A longer answer ends Failed rather than filling memory.
    void setMaxBodyBytes(qint64 bytes);
    [[nodiscard]] qint64 maxBodyBytes() const { return m_maxBodyBytes; }

    /// Trusts the CAs in this PEM file besides the system's roots; false (and no change) if none
    /// read.
    bool setExtraCaFile(const QString &path);

    /// `done` runs on this object's thread when the exchange ends, never from inside send(). It
    /// is dropped if `context` (when given) is gone by then, or if the transport is. A GET or HEAD
    /// belongs to its context: when that goes, the request is aborted (see RequestHandle).
    RequestHandle send(const HttpRequest &request, QObject *context,
                       std::function<void(const HttpResult &)> done);
    /// Requests sent whose callback has not run (or been dropped) yet.
    [[nodiscard]] int inFlight() const { return int(m_pending.size()); }

private:
    friend class RequestHandle;
    struct Transfer;
    /// A request from send() until its callback runs or is dropped.
    struct Pending
    {
        void *easy = nullptr; ///< null once the exchange has ended (or never began)
        bool abortable = false;
        QMetaObject::Connection ownerGone;
    };
    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };
    struct TrustStore;
    /// libcurl's callbacks, which reach into the private parts.
    struct Callbacks;

    std::shared_ptr<const TrustStore> trustStore();
    void watchSocket(qintptr socket, int what);
    void socketReady(qintptr socket, int direction);
    void drainCompleted();
    void finish(void *easy, int curlCode);
    void deliver(std::unique_ptr<Transfer> transfer, HttpResult result);
    void abort(quint64 id);

    void *m_multi = nullptr;
    QTimer *m_timer = nullptr;
    std::map<qintptr, Watch> m_sockets;
    std::map<void *, std::unique_ptr<Transfer>> m_transfers; ///< by easy handle
    std::map<quint64, Pending> m_pending;                    ///< by request id
    quint64 m_lastId = 0;
    std::shared_ptr<const TrustStore> m_trust; ///< made at the first https request
    bool m_systemRootsMissing = false;
    int m_timeoutMs = defaultTimeoutMs;
    qint64 m_maxBodyBytes = defaultMaxBodyBytes;
};
