/*
 * Serves HTTP and HTTPS on httplib's parser and routes, but with its own connection handling, so
 * that an idle connection costs no thread. httplib's accept loop passes each socket through a job
 * queue to a fixed set of workers; a worker reads until a whole header is in, lets httplib answer
 * it from a stream over that connection, and otherwise parks the connection in an epoll set. One
 * poller thread turns readiness into new jobs and closes parked connections whose deadline has
 * passed. A connection is either parked or held by one thread, and the parked flag changes hands
 * under the connections mutex. The listener must be bound before serving.
 */
#include "http_engine.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tillwise {

namespace {

using Clock = std::chrono::steady_clock;

// Set by the request logger when an answer says "Connection: close" (a route left a body
// unread): the bytes still coming belong to no request.
thread_local bool t_closeAfterAnswer = false;

// The epoll data value that marks the wake-up eventfd; a connection with this id would have its
// events taken for wake-ups.
constexpr std::uint64_t kWakeId = 0;

// Fills in the numeric address and port of the peer or of our own end. If the socket call fails,
// both outputs stay as they were; for a family other than IPv4 and IPv6 the address becomes empty
// and the port is left alone.
void describe(int fd, bool peer, std::string &ip, int &port)
{
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &length)
                        : ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length);
    if (rc != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(&addr);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&addr);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

} // namespace

// State of one socket from accept to close. While it is not parked, the thread holding it uses the
// buffers and the TLS object without a lock; parking gives up that right until the poller hands
// the connection to a worker again.
struct HttpEngine::Connection
{
    std::uint64_t id = 0;
    int fd = -1;
    SSL *ssl = nullptr;
    bool handshakeDone = false;
    // Decides whether park() adds the socket to the epoll set or re-arms it; a one-shot entry
    // stays in the set, disarmed, after it fires.
    bool registered = false; // in the epoll set
    bool parked = false;     // waiting in the epoll set, owned by no thread
    // Keeps the header deadline from being set anew with each further piece of the same header.
    bool receiving = false;  // part of a request header is in
    int requests = 0;
    Clock::time_point deadline;
    std::string in; // received and not yet consumed, from inPos on
    // Reading a request only advances this offset; handle() drops the consumed front once the
    // request is answered, so bytes of a following request stay buffered.
    size_t inPos = 0;
    std::string out; // answer not yet written
    std::string remoteIp, localIp;
    int remotePort = 0, localPort = 0;

    [[nodiscard]] size_t buffered() const { return in.size() - inPos; }
    // Looks for the blank line that ends a header, with or without carriage returns, from the
    // first unconsumed byte.
    [[nodiscard]] bool headerComplete() const
    {
        return in.find("\r\n\r\n", inPos) != std::string::npos ||
               in.find("\n\n", inPos) != std::string::npos;
    }

