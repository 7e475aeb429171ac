#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tillwise {

struct EngineLimits
{
    /// Threads that run requests. A connection holds one only while a whole request header is
    /// in and its body and answer are under way, never while it waits for a client.
    int workers = 16;
    /// From a connection's first byte (or from accept) to a complete request header, TLS
    /// handshake included; slow or silent clients are cut off after it.
    std::chrono::milliseconds headerTimeout{10000};
    /// For the body and the answer of one request once its header is in.
    std::chrono::milliseconds bodyTimeout{5000};
    /// A kept-alive connection with nothing to say is closed after this.
    std::chrono::milliseconds idleTimeout{30000};
    size_t maxConnections = 8192;
    size_t maxHeaderBytes = 16 * 1024;
    /// Bytes of one request beyond its header that are read at most, framing included; a
    /// backstop under the routes' own limit, whatever the route.
    size_t maxBodyBytes = 256 * 1024;
    int requestsPerConnection = 1000;
    int listenBacklog = 1024;
};

/// The connections of the back end. httplib parses requests and runs the routes; this class
/// owns the sockets instead of httplib's one-thread-per-connection loop: connections that wait
/// (idle keep-alive, a header still arriving, a TLS handshake) rest in an epoll set and cost no
/// thread, every accepted socket has TCP_NODELAY, and an answer leaves in one write.
class HttpEngine : public httplib::Server
{
public:
    /// `tls` may be null for plain HTTP; the engine takes ownership.
    HttpEngine(EngineLimits limits, SSL_CTX *tls);
    ~HttpEngine() override;

    /// Binds without SO_REUSEPORT, so a second server on a busy port fails; returns the port.
    /// Throws std::runtime_error, saying "address already in use" when that is the cause.
    int bindListener(const std::string &host, int port);
    /// Serves until shutdown(); call on its own thread after bindListener().
    void serve();
    void shutdown();

    /// Called after each answer; the engine's own bookkeeping runs first.
    void setRequestLogger(httplib::Logger logger) { m_logger = std::move(logger); }

    /// Loads a PEM certificate chain and key; throws std::runtime_error when they do not load.
    static SSL_CTX *makeTlsContext(const std::string &certFile, const std::string &keyFile);

    struct Connection;

private:
    using Clock = std::chrono::steady_clock;
    using ConnectionPtr = std::shared_ptr<Connection>;

    bool process_and_close_socket(socket_t sock) override;

    void post(std::function<void()> job);
    void workerLoop();
    void pollLoop();
    void handle(const ConnectionPtr &c);
    void park(const ConnectionPtr &c, bool forWrite, Clock::time_point deadline);
    void close(const ConnectionPtr &c);

    EngineLimits m_limits;
    SSL_CTX *m_tls;
    httplib::Logger m_logger;
    int m_listenFd = -1;
    int m_epoll = -1;
    int m_wake = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::uint64_t> m_nextId{1};

    std::mutex m_connectionsMutex;
    std::unordered_map<std::uint64_t, ConnectionPtr> m_connections;

    std::mutex m_jobsMutex;
    std::condition_variable m_jobsReady;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_workers;
    std::thread m_poller;
};

} // namespace tillwise
