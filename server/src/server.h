#pragma once

#include "clock.h"
#include "http_engine.h"

#include <functional>
#include <memory>
#include <string>

namespace tillwise {

struct ServerOptions
{
    /// An SQLite file or a postgresql:// URL (see openDatabase()).
    std::string database;
    std::string host = "127.0.0.1";
    int port = 8443;     // 0 picks a free port
    std::string tlsCert; // both empty: plain HTTP
    std::string tlsKey;
    size_t maxBodyBytes = 64 * 1024;
    /// Time-outs and sizes of the connection handling.
    EngineLimits limits;
    /// One line per request and the reasons of internal errors; empty: silent.
    std::function<void(const std::string &)> log;
    /// Dates invoices; empty: the system clock. Tests set it to bill on a chosen day.
    Clock clock;
};

/// The back end as a component: tests run it in-process on a free port, main() runs it until a
/// signal arrives.
class Server
{
public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    /// Prepares the schema, binds and starts serving on a thread; returns once connections are
    /// accepted. Throws std::runtime_error when the address cannot be bound (a port in use by
    /// another server included) or TLS cannot load.
    void start();
    void stop();

    [[nodiscard]] int port() const { return m_port; }
    /// The full base URL, ending in the API path, e.g. https://127.0.0.1:8443/pos/api/web/v1/
    [[nodiscard]] std::string baseUrl() const;

private:
    struct Impl;
    ServerOptions m_options;
    std::unique_ptr<Impl> m_impl;
    int m_port = 0;
};

/// Loopback addresses are the only ones where plain HTTP is acceptable.
bool isLoopback(const std::string &host);

} // namespace tillwise