    /// Takes what the socket holds right now, up to `cap` buffered bytes, without waiting.
    /// False once the peer has closed or the connection failed.
    bool takeAvailable(size_t cap)
    {
        char chunk[16 * 1024];
        // The cap is tested before each read, so the buffer can pass it by just under one chunk:
        // with a cap of 72 KiB, up to 88 KiB less one byte. What is beyond that waits in the
        // socket.
        while (buffered() < cap) {
            if (ssl) {
                // SSL_get_error() also looks at the thread's error queue, and a worker serves many
                // connections; an old entry left there would make a plain "no data yet" look like
                // a failure.
                ERR_clear_error();
                const int n = SSL_read(ssl, chunk, sizeof chunk);
                if (n > 0) {
                    in.append(chunk, static_cast<size_t>(n));
                    continue;
                }
                // Reading on until TLS wants more input matters: bytes already decrypted inside
                // the SSL object do not make the socket readable, so epoll would not report them
                // after parking.
                return SSL_get_error(ssl, n) == SSL_ERROR_WANT_READ;
            }
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                in.append(chunk, static_cast<size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        return true;
    }
};

namespace {

/// One request's view of a connection for httplib: reads come from what was buffered first,
/// then from the socket, waiting no longer than the request's deadline and taking no more than
/// its budget; writes collect until flush(), so an answer leaves in one piece.
class ConnectionStream final : public httplib::Stream
{
public:
    ConnectionStream(HttpEngine::Connection &c, Clock::time_point deadline, size_t budget)
        : m_c(c), m_deadline(deadline), m_budget(budget)
    {}

    bool is_readable() const override
    {
        // Buffered and already decrypted bytes are checked first, since poll() sees neither and
        // would wait for data that is already here.
        return m_c.buffered() > 0 || (m_c.ssl && SSL_pending(m_c.ssl) > 0) || waitFor(POLLIN);
    }
    bool is_writable() const override { return !m_failed; }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_failed || size == 0)
            return m_failed ? -1 : 0;
        ssize_t n = 0;
        if (m_c.buffered() > 0) {
            // Returns just what is buffered, even if more was asked for; the next call goes to the
            // socket.
            n = static_cast<ssize_t>(std::min(size, m_c.buffered()));
            std::memcpy(ptr, m_c.in.data() + m_c.inPos, static_cast<size_t>(n));
            m_c.inPos += static_cast<size_t>(n);
        } else {
            // A "100 Continue" must be out before the client sends the body it holds back.
            if (!flush())
                return -1;
            n = readSocket(ptr, std::min(size, size_t(INT_MAX)));
        }
        // The budget covers header and body together, buffered bytes included. With 200 bytes
        // left, a read of 300 fails the stream for good, though the bytes were already copied to
        // the caller.
        if (n > 0 && static_cast<size_t>(n) > m_budget) {
            m_failed = true;
            return -1;
        }
        m_budget -= n > 0 ? static_cast<size_t>(n) : 0;
        return n;
    }

    // Reports the bytes as written once they are collected. From 64 KiB on the buffer is sent at
    // once, so a long answer written in many pieces does not pile up in memory.
    ssize_t write(const char *ptr, size_t size) override
    {
        if (m_failed)
            return -1;
        m_c.out.append(ptr, size);
        if (m_c.out.size() >= 64 * 1024 && !flush())
            return -1;
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = m_c.remoteIp;
        port = m_c.remotePort;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        ip = m_c.localIp;
        port = m_c.localPort;
    }
    socket_t socket() const override { return m_c.fd; }

    // Sends everything collected, waiting for the socket when it is full. The buffer is emptied on
    // failure too; the failed flag then refuses further reads and writes, and handle() closes the
    // connection.
    bool flush()
    {
        size_t done = 0;
        while (!m_failed && done < m_c.out.size()) {
            const char *data = m_c.out.data() + done;
            const size_t left = std::min(m_c.out.size() - done, size_t(INT_MAX));
            if (m_c.ssl) {
                ERR_clear_error();
                const int n = SSL_write(m_c.ssl, data, static_cast<int>(left));
                if (n > 0) {
                    done += static_cast<size_t>(n);
                    continue;
                }
                const int e = SSL_get_error(m_c.ssl, n);
                // TLS may need to read before it can write, so the wait follows what SSL_write()
                // asked for. If the wait succeeds, the loop retries from the same offset; if the
                // deadline passes, the stream has failed.
                m_failed = !((e == SSL_ERROR_WANT_WRITE && waitFor(POLLOUT)) ||
                             (e == SSL_ERROR_WANT_READ && waitFor(POLLIN)));
            } else {
                const ssize_t n = ::send(m_c.fd, data, left, MSG_NOSIGNAL);
                if (n > 0) {
                    done += static_cast<size_t>(n);
                    continue;
                }
                m_failed =
                    !(n < 0 && (errno == EINTR ||
                                ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLOUT))));
            }
        }
        m_c.out.clear();
        return !m_failed;
    }

    [[nodiscard]] bool failed() const { return m_failed; }

