// Connections as clients misuse them: idle and slow sockets must not keep others waiting, and a
// body is refused by its size or its missing key before it is read.

#include "server_fixture.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using fixture::Answer;
using fixture::Backend;
using fixture::Json;
using Clock = std::chrono::steady_clock;

namespace {

/// A plain TCP client that sends exactly the bytes it is given.
class RawSocket
{
public:
    // The constructor reports no failure itself: the result is kept for connected(), which the
    // caller checks. If socket() fails, m_fd is -1, connect() fails on it in turn and connected()
    // returns false.
    explicit RawSocket(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~RawSocket() { ::close(m_fd); }
    // The object owns its descriptor and closes it in the destructor. A copy would close the same
    // number twice, and by then that number could belong to another socket in this process.
    RawSocket(const RawSocket &) = delete;
    RawSocket &operator=(const RawSocket &) = delete;

    [[nodiscard]] bool connected() const { return m_connected; }

    bool send(const std::string &bytes)
    {
        // A partial write counts as failure, since nothing here sends the remainder. MSG_NOSIGNAL
        // turns a write to a connection the server has closed into an error return; without it
        // SIGPIPE would end the whole test process.
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }

    /// Everything that arrives within `wait`, until the server closes; `closed` tells whether
    /// it did.
    std::string receive(std::chrono::milliseconds wait, bool *closed = nullptr)
    {
        std::string got;
        // The deadline is fixed once, so bytes that keep trickling in cannot stretch the wait
        // beyond `wait`.
        const auto end = Clock::now() + wait;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            pollfd p{m_fd, POLLIN, 0};
            // The time left is checked first because poll() takes a negative timeout as "wait for
            // ever". A timeout and a poll error both leave the loop and are reported as not
            // closed.
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                break;
            char buf[4096];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            // Zero is an orderly close and a negative result an error such as a reset. Both count
            // as closed, because a server that hangs up with body bytes still unread may reset the
            // connection. What arrived before is still returned.
            if (n <= 0) {
                if (closed)
                    *closed = true;
                return got;
            }
            got.append(buf, size_t(n));
        }
        if (closed)
            *closed = false;
        return got;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// One piece of a chunked body: the size in hex, the data, and a line end after each. For 64 * 1024
// the size line is "10000". The zero-size chunk that would end a body is not added.
std::string chunk(size_t size)
{
    char head[32];
    std::snprintf(head, sizeof head, "%zx\r\n", size);
    return head + std::string(size, 'x') + "\r\n";
}

} // namespace

class TestServerConnections : public QObject
{
    Q_OBJECT

private:
    // Created by the first row of the body test and shared by its later rows. The other two tests
    // start a Backend of their own.
    std::unique_ptr<Backend> m_backend;

private Q_SLOTS:
    void initTestCase()
    {
        // A thousand client sockets and their server ends live in this one process.
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        // A process may raise its soft limit up to the hard one without privileges.
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
        // The 1020 client sockets and their server ends take 2040 descriptors, and the rest is
        // left for everything else the process opens. A skip in initTestCase skips the whole
        // class.
        if (files.rlim_cur < 2500)
            QSKIP("this machine allows too few open files");
    }

