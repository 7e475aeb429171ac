/*
 * Runs LoginPageState against a local server and checks refusals made before any request, the
 * sign-in itself, and what each answer or failed exchange leaves behind. submit() returns only
 * whether a sign-in was started. The outcome comes later through the event loop: either a message
 * signal, or signedIn together with a stored record and the dashboard in the gate's place. Stored
 * settings outlive a single test, so they are cleared before each one.
 */
#include "fixture_server.h"
#include "login.h"
#include "navigator.h"
#include "test_services.h"
#include "utils/auth_utils.h"
#include "utils/network_utils.h"

#include <QTemporaryDir>

#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

/// What the code under test writes to standard output while `run` runs.
QByteArray captureStdout(const std::function<void()> &run)
{
    // The swap is made on the file descriptor, so it catches output however the code writes it. If
    // the temporary file cannot be opened, `run` is not called and the result is empty.
    QTemporaryFile file;
    if (!file.open())
        return {};
    // Text already buffered belongs to the real output; without this flush it would end up in the
    // file.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    run();
    // Pushes what `run` printed into the file before the real output returns; otherwise it would
    // appear there and be missing from the result.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    // The duplicated descriptor shares its offset with the file, which now stands at the end of
    // the written text, so reading must start again from the beginning.
    file.seek(0);
    return file.readAll();
}