private:
    // Waits until the socket is ready or the request's deadline is reached. An interrupted poll()
    // goes round again with the time left worked out afresh, so signals cannot stretch the wait.
    bool waitFor(short events) const
    {
        for (;;) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{m_c.fd, events, 0};
            const int rc = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
            if (rc > 0)
                return true; // also on an error or hang-up: the next call reports it
            if (rc < 0 && errno != EINTR)
                return false;
        }
    }

    // Returns the byte count, 0 when the peer has ended its side in an orderly way, or -1 after an
    // error or a missed deadline, which also fails the stream.
    ssize_t readSocket(char *ptr, size_t size)
    {
        for (;;) {
            if (m_c.ssl) {
                ERR_clear_error();
                const int n = SSL_read(m_c.ssl, ptr, static_cast<int>(size));
                if (n > 0)
                    return n;
                const int e = SSL_get_error(m_c.ssl, n);
                if (e == SSL_ERROR_ZERO_RETURN)
                    return 0;
                if ((e == SSL_ERROR_WANT_READ && waitFor(POLLIN)) ||
                    (e == SSL_ERROR_WANT_WRITE && waitFor(POLLOUT)))
                    continue;
                m_failed = true;
                return -1;
            }
            const ssize_t n = ::recv(m_c.fd, ptr, size, 0);
            if (n >= 0)
                return n;
            if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLIN)))
                continue;
            m_failed = true;
            return -1;
        }
    }

    HttpEngine::Connection &m_c;
    Clock::time_point m_deadline;
    size_t m_budget;
    bool m_failed = false;
};

/// httplib hands each accepted socket to a task queue; ours only passes it on to the engine.
class Handover final : public httplib::TaskQueue
{
public:
    explicit Handover(std::function<void(std::function<void()>)> post) : m_post(std::move(post)) {}
    void enqueue(std::function<void()> fn) override { m_post(std::move(fn)); }
    // Nothing to stop here: the workers belong to the engine, outlive httplib's accept loop and
    // are joined in its destructor.
    void shutdown() override {}

private:
    std::function<void(std::function<void()>)> m_post;
};

} // namespace

// Takes over the TLS context, which the destructor frees; null means plain HTTP. The threads start
// last because they use the epoll set, the eventfd and the limits from their first step.
HttpEngine::HttpEngine(EngineLimits limits, SSL_CTX *tls) : m_limits(limits), m_tls(tls)
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epoll < 0 || m_wake < 0)
        throw std::runtime_error("cannot create the connection poller");
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = kWakeId;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &wake);

    new_task_queue = [this] {
        return new Handover([this](std::function<void()> job) { post(std::move(job)); });
    };
    set_tcp_nodelay(true);
    // httplib states these two values in its Keep-Alive header; the limits themselves are enforced
    // in handle() and by the poller. Whole seconds only: 1500 ms is announced as 1.
    set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(m_limits.idleTimeout).count());
    set_keep_alive_max_count(static_cast<size_t>(m_limits.requestsPerConnection));
    // This takes httplib's single logger slot, so the caller's logger is kept apart and called
    // from here. It runs on the worker inside process_request(), which is why a thread-local flag
    // reaches handle().
    set_logger([this](const httplib::Request &req, const httplib::Response &res) {
        if (res.get_header_value("Connection") == "close")
            t_closeAfterAnswer = true;
        if (m_logger)
            m_logger(req, res);
    });

    for (int i = 0; i < m_limits.workers; ++i)
        m_workers.emplace_back([this] { workerLoop(); });
    m_poller = std::thread([this] { pollLoop(); });
}