    void idleAndSlowClientsDoNotHoldOthersUp()
    {
        tillwise::EngineLimits limits;
        // Longer than the one second the sign-in below may take, so a server that had to wait for
        // a fresh slow socket to time out would miss that bound. It is also well under the five
        // seconds given to the cut-off check.
        limits.headerTimeout = std::chrono::milliseconds(1500);
        Backend backend(Backend::Shop::Empty, {}, limits);

        std::vector<std::unique_ptr<RawSocket>> idle, slow;
        for (int i = 0; i < 1000; ++i) {
            idle.push_back(std::make_unique<RawSocket>(backend.port()));
            QVERIFY(idle.back()->connected());
        }
        // These stop in the middle of a header name, so the server holds a request it can neither
        // answer nor yet give up on.
        for (int i = 0; i < 20; ++i) {
            slow.push_back(std::make_unique<RawSocket>(backend.port()));
            QVERIFY(slow.back()->send("POST " + Backend::path("auths/login") +
                                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Ty"));
        }

        const auto before = Clock::now();
        const Answer a = backend.post(
            "auths/login", Json{{"username", fixture::kContact}, {"password", fixture::kPassword}},
            false);
        const auto took = Clock::now() - before;
        QCOMPARE(a.status, 200);
        QVERIFY2(
            took < std::chrono::seconds(1),
            qPrintable(
                QString("sign-in took %1 ms")
                    .arg(std::chrono::duration_cast<std::chrono::milliseconds>(took).count())));

        // A header that never completes is cut off once its time is up, trickle or not.
        QVERIFY(slow.front()->send("nt-Type: app"));
        bool closed = false;
        const std::string answer = slow.front()->receive(std::chrono::seconds(5), &closed);
        QVERIFY(closed);
        // The connection is closed without any response, so not even an error status may have
        // arrived.
        QVERIFY2(answer.empty(), answer.c_str());
    }

    void bodiesAreRefusedBeforeTheyAreRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("status");

        // Each sends its header and at most 128 KiB of a 1 MiB body, then waits for the answer.
        QTest::newRow("chunked, over the limit") << "pos/add-items-list" << true << true << 413;
        QTest::newRow("declared length over the limit")
            << "pos/add-items-list" << true << false << 413;
        // The same declared length that gets 413 with a key gets 401 without one: the key is
        // judged before the size.
        QTest::newRow("no key, declared length") << "pos/add-items-list" << false << false << 401;
        QTest::newRow("no key, chunked") << "pos/generate-bill" << false << true << 401;
        QTest::newRow("unknown route, chunked") << "pos/no-such-thing" << true << true << 404;
        // Signing in needs no key, so here the size is what refuses the body.
        QTest::newRow("sign-in, chunked, over the limit") << "auths/login" << false << true << 413;
    }
    void bodiesAreRefusedBeforeTheyAreRead()
    {
        QFETCH(QString, path);
        QFETCH(bool, withKey);
        QFETCH(bool, chunked);
        QFETCH(int, status);
        if (!m_backend)
            m_backend = std::make_unique<Backend>();
        Backend &backend = *m_backend;

        RawSocket s(backend.port());
        std::string head = "POST " + Backend::path(path.toStdString()) +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
        if (withKey)
            head += "Authorization: Bearer " + backend.token() + "\r\n";
        head += chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Content-Length: 1048576\r\n\r\n";
        QVERIFY(s.send(head));
        // Two chunks of 65536 bytes make 128 KiB, and no closing chunk follows. The request never
        // completes, so an answer can only come from a refusal midway.
        if (chunked)
            QVERIFY(s.send(chunk(64 * 1024) + chunk(64 * 1024)));

        bool closed = false;
        const std::string answer = s.receive(std::chrono::seconds(5), &closed);
        const std::string statusLine = "HTTP/1.1 " + std::to_string(status);
        QVERIFY2(answer.rfind(statusLine, 0) == 0, answer.substr(0, 200).c_str());
        QVERIFY2(answer.find("\r\n\r\n{") != std::string::npos, answer.c_str()); // an error object
        // The rest of the body belongs to no request: the server hangs up.
        QVERIFY(closed);

        // The server is none the worse for it.
        QCOMPARE(backend.get("product-units").status, 200);
    }

    void keptAliveConnectionServesManyRequests()
    {
        Backend backend;
        auto client = backend.client();
        client->set_keep_alive(true);
        for (int i = 0; i < 50; ++i) {
            // The result is tested before it is dereferenced, because it holds no response when
            // the connection itself failed.
            const auto r = client->Get(Backend::path("product-units"), backend.auth());
            QVERIFY(r);
            QCOMPARE(r->status, 200);
        }
        // Two requests in one write are answered in order.
        RawSocket s(backend.port());
        const std::string get = "GET " + Backend::path("product-units") +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                                backend.token() + "\r\n\r\n";
        QVERIFY(s.send(get + get));
        const auto answered = [](const std::string &text) {
            const auto first = text.find("HTTP/1.1 200");
            return first != std::string::npos &&
                   text.find("HTTP/1.1 200", first + 1) != std::string::npos;
        };
        std::string both;
        // The server keeps this connection open, so each receive() runs its full 250 ms. Twenty
        // rounds allow five seconds, and the text is accumulated so that an answer split between
        // rounds is still found.
        for (int i = 0; i < 20 && !answered(both); ++i)
            both += s.receive(std::chrono::milliseconds(250));
        QVERIFY2(answered(both), both.c_str());
    }

    void cleanupTestCase() { m_backend.reset(); }
};

QTEST_GUILESS_MAIN(TestServerConnections)
#include "tst_server_connections.moc"
