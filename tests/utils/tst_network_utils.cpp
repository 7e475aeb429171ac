/*
 * Runs the network client against fixture servers on the local machine and checks two sides: what
 * was sent, and which kind of outcome the caller receives. Most tests script answers by method and
 * path, build a client on the server's base URL, wait for one outcome through signIn or fetch, and
 * then read the requests the server recorded. The tests about aborting reach into the transport to
 * count requests in flight. Certificates made in initTestCase are shared through the members and
 * must exist before the TLS test runs.
 */
#include "fault_proxy.h"
#include "fixture_server.h"
#include "listmodels/sales_list_model.h"
#include "pages/products/products.h"
#include "test_services.h"
#include "utils/auth_utils.h"
#include "utils/http_transport.h"
#include "utils/network_utils.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Lets the enum travel through a QVariant, which addColumn and QFETCH rely on. The macro
// specialises a Qt template, so it has to stand at global scope.
Q_DECLARE_METATYPE(FaultProxy::Mode)

namespace {

// Turns the callback call into a plain return value: answerOf supplies the context object and the
// callback, and hands back the outcome that the callback was given.
NetworkUtils::Decoded signIn(NetworkUtils &network, const QString &contact, const QString &password)
{
    return answerOf<NetworkUtils::Decoded>(
        [&](QObject *ctx, auto done) { network.authenticateUser(contact, password, ctx, done); });
}

// The path is relative to the base URL and may carry a query. A Raw outcome keeps status, headers
// and body, so a test can look at answers that would not pass as a decoded object.
NetworkUtils::Raw fetch(NetworkUtils &network, const QString &path)
{
    return answerOf<NetworkUtils::Raw>(
        [&](QObject *ctx, auto done) { network.fetch(path, ctx, done); });
}

/// A client of its own for each test, talking to `url`.
struct Client
{
    // Enough for tests that need nothing but an address; the configuration is left to
    // makeServices.
    explicit Client(const QUrl &url) : services(makeServices(url)) {}
    // For tests that change a timeout or a CA file, which they do before the client is built.
    explicit Client(const NetworkConfiguration &config) : services(makeServices(config)) {}
    // A const Client still hands out a mutable NetworkUtils, because constness does not pass
    // through the unique_ptr. The reference is good only while this Client lives.
    NetworkUtils &operator*() const { return services->network(); }
    NetworkUtils *operator->() const { return &services->network(); }
    // Sole owner of the services, so each test starts without the sign-in or pending keys of
    // another.
    std::unique_ptr<AppServices> services;
};

/// A client whose transport the test can see into.
struct OpenClient
{
    // Passes transport and auth to the network object, so both must already be built. Members are
    // built in the order of their declaration, whatever this list says.
    explicit OpenClient(const QUrl &url)
        : network(NetworkConfiguration::forBaseUrl(url), transport, auth, nullptr)
    {}
    // Declared before network on purpose: it is built earlier and destroyed later than the object
    // that was given it. Moving it below network would hand over an unbuilt transport.
    HttpTransport transport;
    AuthUtils auth{QString(), nullptr};
    NetworkUtils network;
};

using Call = std::function<void(NetworkUtils &, QObject *, std::function<void()>)>;

} // namespace

// Call is declared in the unnamed namespace, but this macro must be at global scope and come
// before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Call)

class TestNetworkUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other tests and skips them all if it fails, so a missing
    // certificate shows up here and not as a puzzling TLS failure later.
    void initTestCase()
    {
        // Points the standard locations at test directories, so that nothing here reads or writes
        // the user's real settings.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_certDir.isValid());
        // Made afresh for each run inside the temporary directory, so the files vanish together
        // with m_certDir.
        m_certs = TestCertificates::make(m_certDir.path());
        QVERIFY2(!m_certs.caFile.isEmpty(), "openssl could not make test certificates");
    }

    void signInSendsOneJsonPost()
    {
        FixtureServer server;
        // The scripted path is relative to the server's base path; the recorded target further
        // down is the full one.
        server.answer("POST", "auths/login", {200, R"({"auth_key":"k"})"});
        Client client(server.baseUrl());

        // The password holds a quote, a backslash and a non-ASCII letter, the three cases where
        // building JSON by hand would go wrong.
        const auto outcome = signIn(*client, u"98765 43210"_s, u"pa\"ss\\wörd"_s);
        QVERIFY(outcome.hasValue());
        QCOMPARE(outcome.value()["auth_key"], "k");

        const auto requests = server.requests();
        QCOMPARE(requests.size(), 1u);
        const auto &request = requests.front();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.target, "/pos/api/web/v1/auths/login");
        // Compared byte for byte, so key order and the lack of spaces count too. The quote becomes
        // \", the backslash becomes \\, and ö goes out as the UTF-8 bytes c3 b6. In this literal
        // the hex escape ends at the r, which is no hex digit; a letter from a to f there would be
        // swallowed.
        QCOMPARE(request.body,
                 "{\"username\":\"98765 43210\",\"password\":\"pa\\\"ss\\\\w\xc3\xb6rd\"}");
        QCOMPARE(request.header("Content-type"), "application/json; charset=utf-8");
        // The whole list is compared, so an additional header reported here fails the test as
        // surely as a missing one.
        QCOMPARE(request.ownHeaderNames(),
                 (std::vector<std::string>{"content-type", "idempotency-key"}));
    }

    void signedInRequestsCarryTheBearerKey()
    {
        FixtureServer server;
        server.answerOthers({200, "[]"});
        Client client(server.baseUrl());

        // The same path is read before and after the sign-in, so that the key is the one thing
        // that differs between the two requests.
        fetch(*client, u"categories?page=3"_s);
        QVERIFY(client->auth().insertDetails(Json::parse(
            R"({"auth_key":"secret-key","userId":4,"contact":"1","email":"","username":"u","profilePic":""})")));
        fetch(*client, u"categories?page=3"_s);

        // The sign-in also asks what the back end offers; that question is not counted here.
        auto requests = server.requests();
        // Has to come before the count and the indexes below, since the extra question would
        // otherwise shift them.
        std::erase_if(requests, [](const auto &r) { return r.target.ends_with("capabilities"); });
        QCOMPARE(requests.size(), 2u);
        QCOMPARE(requests[0].target, "/pos/api/web/v1/categories?page=3");
        QCOMPARE(requests[0].ownHeaderNames(),
                 std::vector<std::string>{}); // the plain GET has none of its own
        // A read gains the key and nothing else; in particular it carries no idempotency key.
        QCOMPARE(requests[1].ownHeaderNames(), std::vector<std::string>{"authorization"});
        QCOMPARE(requests[1].header("Authorization"), "Bearer secret-key");
    }

    void answersAreReadInTheirCharset_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("readable");

        // The bytes c3 a9 between quotes are one letter, é, in UTF-8 but two, Ã and ©, in
        // ISO-8859-1. One body can therefore show which charset was used.
        const QByteArray eAcute = "\"\xc3\xa9\"";
        QTest::newRow("no charset: ISO-8859-1")
            << u"application/json"_s << eAcute << u"\"\u00c3\u00a9\""_s << true;
        QTest::newRow("utf-8") << u"application/json; charset=utf-8"_s << eAcute << u"\"é\""_s
                               << true;
        // A charset name that cannot be resolved is treated like a missing one: the answer stays
        // readable and yields the same two characters as the first row.
        QTest::newRow("unknown charset: ISO-8859-1")
            << u"application/json; charset=x-no-such"_s << eAcute << u"\"\u00c3\u00a9\""_s << true;
        // The bytes ff and fe occur nowhere in valid UTF-8, so the declared charset cannot be
        // honoured. The answer is refused instead of being patched with replacement characters.
        QTest::newRow("bytes invalid in utf-8") << u"application/json; charset=utf-8"_s
                                                << QByteArray("\"\xff\xfe\"") << QString() << false;
        // The JSON is complete before the stray c3, which opens a two-byte character that never
        // ends. The row fails unless decoding is checked right to the last byte.
        QTest::newRow("cut off inside a character")
            << u"application/json; charset=utf-8"_s << QByteArray("{\"a\":1}\xc3") << QString()
            << false;
    }

    void answersAreReadInTheirCharset()
    {
        QFETCH(QString, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(bool, readable);

        // One server answers every path with the row's body and content type, so the path fetched
        // below does not matter.
        FixtureServer server;
        server.answerOthers({200, body.toStdString(), contentType.toStdString()});
        Client client(server.baseUrl());

        const auto outcome = fetch(*client, u"pos"_s);
        // An undecodable body is an answer without usable content, hence isNothing below and not a
        // network error.
        QCOMPARE(outcome.hasValue(), readable);
        if (readable)
            QCOMPARE(QString::fromUtf8(outcome.value().body), expected);
        else
            QVERIFY(outcome.isNothing());
    }

    // An error status with a readable body still counts as a value. Callers must look at the
    // message or the status themselves; hasValue does not mean that the back end agreed.
    void statusCodesDoNotChangeTheOutcome()
    {
        FixtureServer server;
        server.answer("POST", "auths/login", {401, R"({"msg":"Not allowed"})"});
        server.answer("GET", "categories?page=1",
                      {500, "[]", "application/json", {{"x-pagination-total-count", "0"}}});
        Client client(server.baseUrl());

        const auto decoded = signIn(*client, u"1"_s, u"2"_s);
        QVERIFY(decoded.hasValue());
        QCOMPARE(decoded.value()["msg"], "Not allowed");

        const auto raw = fetch(*client, u"categories?page=1"_s);
        QVERIFY(raw.hasValue());
        QCOMPARE(raw.value().statusCode, 500);
        // Served in lower case and asked for in mixed case: the lookup ignores case, as HTTP
        // header names require.
        QCOMPARE(raw.value().header("X-Pagination-Total-Count"), "0");
    }

    // Two kinds of failure must stay distinct: no answer arrived (isNetworkError), or one arrived
    // that cannot be used (isNothing).
    void failuresAreToldApart()
    {
        // Outlives the server in the inner block. Once that server is destroyed, the number names
        // a port that had just been free to use and has no listener of ours.
        int deadPort = 0;
        {
            FixtureServer gone;
            deadPort = gone.port();
        }
        Client dead(QUrl(u"http://127.0.0.1:%1/pos/api/web/v1/"_s.arg(deadPort)));
        QVERIFY(signIn(*dead, u"1"_s, u"2"_s).isNetworkError());
        QCOMPARE(fetch(*dead, u"pos"_s).fault(), NetworkFault::Unreachable);

        // .invalid never resolves, so no real resolver is asked for a real name.
        Client unknown(QUrl(u"https://tillwise-test.invalid/pos/api/web/v1/"_s));
        QVERIFY(signIn(*unknown, u"1"_s, u"2"_s).isNetworkError());

        FixtureServer server;
        // Status 200 with an HTML page, as a gateway might send: the transfer succeeded, but the
        // sign-in needs JSON, so the outcome is nothing.
        server.answer("POST", "auths/login",
                      {200, "<html><body>Bad gateway</body></html>", "text/html"});
        server.answer("GET", "list", {200, "[1,2]"});
        // Takes the request and closes the connection without an answer, which has to look like a
        // network failure even though the server was reached.
        server.answer("GET", "broken", {.hangUp = true});
        Client client(server.baseUrl());
        QVERIFY(signIn(*client, u"1"_s, u"2"_s).isNothing());
        QVERIFY(fetch(*client, u"broken"_s).isNetworkError());

        // An array is no object a sign-in could use, yet a raw read accepts it.
        const auto list = fetch(*client, u"list"_s);
        QVERIFY(list.hasValue()); // raw: any body will do

        // Nesting deep enough to exhaust the stack is refused like any other unusable body.
        const std::string deep =
            "{\"password\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
        // Scripting the same method and path again replaces the earlier answer on the running
        // server. The brackets are balanced, 100000 each way, so only the depth can be the reason
        // for refusal.
        server.answer("POST", "auths/login", {200, deep});
        QVERIFY(signIn(*client, u"1"_s, u"2"_s).isNothing());
        // The first string holds four brackets and an escaped quote. A depth count that took that
        // quote for the end of the string would misjudge everything after it; the true nesting is
        // four levels, the object and three arrays.
        const std::string nested = "{\"a\":\"[[[[\\\"\",\"b\":[[[1]]]}";
        server.answer("POST", "auths/login", {200, nested});
        QVERIFY(signIn(*client, u"1"_s, u"2"_s).hasValue()); // brackets inside strings do not count
    }

    void tlsIsVerified()
    {
        // Each server gets its own certificate, while both clients below use the same CA file, so
        // the certificate alone decides the result.
        FixtureServer trusted(m_certs.certFile, m_certs.keyFile);
        trusted.answerOthers({200, R"({"ok":true})"});
        NetworkConfiguration config = NetworkConfiguration::forBaseUrl(trusted.baseUrl());
        // Must be set before the client is made from this configuration; the test CA is not one
        // the system would know.
        config.caFile = m_certs.caFile;
        Client withCa(config);
        QVERIFY(signIn(*withCa, u"1"_s, u"2"_s).hasValue());

        FixtureServer untrusted(m_certs.untrustedCertFile, m_certs.untrustedKeyFile);
        untrusted.answerOthers({200, R"({"ok":true})"});
        // Changes the address and keeps caFile, so the second client trusts exactly what the first
        // one did.
        config.setBaseUrl(untrusted.baseUrl());
        Client client(config);
        const auto outcome = signIn(*client, u"1"_s, u"2"_s);
        QVERIFY2(outcome.isNothing(), qPrintable(outcome.reason()));
        // A failed check of the certificate has its own fault, which lets a caller tell it from a
        // server that is down.
        QCOMPARE(outcome.fault(), NetworkFault::Untrusted);
        // The handshake ends before any HTTP is sent, so the contact and password have not left
        // the client.
        QVERIFY(untrusted.requests().empty());

        // A CA file that holds no certificate stops everything rather than trusting less or more.
        config.caFile = m_certDir.filePath(u"missing.pem"_s);
        // The directory exists but the file does not. The problem is known as soon as the client
        // is built, and each later call is then refused.
        Client noCa(config);
        QVERIFY(noCa->configurationProblem().contains(u"missing.pem"_s));
        QCOMPARE(signIn(*noCa, u"1"_s, u"2"_s).fault(), NetworkFault::NotAllowed);
    }

    void textsStayOnePathSegment()
    {
        FixtureServer server;
        server.answerOthers({200, R"({"items":[]})"});
        Client client(server.baseUrl());

        // Unescaped, the slash would start another segment, the question mark a query and the hash
        // a fragment that is not sent at all. Escaped, a/b?c#d e% arrives as a%2Fb%3Fc%23d%20e%25.
        fetch(*client, u"pos/search/"_s + NetworkUtils::pathSegment(u"a/b?c#d e%"_s));
        QCOMPARE(server.requests().at(0).target, "/pos/api/web/v1/pos/search/a%2Fb%3Fc%23d%20e%25");
    }

    // Plain http is accepted for loopback addresses, where traffic stays on the machine; elsewhere
    // https is required. Each row gives a URL and whether it is kept.
    void baseUrlMustBeSafe_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https anywhere") << u"https://shop.example/pos/api/web/v1/"_s << true;
        QTest::newRow("http on loopback") << u"http://127.0.0.1:8080/pos/api/web/v1/"_s << true;
        QTest::newRow("http on localhost") << u"http://localhost/pos/api/web/v1/"_s << true;
        QTest::newRow("http elsewhere") << u"http://shop.example/pos/api/web/v1/"_s << false;
        QTest::newRow("ftp") << u"ftp://127.0.0.1/"_s << false;
        // The scheme is fine but the host between the slashes is empty, so there is nothing to
        // connect to.
        QTest::newRow("no host") << u"https:///pos/"_s << false;
    }

    void baseUrlMustBeSafe()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const NetworkConfiguration config = NetworkConfiguration::forBaseUrl(QUrl(url));
        QCOMPARE(config.problem.isEmpty(), allowed);
        // A refused URL leaves the default address in baseUrl. The address alone therefore looks
        // usable, and problem is what tells that the configuration was rejected.
        if (!allowed)
            QCOMPARE(config.baseUrl, NetworkConfiguration::defaultBaseUrl);
    }

    void refusedBaseUrlSendsNothing()
    {
        // A listener where the refused address would lead, and one at the built-in default's port
        // stand-in: neither may see a connection.
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        // Carries the listener's port, so the message below can be compared in full with a port
        // chosen at run time.
        Client client(QUrl(u"http://shop.example:%1/pos/api/web/v1/"_s.arg(listener.serverPort())));
        QCOMPARE(client->configurationProblem(),
                 u"The server address http://shop.example:%1/pos/api/web/v1/ is not allowed: "
                 "use https."_s.arg(listener.serverPort()));

        const auto outcome = signIn(*client, u"1"_s, u"secret-1"_s);
        QVERIFY(outcome.isNetworkError());
        // Refusal counts as a network error, and the fault separates it from a server that could
        // not be reached.
        QCOMPARE(outcome.fault(), NetworkFault::NotAllowed);
        // Runs the event loop for a moment. Without it the listener would have had no chance to
        // notice a connection, and the next check would pass whatever had happened.
        QTest::qWait(50);
        QVERIFY(!listener.hasPendingConnections());
    }

    void changesCarryAnIdempotencyKey()
    {
        FixtureServer server;
        server.answerOthers({200, "{}"});
        // An answer for a named path takes precedence over the one for all others. The request is
        // still recorded before the hang-up, so its key can be read.
        server.answer("POST", "pos/cancel-order", {.hangUp = true});
        Client client(server.baseUrl());
        // Runs one change to its end, answered or not, and returns the key of the request recorded
        // last. It relies on calls being made one at a time.
        auto call = [&](auto start) {
            answerOf<NetworkUtils::Decoded>([&](QObject *ctx, auto done) { start(ctx, done); });
            return server.requests().back().header("Idempotency-Key");
        };
        auto cancel = [&](const QString &saleNo) {
            return call(
                [&](QObject *ctx, auto done) { client->cancelOrderPost(saleNo, ctx, done); });
        };
        auto add = [&] {
            return call(
                [&](QObject *ctx, auto done) { client->addItemsToCart(u"S-1"_s, 4, ctx, done); });
        };

        // A random UUID in lower case without braces: the third group begins with 4, the version
        // digit.
        const QRegularExpression uuid(
            u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$"_s);
        const std::string first = add();
        QVERIFY(uuid.match(QString::fromStdString(first)).hasMatch());
        QVERIFY(add() != first); // each add is an action of its own

        // A cancel that brought no answer is repeated with the same key; another order's is not.
        const std::string unanswered = cancel(u"S-1"_s);
        QCOMPARE(cancel(u"S-1"_s), unanswered);
        // Keys are remembered per order. Cancelling S-2 also leaves the pending key of S-1 in
        // place, as the next cancel of S-1 shows.
        QVERIFY(cancel(u"S-2"_s) != unanswered);
        server.answer("POST", "pos/cancel-order", {200, "{}"});
        QCOMPARE(cancel(u"S-1"_s), unanswered);
        QVERIFY(cancel(u"S-1"_s) != unanswered); // answered: the next cancel is a new action

        fetch(*client, u"pos"_s);
        QVERIFY(!server.requests().back().hasHeader("Idempotency-Key"));
    }

    // Qt's own network access sent a request again after a dropped connection; the sign-in and a
    // read must reach the back end at most once and end unreachable.
    void droppedConnectionsAreNotRetried_data()
    {
        QTest::addColumn<FaultProxy::Mode>("mode");
        // Requests that get through for each call made, so the total expected below is this number
        // times two.
        QTest::addColumn<int>("reachesBackEnd");
        QTest::newRow("after forwarding") << FaultProxy::Mode::DropAfterForward << 1;
        QTest::newRow("before forwarding") << FaultProxy::Mode::DropBeforeForward << 0;
    }

    void droppedConnectionsAreNotRetried()
    {
        QFETCH(FaultProxy::Mode, mode);
        QFETCH(int, reachesBackEnd);
        FixtureServer server;
        server.answerOthers({200, R"({"auth_key":"k"})"});
        FaultProxy proxy("127.0.0.1", server.port(), mode);
        // The client talks to the proxy, which stands between it and the server and drops the
        // connection at the point the row names.
        Client client(proxy.url(QString::fromLatin1(FixtureServer::basePath)));

        const auto signedIn = signIn(*client, u"9876543210"_s, u"secret-1"_s);
        QVERIFY(signedIn.isNetworkError());
        QCOMPARE(signedIn.fault(), NetworkFault::Unreachable);
        QVERIFY(fetch(*client, u"categories?page=1"_s).isNetworkError());
        // One sign-in and one read make two calls: 2 requests recorded when the drop follows
        // forwarding, 0 when it precedes it.
        QCOMPARE(int(server.requests().size()), 2 * reachesBackEnd);
        // One connection for each call. A silent second attempt would raise this count even in the
        // row where nothing reaches the server.
        QCOMPARE(proxy.connections(), 2);
    }

    void silentServerEndsInTime()
    {
        FixtureServer server;
        // The answer is held back for 4000 ms, well past the client's limit of one second.
        server.answer("POST", "auths/login", {200, "{}", "application/json", {}, false, 4000});
        NetworkConfiguration config = NetworkConfiguration::forBaseUrl(server.baseUrl());
        config.timeoutSeconds = 1;
        Client client(config);
        QElapsedTimer clock;
        clock.start();
        const auto outcome = signIn(*client, u"1"_s, u"2"_s);
        QVERIFY(outcome.isNetworkError());
        QCOMPARE(outcome.fault(), NetworkFault::TimedOut);
        // Below the server's 4000 ms, so passing means the client gave up by itself; the 2.5
        // seconds above its limit leave room for a slow machine.
        QVERIFY(clock.elapsed() < 3500);
    }

    void answersForAGoneCallerAreDropped()
    {
        FixtureServer server;
        server.answerOthers({200, "{}"});
        Client client(server.baseUrl());

        // A change, which runs on without its caller (a read would be aborted).
        bool called = false;
        auto *context = new QObject;
        client->createCategory(u"Tea"_s, {}, u"active"_s, context,
                               [&called](const auto &) { called = true; });
        // Deleted before the event loop has run, so the answer cannot have been delivered yet.
        delete context;
        // A later call on the same loop proves the first answer has had its chance to arrive.
        QVERIFY(fetch(*client, u"pos"_s).hasValue());
        // Both the change and the later read must be on record: losing the caller does not stop
        // the change from being sent.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2u, 5000);
        QVERIFY(!called);
    }

    void supersededSearchIsAbortedAtOnce()
    {
        FixtureServer server;
        // Held open without an answer, so the first search can end only by being aborted.
        server.answer("GET", "pos/search/abc", {.holdOpen = true});
        server.answer("GET", "pos/search/abcd", {200, R"({"items":[]})"});
        OpenClient client(server.baseUrl());
        // Declared after client and so destroyed before it; the screen keeps using client.network
        // until then.
        ProductsScreenState screen;
        screen.setNetwork(&client.network);

        screen.setSearchText(u"abc"_s);
        // The first search must have reached the server, or there would be no open connection
        // whose closing could be seen.
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1u, 5000);
        screen.setSearchText(u"abcd"_s);
        QCOMPARE(client.transport.inFlight(), 1); // the older search ended before any event ran
        // The server's view of the abort: the connection was really closed, not just forgotten by
        // the client.
        QTRY_COMPARE_WITH_TIMEOUT(server.closedTargets().size(), 1u, 2000);
        QCOMPARE(server.closedTargets().front(), "/pos/api/web/v1/pos/search/abc");
        QTRY_VERIFY_WITH_TIMEOUT(!screen.searchLoading(), 5000);
        // An aborted search must not surface as a failure once the newer one has succeeded.
        QVERIFY(!screen.searchFailed());
    }

    void aReadEndsWithItsOwner()
    {
        FixtureServer server;
        server.answerOthers({.holdOpen = true});
        OpenClient client(server.baseUrl());

        bool called = false;
        auto *owner = new QObject;
        client.network.fetchDefaultItems(owner, [&called](const auto &) { called = true; });
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1u, 5000);
        delete owner;
        // Checked straight after the delete, with no event loop in between: destroying the owner
        // aborts the read synchronously.
        QCOMPARE(client.transport.inFlight(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(server.closedTargets().size(), 1u, 2000);
        QVERIFY(!called);
    }

    void changesAreNeverAborted()
    {
        FixtureServer server;
        // The delay of 300 ms keeps the first change unanswered while the second is started, so
        // the two overlap.
        server.answerOthers({.status = 200, .body = R"({"sale":{}})", .delayMs = 300});
        OpenClient client(server.baseUrl());

        QObject owner;
        int answered = 0;
        // Counts successes only; an aborted or failed change would leave the total short of 2 and
        // the wait below would run out.
        auto count = [&answered](const NetworkUtils::Decoded &outcome) {
            answered += outcome.hasValue() ? 1 : 0;
        };
        RequestHandle line = client.network.addItemsToCart(u"S-1"_s, 1, &owner, count);
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1u, 5000);
        // The way a newer read supersedes an older one: here it must change nothing.
        line.abort();
        // Assigning over the handle drops the old one, which must not cancel its request either.
        line = client.network.addItemsToCart(u"S-1"_s, 2, &owner, count);
        QCOMPARE(client.transport.inFlight(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(answered, 2, 5000);
        // Neither connection was closed early, and the count below shows that no change was
        // repeated.
        QVERIFY(server.closedTargets().empty());
        QCOMPARE(server.requests().size(), 2u);
    }

    void eachAnswerIsParsedOnce_data()
    {
        QTest::addColumn<Call>("call");
        // Wraps a call that ends in a Decoded outcome into the common Call shape. A refusal is
        // accepted as well, for the row that expects one. A failed QVERIFY leaves only the inner
        // callback, so done is not called and the test's wait fails too.
        auto decoded = [](auto start) -> Call {
            return [start](NetworkUtils &network, QObject *owner, std::function<void()> done) {
                start(network, owner, [done](const NetworkUtils::Decoded &outcome) {
                    QVERIFY(outcome.hasValue() || outcome.isRefused());
                    done();
                });
            };
        };
        // The same wrapper for calls that end in a Strict outcome; the callback's parameter type
        // is the difference.
        auto strict = [](auto start) -> Call {
            return [start](NetworkUtils &network, QObject *owner, std::function<void()> done) {
                start(network, owner, [done](const NetworkUtils::Strict &outcome) {
                    QVERIFY(outcome.hasValue() || outcome.isRefused());
                    done();
                });
            };
        };
        QTest::newRow("sign-in") << decoded(
            [](NetworkUtils &n, QObject *o, auto h) { n.authenticateUser(u"1"_s, u"2"_s, o, h); });
        QTest::newRow("order line") << decoded(
            [](NetworkUtils &n, QObject *o, auto h) { n.addItemsToCart(u"S-1"_s, 1, o, h); });
        // Read both as a refusal and for its message.
        QTest::newRow("order line refused") << decoded(
            [](NetworkUtils &n, QObject *o, auto h) { n.removeItemsToCart(u"S-1"_s, 1, o, h); });
        QTest::newRow("new order") << strict([](NetworkUtils &n, QObject *o, auto h) {
            n.createOrderPost(u"9876543210"_s, u"A"_s, o, h);
        });
        QTest::newRow("catalogue member")
            << strict([](NetworkUtils &n, QObject *o, auto h) { n.fetchDefaultItems(o, h); });
        // Written out because the outcome is Raw: its json must already be filled, so that the
        // caller has no reason to parse the body again.
        QTest::newRow("search") << Call([](NetworkUtils &n, QObject *o, std::function<void()> d) {
            n.searchProducts(u"tea"_s, o, [d](const NetworkUtils::Raw &outcome) {
                QVERIFY(outcome.hasValue() && outcome.value().json);
                d();
            });
        });
        // The sales list was read twice: once to check it, once for its rows.
        QTest::newRow("sales list page")
            << Call([](NetworkUtils &n, QObject *o, std::function<void()> d) {
                   // Owned by the test's owner object, which deletes it at the end of the test.
                   auto *list = new SalesListModel(o);
                   list->setNetwork(&n);
                   // The signal also comes when loading starts, so done waits for the state in
                   // which loading is over. Connected before reload, or an early change could be
                   // missed.
                   QObject::connect(list, &PagedListModel::stateChanged, o, [list, d] {
                       if (!list->loading()) {
                           QCOMPARE(list->error(), QString());
                           d();
                       }
                   });
                   list->reload();
               });
    }

    void eachAnswerIsParsedOnce()
    {
        QFETCH(Call, call);
        FixtureServer server;
        server.answer("POST", "auths/login", {200, R"({"auth_key":"k"})"});
        server.answer("POST", "pos/add-items-list", {200, R"({"saleno":"S-1"})"});
        // Status 200 with an error in the body: the refusal is read from the JSON, which must not
        // cost a second parse.
        server.answer("POST", "pos/delete-items-list",
                      {200, R"({"error":"closed","message":"Sale closed"})"});
        server.answer("POST", "pos/create-order", {200, R"({"saleno":"S-1"})"});
        server.answer("GET", "pos", {200, R"({"categories":[],"defaultItems":[]})"});
        server.answer("GET", "pos/search/tea", {200, R"({"items":[]})"});
        // Serves the sales list page, whose path is not scripted: an empty array, with the total
        // in a header.
        server.answerOthers({200, "[]", "application/json", {{"x-pagination-total-count", "0"}}});
        OpenClient client(server.baseUrl());

        QObject owner;
        bool done = false;
        // The counter is a running total for the process, so the test compares the difference and
        // takes its start just before the call.
        const int before = JsonText::parseCount();
        call(client.network, &owner, [&done] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        QCOMPARE(JsonText::parseCount() - before, 1);
    }

private:
    // Removes its directory when the test object goes, so the certificate paths are good for the
    // whole run.
    QTemporaryDir m_certDir;
    TestCertificates m_certs;
};

// Supplies an event loop without a GUI, so the tests run where there is no display.
QTEST_GUILESS_MAIN(TestNetworkUtils)
#include "tst_network_utils.moc"