// The order matters: accepting stops, then the poller is joined so that it can post no more jobs,
// then the workers empty the queue and end. Only after that are the remaining connections and the
// descriptors closed, as no thread uses them any more.
HttpEngine::~HttpEngine()
{
    httplib::Server::stop();
    // Set before the eventfd is written, so that the poller finds it when it wakes.
    m_stopping = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto w = ::write(m_wake, &one, sizeof one);
    if (m_poller.joinable())
        m_poller.join();
    m_jobsReady.notify_all();
    for (auto &t : m_workers)
        t.join();
    // Copied out first, because close() locks the same mutex and erases from the map being walked.
    std::vector<ConnectionPtr> left;
    {
        std::lock_guard lock(m_connectionsMutex);
        for (auto &[id, c] : m_connections)
            left.push_back(c);
    }
    for (auto &c : left)
        close(c);
    ::close(m_epoll);
    ::close(m_wake);
    SSL_CTX_free(m_tls);
}

// Builds a server context for TLS 1.2 and later from PEM files, and throws if either cannot be
// loaded or the key does not match the certificate. The caller owns the result until it is given
// to the engine.
SSL_CTX *HttpEngine::makeTlsContext(const std::string &certFile, const std::string &keyFile)
{
    SSL_CTX *ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx)
        throw std::runtime_error("cannot set up TLS");
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
    // Partial writes let SSL_write() return after sending part of the data, which flush() counts
    // as progress; the second mode allows a retry from a different buffer address.
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        SSL_CTX_free(ctx);
        throw std::runtime_error("cannot load the TLS certificate " + certFile + " with the key " +
                                 keyFile);
    }
    return ctx;
}

// Binds and returns the port actually in use; port 0 lets the system choose one. Throws with a
// readable reason if that fails.
int HttpEngine::bindListener(const std::string &host, int port)
{
    // SO_REUSEADDR only lets a restarted server bind while old connections linger; unlike
    // httplib's default SO_REUSEPORT it never lets two servers share a port.
    set_socket_options([this](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // httplib keeps its listening socket to itself, so it is noted here for the second
        // listen() below. The callback runs for each address tried, and the last one is the socket
        // that got bound.
        m_listenFd = sock;
    });
    // A failure that sets no errno, such as an unknown host name, would otherwise be reported with
    // the text of some earlier error.
    errno = 0;
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (bound < 0) {
        const int error = errno;
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " +
                                 (error == EADDRINUSE ? std::string("address already in use")
                                  : error != 0        ? std::string(std::strerror(error))
                                                      : std::string("the address is not usable")));
    }
    // httplib listens with a backlog of 5; a burst of tills connecting at once needs more.
    ::listen(m_listenFd, m_limits.listenBacklog);
    return bound;
}

// Blocks in httplib's accept loop until shutdown() is called; bindListener() must have succeeded
// before.
void HttpEngine::serve()
{
    listen_after_bind();
}

// Ends accepting only. Open connections, the workers and the poller carry on until the engine is
// destroyed.
void HttpEngine::shutdown()
{
    httplib::Server::stop();
}

void HttpEngine::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_jobsMutex);
        m_jobs.push_back(std::move(job));
    }
    m_jobsReady.notify_one();
}

void HttpEngine::workerLoop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_jobsMutex);
            m_jobsReady.wait(lock, [&] { return !m_jobs.empty() || m_stopping; });
            // The wait ends with an empty queue only when stopping, so jobs still queued at that
            // point are run before the worker leaves.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        try {
            job();
        } catch (...) {
            // A job closes its own connection on failure; nothing may take the worker down.
        }
    }
}

