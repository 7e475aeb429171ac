#include "fixture_server.h"
#include "login.h"
#include "navigator.h"
#include "utils/auth_utils.h"
#include "utils/network_utils.h"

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
    QTemporaryFile file;
    if (!file.open())
        return {};
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
    run();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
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
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AuthUtils::setCredentialService(u"tillwise-test-login"_s);
    }

    void init() { AuthUtils::clearDetails(); }

    void checksRefuseLocallyWithAllMessagesAtOnce()
    {
        FixtureServer server;
        QVERIFY(NetworkUtils::setBaseUrl(server.baseUrl()));
        LoginPageState state;

        QByteArray out = captureStdout([&] { QVERIFY(!state.submit({}, {})); });
        QCOMPARE(state.contactError(), u"Contact cannot be empty"_s);
        QCOMPARE(state.passwordError(), u"Password cannot be empty"_s);
        QCOMPARE(out, "validation failed\n");

        QVERIFY(!state.submit(u"01234567890"_s, u"pw"_s));
        QCOMPARE(state.contactError(), u"Value must have a length less than or equal to 10."_s);
        QCOMPARE(state.passwordError(), QString());
        QVERIFY(!state.loading());
        QVERIFY(server.requests().empty());
    }

    void onlyTheContactIsWritten()
    {
        FixtureServer server;
        server.answerOthers({200, R"({"msg":"No"})"});
        QVERIFY(NetworkUtils::setBaseUrl(server.baseUrl()));
        LoginPageState state;
        QSignalSpy messages(&state, &LoginPageState::message);

        const QByteArray out =
            captureStdout([&] { QVERIFY(state.submit(u"9876543210"_s, u"s3cr3t-pw"_s)); });
        QCOMPARE(out, "9876543210\n");
        QVERIFY(messages.wait());
        QCOMPARE(state.contactError(), QString());
    }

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
        server.answer("POST", "auths/login", {401, body.toStdString(), contentType.toStdString()});
        QVERIFY(NetworkUtils::setBaseUrl(server.baseUrl()));
        Navigator navigator;
        QVERIFY(navigator.pushNamed(u"/"_s));
        QSignalSpy replaced(&navigator, &Navigator::replaceRequested);
        LoginPageState state;
        state.setNavigator(&navigator);
        QSignalSpy messages(&state, &LoginPageState::message);
        QSignalSpy signedIn(&state, &LoginPageState::signedIn);

        captureStdout([&] { QVERIFY(state.submit(u"9876543210"_s, u"pw"_s)); });
        QVERIFY(state.loading());
        QTRY_VERIFY(!state.loading());
        QCOMPARE(server.requests().size(), 1u);

        if (message.isEmpty()) {
            QCOMPARE(messages.size(), 0);
            QCOMPARE(signedIn.size(), 1);
            QCOMPARE(AuthUtils::currentAuthKey(), u"k-123"_s);
            QCOMPARE(QSettings().value(u"userId"_s).toInt(), 5);
            // The dashboard takes the gate's place: going back cannot reach the sign-in page.
            QCOMPARE(replaced.size(), 1);
            QCOMPARE(replaced.at(0).at(0).toUrl(), QUrl(u"qrc:/Tillwise/dashboard.qml"_s));
            QCOMPARE(navigator.names(), QStringList{u"null"_s});
        } else {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.at(0).at(0).toString(), message);
            QCOMPARE(signedIn.size(), 0);
            QCOMPARE(AuthUtils::currentAuthKey(), QString());
            QCOMPARE(QSettings().value(u"userId"_s).toInt(), 0);
            QCOMPARE(navigator.names(), QStringList{u"/"_s});
        }
    }

    void unreachableServerIsSaidPlainly()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close(); // nothing listens there now
        QVERIFY(NetworkUtils::setBaseUrl(QUrl(u"http://127.0.0.1:%1/pos/api/web/v1/"_s.arg(port))));

        LoginPageState state;
        QSignalSpy messages(&state, &LoginPageState::message);
        captureStdout([&] { QVERIFY(state.submit(u"9876543210"_s, u"pw"_s)); });
        QVERIFY(messages.wait());
        QCOMPARE(messages.at(0).at(0).toString(), LoginPageState::serverUnreachable);
        QVERIFY(!state.loading());
        QCOMPARE(AuthUtils::currentAuthKey(), QString());
    }
};

QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
