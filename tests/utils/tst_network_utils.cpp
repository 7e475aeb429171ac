#include "fixture_server.h"
#include "utils/auth_utils.h"
#include "utils/network_utils.h"
#include "wait.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

NetworkUtils::Decoded signIn(const QString &contact, const QString &password)
{
    return *waitFor<NetworkUtils::Decoded>([&](QObject *ctx, auto done) {
        NetworkUtils::authenticateUser(contact, password, ctx, done);
    });
}

NetworkUtils::Raw fetch(const QString &path)
{
    return *waitFor<NetworkUtils::Raw>(
        [&](QObject *ctx, auto done) { NetworkUtils::fetch(path, ctx, done); });
}

} // namespace

class TestNetworkUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AuthUtils::setCredentialService(u"tillwise-test-network"_s);
        QVERIFY(m_certDir.isValid());
        m_certs = TestCertificates::make(m_certDir.path());
        QVERIFY2(!m_certs.caFile.isEmpty(), "openssl could not make test certificates");
    }

    void init() { AuthUtils::clearDetails(); }

    void signInSendsOneJsonPost()
    {
        FixtureServer server;
        server.answer("POST", "auths/login", {200, R"({"auth_key":"k"})"});
        QVERIFY(NetworkUtils::setBaseUrl(server.baseUrl()));

        const auto outcome = signIn(u"98765 43210"_s, u"pa\"ss\\wörd"_s);
        QVERIFY(outcome.hasValue());
        QCOMPARE(outcome.value()["auth_key"], "k");

        const auto requests = server.requests();
        QCOMPARE(requests.size(), 1u);
        const auto &request = requests.front();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.target, "/pos/api/web/v1/auths/login");
        QCOMPARE(request.body,
                 "{\"username\":\"98765 43210\",\"password\":\"pa\\\"ss\\\\w\xc3\xb6rd\"}");
        QCOMPARE(request.header("Content-type"), "application/json; charset=utf-8");
        QCOMPARE(request.ownHeaderNames(), std::vector<std::string>{"content-type"});
    }

    void signedInRequestsCarryTheBearerKey()
    {
        FixtureServer server;
        server.answerOthers({200, "[]"});
        QVERIFY(NetworkUtils::setBaseUrl(server.baseUrl()));

        fetch(u"categories?page=3"_s);
        QVERIFY(AuthUtils::insertDetails(Json::parse(
            R"({"auth_key":"secret-key","userId":4,"contact":"1","email":"","username":"u","profilePic":""})")));
        fetch(u"categories?page=3"_s);

        const auto requests = server.requests();
        QCOMPARE(requests.size(), 2u);
        QCOMPARE(requests[0].target, "/pos/api/web/v1/categories?page=3");
        QCOMPARE(requests[0].ownHeaderNames(),
                 std::vector<std::string>{}); // the plain GET has none of its own
        QCOMPARE(requests[1].ownHeaderNames(), std::vector<std::string>{"authorization"});
        QCOMPARE(requests[1].header("Authorization"), "Bearer secret-key");
    }

    void answersAreReadInTheirCharset_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("readable");

        const QByteArray eAcute = "\"\xc3\xa9\"";
        QTest::newRow("no charset: ISO-8859-1")
            << u"application/json"_s << eAcute << u"\"\u00c3\u00a9\""_s << true;
        QTest::newRow("utf-8") << u"application/json; charset=utf-8"_s << eAcute << u"\"é\""_s
                               << true;
        QTest::newRow("unknown charset: ISO-8859-1")
            << u"application/json; charset=x-no-such"_s << eAcute << u"\"\u00c3\u00a9\""_s << true;
        QTest::newRow("bytes invalid in utf-8") << u"application/json; charset=utf-8"_s
                                                << QByteArray("\"\xff\xfe\"") << QString() << false;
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

        FixtureServer server;
        server.answerOthers({200, body.toStdString(), contentType.toStdString()});
        QVERIFY(NetworkUtils::setBaseUrl(server.baseUrl()));

        const auto outcome = fetch(u"pos"_s);
        QCOMPARE(outcome.hasValue(), readable);
        if (readable)
            QCOMPARE(outcome.value().body, expected);
        else
            QVERIFY(outcome.isNothing());
    }

    void statusCodesDoNotChangeTheOutcome()
    {
        FixtureServer server;
        server.answer("POST", "auths/login", {401, R"({"msg":"Not allowed"})"});
        server.answer("GET", "categories?page=1",
                      {500, "[]", "application/json", {{"x-pagination-total-count", "0"}}});
        QVERIFY(NetworkUtils::setBaseUrl(server.baseUrl()));

        const auto decoded = signIn(u"1"_s, u"2"_s);
        QVERIFY(decoded.hasValue());
        QCOMPARE(decoded.value()["msg"], "Not allowed");

        const auto raw = fetch(u"categories?page=1"_s);
        QVERIFY(raw.hasValue());
        QCOMPARE(raw.value().statusCode, 500);
        QCOMPARE(raw.value().header("X-Pagination-Total-Count"), "0");
    }

    void failuresAreToldApart()
    {
        int deadPort = 0;
        {
            FixtureServer gone;
            deadPort = gone.port();
        }
        QVERIFY(
            NetworkUtils::setBaseUrl(QUrl(u"http://127.0.0.1:%1/pos/api/web/v1/"_s.arg(deadPort))));
        QVERIFY(signIn(u"1"_s, u"2"_s).isNetworkError());
        QVERIFY(fetch(u"pos"_s).isNetworkError());

        // .invalid never resolves, so no real resolver is asked for a real name.
        QVERIFY(NetworkUtils::setBaseUrl(QUrl(u"https://tillwise-test.invalid/pos/api/web/v1/"_s)));
        QVERIFY(signIn(u"1"_s, u"2"_s).isNetworkError());

        FixtureServer server;
        server.answer("POST", "auths/login",
                      {200, "<html><body>Bad gateway</body></html>", "text/html"});
        server.answer("GET", "list", {200, "[1,2]"});
        server.answer("GET", "broken", {.hangUp = true});
        QVERIFY(NetworkUtils::setBaseUrl(server.baseUrl()));
        QVERIFY(signIn(u"1"_s, u"2"_s).isNothing());
        QVERIFY(fetch(u"broken"_s).isNetworkError());

        const auto list = fetch(u"list"_s);
        QVERIFY(list.hasValue()); // raw: any body will do

        // Nesting deep enough to exhaust the stack is refused like any other unusable body.
        const std::string deep =
            "{\"password\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
        server.answer("POST", "auths/login", {200, deep});
        QVERIFY(signIn(u"1"_s, u"2"_s).isNothing());
        const std::string nested = "{\"a\":\"[[[[\\\"\",\"b\":[[[1]]]}";
        server.answer("POST", "auths/login", {200, nested});
        QVERIFY(signIn(u"1"_s, u"2"_s).hasValue()); // brackets inside strings do not count
    }

    void tlsIsVerified()
    {
        FixtureServer trusted(m_certs.certFile, m_certs.keyFile);
        trusted.answerOthers({200, R"({"ok":true})"});
        QVERIFY(NetworkUtils::setBaseUrl(trusted.baseUrl()));
        QVERIFY(NetworkUtils::setExtraCaFile(m_certs.caFile));
        QVERIFY(signIn(u"1"_s, u"2"_s).hasValue());

        FixtureServer untrusted(m_certs.untrustedCertFile, m_certs.untrustedKeyFile);
        untrusted.answerOthers({200, R"({"ok":true})"});
        QVERIFY(NetworkUtils::setBaseUrl(untrusted.baseUrl()));
        const auto outcome = signIn(u"1"_s, u"2"_s);
        QVERIFY2(outcome.isNothing(), qPrintable(outcome.reason()));
        QVERIFY(untrusted.requests().empty());
    }

    void textsStayOnePathSegment()
    {
        FixtureServer server;
        server.answerOthers({200, R"({"items":[]})"});
        QVERIFY(NetworkUtils::setBaseUrl(server.baseUrl()));

        fetch(u"pos/search/"_s + NetworkUtils::pathSegment(u"a/b?c#d e%"_s));
        QCOMPARE(server.requests().at(0).target, "/pos/api/web/v1/pos/search/a%2Fb%3Fc%23d%20e%25");
    }

    void baseUrlMustBeSafe_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https anywhere") << u"https://shop.example/pos/api/web/v1/"_s << true;
        QTest::newRow("http on loopback") << u"http://127.0.0.1:8080/pos/api/web/v1/"_s << true;
        QTest::newRow("http on localhost") << u"http://localhost/pos/api/web/v1/"_s << true;
        QTest::newRow("http elsewhere") << u"http://shop.example/pos/api/web/v1/"_s << false;
        QTest::newRow("ftp") << u"ftp://127.0.0.1/"_s << false;
        QTest::newRow("no host") << u"https:///pos/"_s << false;
    }

    void baseUrlMustBeSafe()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const QUrl before = NetworkUtils::baseUrl();
        QCOMPARE(NetworkUtils::setBaseUrl(QUrl(url)), allowed);
        if (!allowed)
            QCOMPARE(NetworkUtils::baseUrl(), before);
    }

    void answersForAGoneCallerAreDropped()
    {
        FixtureServer server;
        server.answerOthers({200, "{}"});
        QVERIFY(NetworkUtils::setBaseUrl(server.baseUrl()));

        bool called = false;
        auto *context = new QObject;
        NetworkUtils::fetch(u"pos"_s, context, [&called](const auto &) { called = true; });
        delete context;
        // A later call on the same loop proves the first answer has had its chance to arrive.
        QVERIFY(fetch(u"pos"_s).hasValue());
        QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2u, 5000);
        QVERIFY(!called);
    }

private:
    QTemporaryDir m_certDir;
    TestCertificates m_certs;
};

QTEST_GUILESS_MAIN(TestNetworkUtils)
#include "tst_network_utils.moc"