// Called by httplib for an accepted socket, as a job on a worker. Unlike the base method it does
// not serve the connection to its end: the socket now belongs to the engine, which may park it and
// return.
bool HttpEngine::process_and_close_socket(socket_t sock)
{
    size_t open = 0;
    {
        std::lock_guard lock(m_connectionsMutex);
        open = m_connections.size();
    }
    if (m_stopping || open >= m_limits.maxConnections) {
        ::close(sock);
        return false;
    }
    const int yes = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);

    auto c = std::make_shared<Connection>();
    c->id = m_nextId++;
    c->fd = sock;
    describe(sock, true, c->remoteIp, c->remotePort);
    describe(sock, false, c->localIp, c->localPort);
    // This one deadline covers the TLS handshake and the wait for the first byte; parking in
    // between does not extend it.
    c->deadline = Clock::now() + m_limits.headerTimeout;
    if (m_tls) {
        c->ssl = SSL_new(m_tls);
        if (!c->ssl) {
            ::close(sock);
            return false;
        }
        SSL_set_fd(c->ssl, sock);
        SSL_set_accept_state(c->ssl);
    }
    {
        std::lock_guard lock(m_connectionsMutex);
        // Must come before handle(): the poller finds connections by id, and a one-shot event for
        // an id not in the map would be dropped and not come again.
        m_connections.emplace(c->id, c);
    }
    // The first bytes (a request, a TLS hello) are often there already.
    handle(c);
    return true;
}

// Moves a connection on as far as it can go without waiting for a new request, then parks or
// closes it. The caller must hold the connection, and must not touch it afterwards, since another
// worker may already have it.
void HttpEngine::handle(const ConnectionPtr &c)
{
    try {
        if (m_stopping) {
            close(c);
            return;
        }
        if (c->ssl && !c->handshakeDone) {
            ERR_clear_error();
            const int rc = SSL_do_handshake(c->ssl);
            if (rc != 1) {
                const int e = SSL_get_error(c->ssl, rc);
                if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE)
                    park(c, e == SSL_ERROR_WANT_WRITE, c->deadline);
                else
                    close(c);
                return;
            }
            // Goes straight on to reading: the request may have arrived with the last handshake
            // bytes and already sit inside the SSL object.
            c->handshakeDone = true;
        }
        for (;;) {
            // False still lets a complete header through, so a client that sends its request and
            // then closes its sending side gets an answer.
            const bool open = c->takeAvailable(m_limits.maxHeaderBytes + 64 * 1024);
            if (!c->headerComplete()) {
                if (!open || c->buffered() > m_limits.maxHeaderBytes) {
                    close(c);
                    return;
                }
                const auto now = Clock::now();
                if (c->buffered() == 0) {
                    // Between requests: a kept-alive connection may rest this long.
                    park(c, false, c->requests == 0 ? c->deadline : now + m_limits.idleTimeout);
                } else {
                    // A header is arriving: it has this long from its first byte, however
                    // slowly it trickles.
                    if (!c->receiving) {
                        c->receiving = true;
                        // With a header timeout of 10 s, a first byte 4 s after connecting moves
                        // the deadline to 14 s; later bytes leave it there.
                        c->deadline = now + m_limits.headerTimeout;
                    }
                    park(c, false, c->deadline);
                }
                return;
            }

            // The request is counted before the comparison, so with a limit of 100 the 100th is
            // the last. httplib is told in advance and can announce the close in its answer.
            const bool lastRequest =
                !open || ++c->requests >= m_limits.requestsPerConnection || m_stopping;
            // A fresh deadline for the whole exchange, reading the body and sending the answer
            // together, not for each wait.
            ConnectionStream stream(*c, Clock::now() + m_limits.bodyTimeout,
                                    m_limits.maxHeaderBytes + m_limits.maxBodyBytes);
            bool peerDone = false;
            // The flag belongs to the thread, so an earlier request, perhaps of another
            // connection, may have left it set.
            t_closeAfterAnswer = false;
            const bool answered = process_request(stream, lastRequest, peerDone, nullptr);
            stream.flush();
            c->receiving = false;
            if (!answered || peerDone || lastRequest || t_closeAfterAnswer || stream.failed()) {
                close(c);
                return;
            }
            // Keeps pipelined bytes for the next round, which looks at them before parking;
            // waiting for the socket first could leave a complete request unanswered.
            c->in.erase(0, c->inPos);
            c->inPos = 0;
        }
    } catch (...) {
        close(c);
    }
}

