/*
 * Drives HttpTransport over real local sockets and checks what reaches the wire and how each
 * request ends. A FixtureServer gives the answers, while a FaultProxy stands in front of it to
 * lose, silence or record traffic. Most tests send one request through exchange(), which waits for
 * the callback; those about overlap, lifetime or abort call send() themselves and spin the event
 * loop. The outcome is then compared with the counts of connections and requests seen on the other
 * side, since a hidden resend would not show in the result.
 */
#include "fault_proxy.h"
#include "fixture_server.h"
#include "utils/http_transport.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using Status = HttpResult::Status;
using Headers = QList<QPair<QByteArray, QByteArray>>;

// QTest keeps the values of data columns by meta type, so the types used in addColumn() and QFETCH
// below have to be known to that system.
Q_DECLARE_METATYPE(FaultProxy::Mode)
Q_DECLARE_METATYPE(HttpResult::Status)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// Turns the callback of send() into a return value. waitMs limits the wait of the test and is
// separate from the transport's own limit, which starts at 30000 ms. Check the optional before
// using it, as the callers do.
std::optional<HttpResult> exchange(HttpTransport &transport, const HttpRequest &request,
                                   int waitMs = 10000)
{
    return waitFor<HttpResult>(
        [&](QObject *context, auto done) { transport.send(request, context, done); }, waitMs);
}

QUrl at(const QUrl &base, const QString &path)
{
    return base.resolved(QUrl(path));
}

