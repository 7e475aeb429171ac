/*
 * Runs the HTTP back end on a thread of its own. start() brings the schema up to date, builds the
 * engine with or without TLS, installs the hooks and the API routes, then binds and waits until
 * the loop runs. stop() undoes this in reverse: it ends the loop, joins the thread and only then
 * drops the engine. The routes share one database pool and one sign-in guard, which live as long
 * as the Server.
 */
#include "server.h"

#include "api.h"
#include "database_pool.h"
#include "schema.h"
#include "sign_in_guard.h"
#include "store.h"
#include "text.h"

#include <atomic>
#include <chrono>
#include <httplib.h>
#include <sstream>
#include <thread>

namespace tillwise {

namespace {

// httplib runs the pre-routing hook and the logger on the thread that serves the request.
thread_local std::chrono::steady_clock::time_point t_requestStart;

/// The path as sent, with anything unprintable escaped, so a crafted path cannot forge log lines.
std::string printablePath(const httplib::Request &req)
{
    // Cuts the query string off: "/a?b=1" is logged as "/a". Without a '?' find() returns npos and
    // the whole target is kept.
    return printable(req.target.substr(0, req.target.find('?')), 2000);
}

} // namespace

// Members are destroyed from last to first, so the engine goes before the guard and the pool that
// its routes were given.
struct Server::Impl
{
    explicit Impl(const std::string &database) : pool(DatabasePool::open(database)) {}
    std::unique_ptr<DatabasePool> pool;
    SignInGuard guard;
    std::unique_ptr<HttpEngine> http;
    std::thread thread;
    // Set by the serving thread when serve() returns, so that start() stops waiting for a loop
    // that has already ended.
    std::atomic<bool> finished{false};
};

bool isLoopback(const std::string &host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// m_options is declared before m_impl and so is filled first; the database name must be read from
// it, as options has been moved from by then.
Server::Server(ServerOptions options)
    : m_options(std::move(options)), m_impl(std::make_unique<Impl>(m_options.database))
{}

Server::~Server()
{
    // The thread has to be joined before Impl goes: destroying a joinable std::thread terminates
    // the process.
    stop();
}

void Server::start()
{
    {
        auto db = m_impl->pool->acquire();
        migrateSchema(*db);
    }

    // True when exactly one of the two is given.
    if (m_options.tlsCert.empty() != m_options.tlsKey.empty())
        throw std::runtime_error("a TLS certificate needs its key and a key its certificate");
    SSL_CTX *tls = m_options.tlsCert.empty()
                       ? nullptr
                       : HttpEngine::makeTlsContext(m_options.tlsCert, m_options.tlsKey);
    m_impl->http = std::make_unique<HttpEngine>(m_options.limits, tls);
    HttpEngine &http = *m_impl->http;
    http.set_payload_max_length(m_options.maxBodyBytes);

    // Only stamps the time; Unhandled lets normal routing go on.
    http.set_pre_routing_handler([](const httplib::Request &, httplib::Response &) {
        t_requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Answers that httplib makes itself (no route, body too large, bad request line) get the
    // same JSON error object as the API's own refusals.
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
            // A body means that a route has already written its own error, which must not be
            // replaced.
            if (!res.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            const std::string message = res.status == 404   ? "no such route"
                                        : res.status == 413 ? "the request body is too large"
                                                            : "the request was refused";
            const Json body{{"status", res.status},
                            {"error", "http_" + std::to_string(res.status)},
                            {"message", message}};
            res.set_content(body.dump(), "application/json; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler([log = m_options.log](const httplib::Request &,
                                                     httplib::Response &res, std::exception_ptr) {
        if (log)
            log("internal error outside a route");
        res.status = 500;
        res.set_content(R"({"status":500,"error":"internal","message":"internal error"})",
                        "application/json; charset=utf-8");
    });
    if (m_options.log) {
        http.setRequestLogger(
            [log = m_options.log](const httplib::Request &req, const httplib::Response &res) {
                // Whole microseconds divided by 1000.0 keep the fraction: 1234 is logged as
                // 1.234ms.
                const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now() - t_requestStart);
                std::ostringstream line;
                line << req.method << ' ' << printablePath(req) << ' ' << res.status << ' '
                     << elapsed.count() / 1000.0 << "ms";
                log(line.str());
            });
    }

    // Routes go in before the port is bound, so the first connection already finds them.
    installApi(http, *m_impl->pool, m_impl->guard,
               {m_options.maxBodyBytes, m_options.log, m_options.clock});

    // Keeps the port really bound, which differs from the option when that is 0.
    m_port = http.bindListener(m_options.host, m_options.port);
    m_impl->thread = std::thread([impl = m_impl.get()] {
        impl->http->serve();
        impl->finished = true;
    });
    // stop() before the loop runs would be lost and join() would hang.
    while (!http.is_running() && !m_impl->finished)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Server::stop()
{
    if (!m_impl || !m_impl->http)
        return;
    // Not joinable when start() threw before creating the thread, for instance while binding; then
    // there is only the engine to drop.
    if (m_impl->thread.joinable()) {
        m_impl->http->shutdown();
        m_impl->thread.join();
    }
    m_impl->http.reset();
}

std::string Server::baseUrl() const
{
    // A colon marks an IPv6 literal, which needs brackets in a URL to keep it apart from the port:
    // ::1 becomes [::1]:8443. The port is 0 until start() has bound one.
    const bool v6 = m_options.host.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + m_options.host + "]" : m_options.host;
    return std::string(m_options.tlsCert.empty() ? "http" : "https") + "://" + host + ":" +
           std::to_string(m_port) + kApiBase;
}

} // namespace tillwise