const char *const goodAnswer =
    R"({"auth_key":"k-123","userId":5,"contact":"9876543210","email":"a@b.c","username":"Asha","profilePic":""})";

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test calls this before each test function and each data row, so a userId stored by a
    // successful sign-in cannot leak into a row that expects 0.
    void init() { QSettings().clear(); }

    void checksRefuseLocallyWithAllMessagesAtOnce()
    {
        FixtureServer server;
        const auto services = makeServices(server.baseUrl());
        LoginPageState state;
        state.setNetwork(&services->network());

        // A failing QVERIFY inside the lambda returns only from the lambda; the test is marked as
        // failed but goes on to the comparisons below.
        QByteArray out = captureStdout([&] { QVERIFY(!state.submit({}, {})); });
        QCOMPARE(state.contactError(), u"Contact cannot be empty"_s);
        QCOMPARE(state.passwordError(), u"Password cannot be empty"_s);
        QCOMPARE(out, "validation failed\n");

        // Eleven characters, one over the limit of 10. The password is filled in this time, so its
        // message from the first attempt must disappear.
        QVERIFY(!state.submit(u"01234567890"_s, u"pw"_s));
        QCOMPARE(state.contactError(), u"Value must have a length less than or equal to 10"_s);
        QCOMPARE(state.passwordError(), QString());
        QVERIFY(!state.loading());
        QVERIFY(server.requests().empty());
    }

    void onlyTheContactIsWritten()
    {
        FixtureServer server;
        // With only `msg` in the body the answer is a refusal, which gives the message signal that
        // the wait below depends on.
        server.answerOthers({200, R"({"msg":"No"})", "application/json", {}, false, 200});
        const auto services = makeServices(server.baseUrl());
        LoginPageState state;
        state.setNetwork(&services->network());
        QSignalSpy messages(&state, &LoginPageState::message);

        const QByteArray out =
            captureStdout([&] { QVERIFY(state.submit(u"9876543210"_s, u"s3cr3t-pw"_s)); });
        // The whole output is compared, not searched, so a password printed anywhere would make
        // this fail.
        QCOMPARE(out, "9876543210\n");
        // "Login" stays disabled until the answer: a second press sends no second sign-in.
        QVERIFY(!state.canSubmit());
        // The test has run no event loop since the first press, so the answer to it is still
        // outstanding.
        captureStdout([&] { QVERIFY(!state.submit(u"9876543210"_s, u"s3cr3t-pw"_s)); });
        QVERIFY(messages.wait());
        QVERIFY(state.canSubmit());
        QCOMPARE(state.contactError(), QString());
        QCOMPARE(server.requests().size(), 1u);
    }

    // An empty expected message stands for success, and the test branches on it. When both fields
    // hold text, `password` wins over `msg`; a null `password` is passed over. A body that cannot
    // be read as a complete record, even one lacking just userId, gives the general message
    // instead of a partial sign-in.
    void eachAnswerLeadsToItsOutcome_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message"); // empty: signed in

        const QByteArray json = "application/json; charset=utf-8";
        QTest::newRow("refused via password")
            << QByteArray(R"({"password":"Incorrect password.","msg":"ignored"})") << json
            << u"Incorrect password."_s;
        QTest::newRow("refused via msg")
            << QByteArray(R"({"password":null,"msg":"No such cashier"})") << json
            << u"No such cashier"_s;
        QTest::newRow("not JSON: nothing")
            << QByteArray("<html>502 Bad Gateway</html>") << QByteArray("text/html")
            << LoginPageState::somethingWrong;
        QTest::newRow("JSON but not an object: nothing")
            << QByteArray(R"(["k"])") << json << LoginPageState::somethingWrong;
        QTest::newRow("success lacking userId")
            << QByteArray(
                   R"({"auth_key":"k","contact":"c","email":"e","username":"u","profilePic":""})")
            << json << LoginPageState::somethingWrong;
        QTest::newRow("success") << QByteArray(goodAnswer) << json << QString();
    }

    void eachAnswerLeadsToItsOutcome()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, message);

        FixtureServer server;
        // Each row is sent with status 401, including the successful one, so the outcome has to
        // come from the body and not from the status code.
        server.answer("POST", "auths/login", {401, body.toStdString(), contentType.toStdString()});
        const auto services = makeServices(server.baseUrl());
        const AuthUtils &auth = services->auth();
        Navigator navigator;
        // The gate must be on the stack first, so that there is a page for the dashboard to
        // replace or for a refusal to leave in place.
        QVERIFY(navigator.pushNamed(u"/"_s));
        QSignalSpy replaced(&navigator, &Navigator::replaceRequested);
        LoginPageState state;
        state.setNavigator(&navigator);
        state.setNetwork(&services->network());
        QSignalSpy messages(&state, &LoginPageState::message);
        QSignalSpy signedIn(&state, &LoginPageState::signedIn);

        captureStdout([&] { QVERIFY(state.submit(u"9876543210"_s, u"pw"_s)); });
        QVERIFY(state.loading());
        // Waits for the end of loading and not for a signal, because success and refusal send
        // different ones while both finish loading.
        QTRY_VERIFY(!state.loading());
        // One sign-in; a successful one is followed by the question what the back end offers.
        const auto requests = server.requests();
        // Only sign-in requests are counted, since the total differs between success and refusal.
        // The cast matches the type that count_if returns.
        QCOMPARE(std::count_if(requests.begin(), requests.end(),
                               [](const auto &r) { return r.target.ends_with("auths/login"); }),
                 std::ptrdiff_t(1));

        if (message.isEmpty()) {
            QCOMPARE(messages.size(), 0);
            QCOMPARE(signedIn.size(), 1);
            QCOMPARE(auth.currentAuthKey(), u"k-123"_s);
            QCOMPARE(QSettings().value(u"userId"_s).toInt(), 5);
            // The dashboard takes the gate's place: going back cannot reach the sign-in page.
            QCOMPARE(replaced.size(), 1);
            QCOMPARE(replaced.at(0).at(0).toUrl(), QUrl(u"qrc:/Tillwise/dashboard.qml"_s));
            QCOMPARE(navigator.names(), QStringList{u"null"_s});
        } else {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.at(0).at(0).toString(), message);
            QCOMPARE(signedIn.size(), 0);
            QCOMPARE(auth.currentAuthKey(), QString());
            // The settings were empty at the start, so 0 shows that this answer stored nothing.
            QCOMPARE(QSettings().value(u"userId"_s).toInt(), 0);
            QCOMPARE(navigator.names(), QStringList{u"/"_s});
        }
    }

    // The words in `failure` are switches that the test compares literally. One that it does not
    // recognise would get an ordinary server with a good answer, so rename them in both places.
    void failedExchangesAreSaidPlainly_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing listens") << u"dead port"_s << LoginPageState::serverUnreachable;
        QTest::newRow("connection dropped") << u"hang up"_s << LoginPageState::serverUnreachable;
        QTest::newRow("no answer in time") << u"silent"_s << LoginPageState::serverTimedOut;
        QTest::newRow("untrusted certificate") << u"tls"_s << LoginPageState::serverUntrusted;
    }

    void failedExchangesAreSaidPlainly()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const TestCertificates certs = TestCertificates::make(dir.path());
        std::unique_ptr<FixtureServer> server;
        NetworkConfiguration config;
        if (failure == u"dead port") {
            // Listening without a port number lets the system pick a free one. The probe is gone
            // at the end of this block, so the address points to a port where nothing listens any
            // more.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            config.setBaseUrl(
                QUrl(u"http://127.0.0.1:%1/pos/api/web/v1/"_s.arg(probe.serverPort())));
        } else {
            server = failure == u"tls" ? std::make_unique<FixtureServer>(certs.untrustedCertFile,
                                                                         certs.untrustedKeyFile)
                                       : std::make_unique<FixtureServer>();
            // The answer itself is a good one in each row. If the exchange went through after all,
            // sign-in would succeed, no message would come and the wait below would fail.
            FixtureServer::Answer answer{200, goodAnswer};
            answer.hangUp = failure == u"hang up";
            // Three seconds against the one-second limit set below, so the client gives up well
            // before the answer is due.
            answer.delayMs = failure == u"silent" ? 3000 : 0;
            server->answerOthers(answer);
            config.setBaseUrl(server->baseUrl());
        }
        // Set for each row, but it matters for "tls", whose server shows a certificate that this
        // authority file does not vouch for.
        config.caFile = certs.caFile;
        config.timeoutSeconds = 1;
        const auto services = makeServices(config);

        LoginPageState state;
        state.setNetwork(&services->network());
        QSignalSpy messages(&state, &LoginPageState::message);
        captureStdout([&] { QVERIFY(state.submit(u"9876543210"_s, u"pw"_s)); });
        QVERIFY(messages.wait(5000));
        QCOMPARE(messages.at(0).at(0).toString(), message);
        QVERIFY(!state.loading());
        QVERIFY(state.canSubmit());
        QCOMPARE(services->auth().currentAuthKey(), QString());
        // The dead port has no server to ask, and an untrusted certificate ends the exchange
        // before a request is sent. For the other two rows, exactly one request means that a
        // failed sign-in is not repeated.
        if (server && failure != u"tls")
            QCOMPARE(server->requests().size(), 1u);
    }

    void refusedAddressBlocksSignIn()
    {
        // Plain http is refused for this host, while the tests above use it on the loopback
        // address without being blocked.
        const auto services = makeServices(QUrl(u"http://192.0.2.7:8080/pos/api/web/v1/"_s));
        LoginPageState state;
        state.setNetwork(&services->network());
        // The reason is known as soon as the network is set, before anything is submitted.
        QCOMPARE(state.blockedReason(),
                 u"The server address http://192.0.2.7:8080/pos/api/web/v1/ is not allowed: use "
                 "https."_s);
        QVERIFY(!state.canSubmit());
        QSignalSpy messages(&state, &LoginPageState::message);
        // Even well-formed input is turned down here, and no message follows: the page learns why
        // from blockedReason().
        captureStdout([&] { QVERIFY(!state.submit(u"9876543210"_s, u"typed-pw"_s)); });
        QVERIFY(!state.loading());
        QCOMPARE(messages.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