/// Spins the event loop for a while, for checking that something does *not* happen.
void settle(int ms)
{
    // Without WaitForMoreEvents, processEvents() returns as soon as nothing is pending, so the
    // loop keeps polling until the deadline. The full time is always spent; keep ms small.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

class TestHttpTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this once before the other slots and runs none of them if it fails, so the TLS
    // tests can rely on the certificate files being there.
    void initTestCase()
    {
        QVERIFY(m_certDir.isValid());
        m_certs = TestCertificates::make(m_certDir.path());
        QVERIFY2(!m_certs.caFile.isEmpty(), "openssl could not make test certificates");
    }

    // serverSees tells the two losses apart: with DropAfterForward the server has handled the
    // request and counts 1, with DropBeforeForward it counts 0. The client cannot know which
    // happened. GET is included because HTTP libraries often repeat it on their own.
    void lostAnswersAreNeverResent_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<FaultProxy::Mode>("mode");
        QTest::addColumn<int>("serverSees");

        const auto after = FaultProxy::Mode::DropAfterForward;
        const auto before = FaultProxy::Mode::DropBeforeForward;
        QTest::newRow("POST, answer lost") << QByteArray("POST") << after << 1;
        QTest::newRow("GET, answer lost") << QByteArray("GET") << after << 1;
        QTest::newRow("POST, request lost") << QByteArray("POST") << before << 0;
        QTest::newRow("GET, request lost") << QByteArray("GET") << before << 0;
    }

    void lostAnswersAreNeverResent()
    {
        QFETCH(QByteArray, method);
        QFETCH(FaultProxy::Mode, mode);
        QFETCH(int, serverSees);

        FixtureServer server;
        server.answerOthers({200, R"({"saleno":"S1"})"});
        FaultProxy proxy("127.0.0.1", server.port(), mode);
        HttpTransport transport;

        // Stays unset for GET, which is not the same as an empty body: an unset body sends no
        // Content-Length.
        std::optional<QByteArray> body;
        if (method == "POST")
            body = R"({"item":4})";
        const auto result =
            exchange(transport, {method, proxy.url(u"/pos/api/web/v1/orders"_s), {}, body});
        QVERIFY(result);
        QCOMPARE(result->status, Status::Dropped);
        // No status line arrived, so the code stays 0 and error holds the explanation.
        QCOMPARE(result->statusCode, 0);
        QVERIFY(!result->error.isEmpty());
        settle(200); // a late second attempt would show here
        // Two counts are needed: a retry on a new connection raises the first, a resend on the
        // same connection only the second.
        QCOMPARE(proxy.connections(), 1);
        QCOMPARE(proxy.requests().size(), 1u);
        QCOMPARE(int(server.requests().size()), serverSees);
    }

    void silentServerTimesOutWithoutHoldingUpOthers()
    {
        FixtureServer server;
        server.answerOthers({200, "{}"});
        FaultProxy proxy("127.0.0.1", server.port(), FaultProxy::Mode::Silent);
        HttpTransport transport;
        // Pins the default before it is overridden. The short limit below keeps the test fast.
        QCOMPARE(transport.timeoutMs(), 30000);
        constexpr int limitMs = 300;
        transport.setTimeoutMs(limitMs);

        QObject context;
        std::optional<HttpResult> silent, other;
        QElapsedTimer clock;
        clock.start();
        // The request that will hang goes first. If the transport handled one request at a time,
        // the GET behind it would be held up until the limit.
        transport.send({"POST", proxy.url(u"/bill"_s), {}, QByteArray("{}")}, &context,
                       [&](const HttpResult &r) { silent = r; });
        transport.send({"GET", at(server.baseUrl(), u"units"_s), {}, {}}, &context,
                       [&](const HttpResult &r) { other = r; });
        // Both count as in flight as soon as send() returns, before the event loop has run.
        QCOMPARE(transport.inFlight(), 2);

        QVERIFY(spinUntilSet(other, 5000));
        QCOMPARE(other->status, Status::Answered);
        QVERIFY(spinUntilSet(silent, limitMs + 5000));
        QCOMPARE(silent->status, Status::TimedOut);
        // 5300 ms is far below the default of 30000, so a timeout in this span comes from the
        // limit set above.
        QVERIFY(clock.elapsed() < limitMs + 5000);
        QCOMPARE(transport.inFlight(), 0);

        // The same route works again once the server speaks.
        proxy.setMode(FaultProxy::Mode::Forward);
        const auto again = exchange(transport, {"GET", proxy.url(u"/units"_s), {}, {}});
        QVERIFY(again);
        QCOMPARE(again->status, Status::Answered);
        // One connection for the silent request and one for this. The connection that timed out is
        // not used again, so a late answer on it cannot be taken for the new one.
        QCOMPARE(proxy.connections(), 2);
    }

    void refusedConnection()
    {
        // Binding a server and destroying it yields a port that was free a moment ago and has no
        // listener now, so the connection is refused rather than left to time out.
        int deadPort = 0;
        {
            FixtureServer gone;
            deadPort = gone.port();
        }
        HttpTransport transport;
        const auto result =
            exchange(transport, {"GET", QUrl(u"http://127.0.0.1:%1/"_s.arg(deadPort)), {}, {}});
        QVERIFY(result);
        QCOMPARE(result->status, Status::Refused);
    }

    void unknownHost()
    {
        const auto interfaces = QNetworkInterface::allInterfaces();
        // True when there is no interface but loopback, and also when the list is empty. The
        // lookup then fails on this machine without a query leaving it.
        const bool isolated = std::all_of(interfaces.begin(), interfaces.end(), [](const auto &i) {
            return i.type() == QNetworkInterface::Loopback;
        });
        if (!isolated)
            QSKIP("asks the real resolver; run inside `unshare -n` to include it");
        HttpTransport transport;
        // The .invalid top-level domain is reserved and never resolves.
        const auto result =
            exchange(transport, {"GET", QUrl(u"https://till.example.invalid/"_s), {}, {}});
        QVERIFY(result);
        QCOMPARE(result->status, Status::HostNotFound);
    }

    void certificatesAreVerified_data()
    {
        QTest::addColumn<bool>("untrustedServer");
        QTest::addColumn<bool>("addCa");
        QTest::addColumn<HttpResult::Status>("expected");

        // The first two rows use the same server certificate and differ only in the added CA, so
        // that CA is what decides. The third shows that adding a CA does not switch verification
        // off for other certificates.
        QTest::newRow("signed by the added CA") << false << true << Status::Answered;
        QTest::newRow("signed by a CA not added") << false << false << Status::TlsFailed;
        QTest::newRow("self-signed, CA added") << true << true << Status::TlsFailed;
    }

    void certificatesAreVerified()
    {
        QFETCH(bool, untrustedServer);
        QFETCH(bool, addCa);
        QFETCH(HttpResult::Status, expected);

        FixtureServer server(untrustedServer ? m_certs.untrustedCertFile : m_certs.certFile,
                             untrustedServer ? m_certs.untrustedKeyFile : m_certs.keyFile);
        server.answerOthers({200, "{}"});
        HttpTransport transport;
        if (addCa)
            QVERIFY(transport.setExtraCaFile(m_certs.caFile));
        const auto result = exchange(transport, {"GET", at(server.baseUrl(), u"pos"_s), {}, {}});
        QVERIFY(result);
        QCOMPARE(result->status, expected);
    }

    void extraCaFileMustHoldACertificate()
    {
        FixtureServer server(m_certs.certFile, m_certs.keyFile);
        server.answerOthers({200, "{}"});
        HttpTransport transport;
        // A good file is loaded first, so that there is something for the two refused ones to
        // lose. The key file exists but holds no certificate; the other path does not exist.
        QVERIFY(transport.setExtraCaFile(m_certs.caFile));
        QVERIFY(!transport.setExtraCaFile(m_certs.keyFile));
        QVERIFY(!transport.setExtraCaFile(m_certDir.filePath(u"missing.pem"_s)));
        // The refused files changed nothing.
        const auto result = exchange(transport, {"GET", at(server.baseUrl(), u"pos"_s), {}, {}});
        QVERIFY(result);
        QCOMPARE(result->status, Status::Answered);
    }

    void everyStatusIsAnAnswer_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("body");

        // The length 5 is needed: without it the array would end at the first NUL and hold only
        // "[".
        QTest::newRow("200, NUL bytes in the body") << 200 << QByteArray("[\0\1\0]", 5);
        QTest::newRow("302 is not followed") << 302 << QByteArray("moved");
        QTest::newRow("401") << 401 << QByteArray(R"({"msg":"Not allowed"})");
        QTest::newRow("500") << 500 << QByteArray("[]");
    }

    void everyStatusIsAnAnswer()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, body);

        FixtureServer server;
        // toStdString() keeps the NUL bytes. Location is sent with each status, but it matters for
        // the 302 row, where following it would cause a second request.
        server.answerOthers({code,
                             body.toStdString(),
                             "application/json",
                             {{"Location", "/elsewhere"}, {"X-Pagination-Total-Count", "7"}}});
        HttpTransport transport;
        const auto result = exchange(transport, {"GET", at(server.baseUrl(), u"list"_s), {}, {}});
        QVERIFY(result);
        // Answered means only that a complete HTTP answer came. Whether 401 or 500 is an error is
        // for the caller to judge from statusCode.
        QCOMPARE(result->status, Status::Answered);
        QCOMPARE(result->statusCode, code);
        QCOMPARE(result->body, body);
        QVERIFY(result->headers.contains(qMakePair("X-Pagination-Total-Count"_ba, "7"_ba)));
        QVERIFY(result->headers.contains(qMakePair("Location"_ba, "/elsewhere"_ba)));
        // More than one request here would mean a followed redirect or a retry after the 500.
        QCOMPARE(server.requests().size(), 1u);
    }

    void requestGoesOutExactlyAsGiven_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<std::optional<QByteArray>>("body");
        QTest::addColumn<QByteArray>("expected"); // after the request line and Host

        // %2F must not be decoded, as a slash there would split the path differently. A GET
        // without body ends right after its headers, with no Content-Length.
        QTest::newRow("plain GET, target kept encoded")
            << "GET"_ba << u"/a%2Fb/c?q=x%26y%20z"_s << Headers{} << std::optional<QByteArray>()
            << "\r\n"_ba;
        // X-B before X-A shows that headers are not sorted, and "Content-type" that their spelling
        // is kept. Content-Length comes after the given headers and counts bytes: a, NUL, b, NUL,
        // c make 5.
        QTest::newRow("POST: headers in order, body with NUL bytes")
            << "POST"_ba << u"/orders"_s
            << Headers{{"X-B", "2"}, {"Content-type", "application/json"}, {"X-A", "1"}}
            << std::optional(QByteArray("a\0b\0c", 5))
            << "X-B: 2\r\nContent-type: application/json\r\nX-A: 1\r\nContent-Length: 5\r\n\r\n"_ba +
                   QByteArray("a\0b\0c", 5);
        // A body that is set but empty still sends Content-Length: 0, unlike the unset body of the
        // first row.
        QTest::newRow("PUT with an empty body")
            << "PUT"_ba << u"/p/1"_s << Headers{{"Authorization", "Bearer k"}}
            << std::optional(QByteArray())
            << "Authorization: Bearer k\r\nContent-Length: 0\r\n\r\n"_ba;
        QTest::newRow("DELETE, a header without value")
            << "DELETE"_ba << u"/p/1"_s << Headers{{"X-Empty", ""}} << std::optional<QByteArray>()
            << "X-Empty:\r\n\r\n"_ba;
    }

    void requestGoesOutExactlyAsGiven()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(Headers, headers);
        QFETCH(std::optional<QByteArray>, body);
        QFETCH(QByteArray, expected);

        // Port 1 is only a filler, as this mode drops the request before forwarding. The proxy is
        // used for recording the raw bytes.
        FaultProxy proxy("127.0.0.1", 1, FaultProxy::Mode::DropBeforeForward);
        HttpTransport transport;
        // The port is filled in first and the target last, because a later arg() would read the
        // %2F or %26 inside the target as a place marker. StrictMode keeps QUrl from repairing the
        // text.
        const QUrl url(u"http://127.0.0.1:%1%2"_s.arg(proxy.port()).arg(target), QUrl::StrictMode);
        // Only the end of the exchange matters, not its status: the proxy drops the connection, so
        // no answer is expected.
        QVERIFY(exchange(transport, {method, url, headers, body}));

        const auto requests = proxy.requests();
        QCOMPARE(requests.size(), 1u);
        // The comparison covers the whole request, so a header the transport added by itself, such
        // as User-Agent, would fail the test.
        const QByteArray head = method + ' ' + target.toLatin1() +
                                " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(proxy.port()) +
                                "\r\n";
        QCOMPARE(QByteArray::fromStdString(requests.front()), head + expected);
    }

    void malformedRequestsAreRefusedUnsent_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("url");
        QTest::addColumn<Headers>("headers");

        // %1 takes the proxy's port when the row runs. The relative URL below carries it in its
        // query only so that arg() finds a marker.
        const QString ok = u"http://127.0.0.1:%1/x"_s;
        QTest::newRow("space in the method") << "GE T"_ba << ok << Headers{};
        QTest::newRow("no method") << QByteArray() << ok << Headers{};
        QTest::newRow("other scheme") << "GET"_ba << u"ftp://127.0.0.1:%1/x"_s << Headers{};
        QTest::newRow("relative URL") << "GET"_ba << u"/x?port=%1"_s << Headers{};
        // Sent as given, this value would end its header line and start another one. The next row
        // tries the same through the name.
        QTest::newRow("line break in a value")
            << "GET"_ba << ok << Headers{{"X-A", "1\r\nX-Injected: 1"}};
        QTest::newRow("colon in a name") << "GET"_ba << ok << Headers{{"X-A: 1\r\nX", "2"}};
        // The transport writes this header itself from the body, so a second one could contradict
        // it. The lower case shows that the name is matched regardless of case.
        QTest::newRow("own Content-Length") << "GET"_ba << ok << Headers{{"content-length", "9"}};
    }

    void malformedRequestsAreRefusedUnsent()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, url);
        QFETCH(Headers, headers);

        FaultProxy proxy("127.0.0.1", 1, FaultProxy::Mode::DropBeforeForward);
        HttpTransport transport;
        QObject context;
        std::optional<HttpResult> result;
        // Even a request refused at once reports through the event loop. Callers can therefore
        // finish their own setup after send() before the callback runs.
        transport.send({method, QUrl(url.arg(proxy.port())), headers, {}}, &context,
                       [&](const HttpResult &r) { result = r; });
        QVERIFY(!result); // never from inside send()
        QVERIFY(spinUntilSet(result, 5000));
        QCOMPARE(result->status, Status::Failed);
        QVERIFY(!result->error.isEmpty());
        settle(100);
        QCOMPARE(proxy.connections(), 0);
    }

    void oversizedAnswerFails()
    {
        FixtureServer server;
        server.answerOthers({200, std::string(5000, 'x')});
        HttpTransport transport;
        // The answer of 5000 bytes is over this limit of 1000. The result is Failed with an empty
        // body, so a cut-off answer cannot pass for a whole one.
        transport.setMaxBodyBytes(1000);
        const auto result = exchange(transport, {"GET", at(server.baseUrl(), u"big"_s), {}, {}});
        QVERIFY(result);
        QCOMPARE(result->status, Status::Failed);
        QVERIFY(result->body.isEmpty());
    }

    void callbacksMayResendOrDeleteTheirContext()
    {
        FixtureServer server;
        server.answerOthers({200, "{}"});
        HttpTransport transport;
        const HttpRequest request{"GET", at(server.baseUrl(), u"pos"_s), {}, {}};

        auto *first = new QObject;
        QObject second;
        std::optional<HttpResult> chained;
        // The callback deletes its own context and goes on using its captures, so the transport
        // must keep the callable alive until it returns. It also calls send() from inside a
        // callback, so the transport's records must already be in order by then.
        transport.send(request, first, [&](const HttpResult &) {
            delete first;
            transport.send(request, &second, [&](const HttpResult &r) { chained = r; });
        });
        QVERIFY(spinUntilSet(chained, 5000));
        QCOMPARE(chained->status, Status::Answered);
        QCOMPARE(server.requests().size(), 2u);
    }

    void goneContextGetsNoCallback()
    {
        FixtureServer server;
        // The delay keeps the answer away until well after the context is deleted.
        server.answerOthers({.status = 200, .body = "{}", .delayMs = 200});
        HttpTransport transport;

        // A change runs to its end without its context; only its callback is dropped.
        auto *context = new QObject;
        bool called = false;
        transport.send({"POST", at(server.baseUrl(), u"pos"_s), {}, QByteArray("{}")}, context,
                       [&](const HttpResult &) { called = true; });
        delete context;
        // Waits for the POST to run out by itself. The request count below then shows that it did
        // reach the server although its context was deleted before the event loop ran.
        QTRY_COMPARE_WITH_TIMEOUT(transport.inFlight(), 0, 5000);
        QVERIFY(!called);
        QCOMPARE(server.requests().size(), 1u);
    }

    void onlyReadsAreAborted_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("byOwner");
        QTest::addColumn<bool>("aborted");
        // A read can be dropped without effect on the server, but a change may already have been
        // carried out, so abort() leaves it running. A POST whose owner ends is covered by the
        // test above.
        QTest::newRow("GET, by its handle") << QByteArray("GET") << false << true;
        QTest::newRow("GET, by its owner's end") << QByteArray("GET") << true << true;
        QTest::newRow("POST, by its handle") << QByteArray("POST") << false << false;
        QTest::newRow("DELETE, by its handle") << QByteArray("DELETE") << false << false;
    }

    void onlyReadsAreAborted()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, byOwner);
        QFETCH(bool, aborted);
        FixtureServer server;
        server.answerOthers({.holdOpen = true});
        HttpTransport transport;
        // Longer than the 1000 ms allowed below for the aborted connection to close, and short
        // enough for the requests that run on to their limit.
        transport.setTimeoutMs(1500);

        auto *owner = new QObject;
        std::optional<HttpResult> result;
        const std::optional<QByteArray> body =
            method == "POST" ? std::optional<QByteArray>("{}") : std::nullopt;
        RequestHandle handle = transport.send({method, at(server.baseUrl(), u"pos"_s), {}, body},
                                              owner, [&](const HttpResult &r) { result = r; });
        // Waits until the server has the request, so that the abort meets one that is really on
        // the wire.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1u, 5000);
        if (byOwner)
            delete owner;
        else
            handle.abort();
        // In the owner row this is the first abort(), on a request that ended with its owner: a
        // handle may outlive both.
        handle.abort(); // a second time is harmless
        // Checked without running the event loop: an aborted read leaves the count at once, a
        // change stays in it.
        QCOMPARE(transport.inFlight(), aborted ? 0 : 1);
        if (aborted) {
            // Closed by the client at once, well before its time limit.
            QTRY_COMPARE_WITH_TIMEOUT(server.closedTargets().size(), 1u, 1000);
            settle(200);
            // An aborted read makes no callback at all, not even one with a failure status.
            QVERIFY(!result);
        } else {
            // Runs on to its own end: here the time limit, as nothing completes the answer.
            QVERIFY(spinUntilSet(result, 5000));
            QCOMPARE(result->status, Status::TimedOut);
        }
        // Deleted only now, because a context that ends earlier would drop the callback the POST
        // and DELETE rows wait for.
        if (!byOwner)
            delete owner;
    }

    void destroyingTheTransportEndsEverything()
    {
        FixtureServer server;
        server.answerOthers({.status = 200, .body = "{}", .delayMs = 150});
        FaultProxy silent("127.0.0.1", server.port(), FaultProxy::Mode::Silent);
        QObject context;
        int calls = 0;
        auto count = [&](const HttpResult &) { ++calls; };

        // Torn down with requests on the wire.
        auto *transport = new HttpTransport;
        transport->send({"POST", silent.url(), {}, QByteArray("{}")}, &context, count);
        transport->send({"GET", at(server.baseUrl(), u"a"_s), {}, {}}, &context, count);
        // Makes sure that a connection is open when the transport is deleted, instead of deleting
        // it with requests that never started.
        QTRY_COMPARE_WITH_TIMEOUT(silent.connections(), 1, 5000);
        delete transport;

        // Torn down by one of its own callbacks, with another answer still to come.
        transport = new HttpTransport;
        // The transport is deleted while it is calling this function, so it must not touch its
        // members once the callback returns. The pointer is cleared because the wait below polls
        // it.
        transport->send({"GET", at(server.baseUrl(), u"b"_s), {}, {}}, &context,
                        [&](const HttpResult &) {
                            ++calls;
                            delete transport;
                            transport = nullptr;
                        });
        transport->send({"POST", silent.url(), {}, QByteArray("{}")}, &context, count);
        QTRY_VERIFY_WITH_TIMEOUT(!transport, 5000);

        settle(400); // the slow answer to the first transport arrives in here
        // Of the four requests only "b" may call back. The other three were pending when their
        // transport ended and must stay silent.
        QCOMPARE(calls, 1);
    }

private:
    // Removes the certificate files when the test object is destroyed. m_certs holds paths to
    // them, so both live as long as the tests.
    QTemporaryDir m_certDir;
    TestCertificates m_certs;
};

QTEST_GUILESS_MAIN(TestHttpTransport)
#include "tst_http_transport.moc"