// Gives the connection to the poller until the socket is ready or the deadline passes. If epoll
// refuses it, the connection is closed, since nothing would wake it.
void HttpEngine::park(const ConnectionPtr &c, bool forWrite, Clock::time_point deadline)
{
    bool failed = false;
    {
        std::lock_guard lock(m_connectionsMutex);
        c->deadline = deadline;
        // Flag and epoll entry change under one lock: an event that fires at once makes the poller
        // wait for the mutex, and it then finds the connection parked.
        c->parked = true;
        epoll_event ev{};
        // One-shot, so a socket yields one event per parking and two workers cannot get the same
        // connection. A peer closing its sending side wakes it too.
        ev.events = (forWrite ? EPOLLOUT : EPOLLIN) | EPOLLRDHUP | EPOLLONESHOT;
        ev.data.u64 = c->id;
        if (::epoll_ctl(m_epoll, c->registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c->fd, &ev) == 0)
            c->registered = true;
        else
            failed = true;
        if (failed)
            c->parked = false;
    }
    if (failed)
        close(c);
}

// Needs the connection held by the caller or no other threads running. A repeated call does
// nothing, as the id, the TLS object and the descriptor are already gone.
void HttpEngine::close(const ConnectionPtr &c)
{
    {
        std::lock_guard lock(m_connectionsMutex);
        m_connections.erase(c->id);
        // Removed while the descriptor is still open; once closed, its number may be given to a
        // new connection.
        if (c->registered)
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c->fd, nullptr);
        c->registered = false;
        c->parked = false;
    }
    if (c->ssl) {
        if (c->handshakeDone)
            SSL_shutdown(c->ssl); // one attempt: nobody waits for the peer's reply
        SSL_free(c->ssl);
        c->ssl = nullptr;
    }
    if (c->fd >= 0)
        ::close(c->fd);
    c->fd = -1;
}

// Only hands out work and closes expired connections; it does no reading or parsing, so a slow
// request cannot delay the others' events.
void HttpEngine::pollLoop()
{
    constexpr auto kSweepEvery = std::chrono::milliseconds(250);
    epoll_event events[256];
    auto nextSweep = Clock::now() + kSweepEvery;
    while (!m_stopping) {
        const int n = ::epoll_wait(m_epoll, events, 256, static_cast<int>(kSweepEvery.count()));
        for (int i = 0; i < n; ++i) {
            const std::uint64_t id = events[i].data.u64;
            if (id == kWakeId) {
                std::uint64_t drained;
                [[maybe_unused]] const auto r = ::read(m_wake, &drained, sizeof drained);
                continue;
            }
            ConnectionPtr c;
            {
                std::lock_guard lock(m_connectionsMutex);
                const auto it = m_connections.find(id);
                // Events carry an id, not a pointer: one for a connection closed meanwhile finds
                // nothing, and one for a connection the sweep or a worker holds is ignored.
                if (it != m_connections.end() && it->second->parked) {
                    c = it->second;
                    c->parked = false;
                }
            }
            if (c)
                post([this, c] { handle(c); });
        }
        const auto now = Clock::now();
        // Under steady traffic epoll_wait() returns far more often than every 250 ms; this keeps
        // each return from walking all connections.
        if (now < nextSweep)
            continue;
        nextSweep = now + kSweepEvery;
        std::vector<ConnectionPtr> expired;
        {
            std::lock_guard lock(m_connectionsMutex);
            for (auto &[id, c] : m_connections) {
                // The parked flag is tested first, since the deadline of a connection held by a
                // worker may be changing without the lock. Clearing the flag claims the
                // connection, so it can be closed after the mutex is released.
                if (c->parked && c->deadline <= now) {
                    c->parked = false;
                    expired.push_back(c);
                }
            }
        }
        for (auto &c : expired)
            close(c);
    }
}

} // namespace tillwise
