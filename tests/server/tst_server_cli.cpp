// The tillwise-server executable as scripts run it: its first output line, its refusals of
// unsafe options, and TLS with a generated CA that a client can verify.

#include "server_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>

using fixture::Json;

namespace {

struct Running
{
    std::unique_ptr<QProcess> process;
    QString firstLine;
};

Running launch(const QStringList &args, const QString &password = "demo-pass-123")
{
    Running r;
    r.process = std::make_unique<QProcess>();
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TILLWISE_DEMO_CONTACT", "9000000009");
    if (!password.isEmpty())
        env.insert("TILLWISE_DEMO_PASSWORD", password);
    else
        env.remove("TILLWISE_DEMO_PASSWORD");
    r.process->setProcessEnvironment(env);
    r.process->start(TILLWISE_SERVER_BINARY, args);
    if (r.process->waitForStarted(5000)) {
        while (!r.process->canReadLine() && r.process->state() == QProcess::Running)
            r.process->waitForReadyRead(200);
        r.firstLine = QString::fromUtf8(r.process->readLine()).trimmed();
    }
    return r;
}

void stop(Running &r)
{
    r.process->terminate();
    QVERIFY(r.process->waitForFinished(10000));
    QCOMPARE(r.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(r.process->exitCode(), 0);
}

} // namespace

class TestServerCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unsafeOrIncompleteOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("plain HTTP on all interfaces")
            << QStringList{"--plain-http", "--listen", "0.0.0.0:0"};
        QTest::newRow("no transport chosen") << QStringList{"--listen", "127.0.0.1:0"};
        QTest::newRow("certificate without key") << QStringList{"--tls-cert", "a.pem"};
        QTest::newRow("bad listen address") << QStringList{"--plain-http", "--listen", "127.0.0.1"};
        QTest::newRow("unknown option") << QStringList{"--plain-http", "--verbose"};
    }
    void unsafeOrIncompleteOptionsAreRefused()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(TILLWISE_SERVER_BINARY, args);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardOutput().isEmpty()); // never claims to be listening
        QVERIFY(!QFile::exists(dir.filePath("tillwise.sqlite")));
    }

    void firstLineNamesTheBaseUrl()
    {
        QTemporaryDir dir;
        Running r = launch({"--db", dir.filePath("shop.sqlite"), "--plain-http", "--listen",
                            "127.0.0.1:0", "--demo"});
        const QRegularExpression pattern(
            R"(^listening on http://127\.0\.0\.1:(\d+)/pos/api/web/v1/$)");
        const auto match = pattern.match(r.firstLine);
        QVERIFY2(match.hasMatch(), qPrintable(r.firstLine));

        httplib::Client client("127.0.0.1", match.captured(1).toInt());
        const auto login =
            client.Post("/pos/api/web/v1/auths/login",
                        Json{{"username", "9000000009"}, {"password", "demo-pass-123"}}.dump(),
                        fixture::kJsonType);
        QVERIFY(login);
        QCOMPARE(login->status, 200);
        const std::string key = Json::parse(login->body)["auth_key"];
        const auto pos = client.Get("/pos/api/web/v1/pos", {{"Authorization", "Bearer " + key}});
        QVERIFY(pos);
        QVERIFY(!Json::parse(pos->body)["defaultItems"].empty());
        stop(r);

        // The log names each request without bodies or keys.
        const QString log = QString::fromUtf8(r.process->readAllStandardError());
        QVERIFY(log.contains("POST /pos/api/web/v1/auths/login 200"));
        QVERIFY(!log.contains("demo-pass-123"));
        QVERIFY(!log.contains(QString::fromStdString(key)));
    }

    void generatedPasswordIsPrintedOnce()
    {
        QTemporaryDir dir;
        const QStringList args{"--db", dir.filePath("shop.sqlite"), "--plain-http", "--listen",
                               "127.0.0.1:0"};
        Running first = launch(args, QString());
        QVERIFY(first.firstLine.startsWith("listening on "));
        stop(first);
        const QString firstLog = QString::fromUtf8(first.process->readAllStandardError());
        QVERIFY2(firstLog.contains("password "), qPrintable(firstLog));

        Running second = launch(args, QString());
        QVERIFY(second.firstLine.startsWith("listening on "));
        stop(second);
        QVERIFY(!QString::fromUtf8(second.process->readAllStandardError()).contains("password"));
    }

    void selfSignedTlsVerifiesAgainstItsCa()
    {
        QTemporaryDir dir;
        const QString tlsDir = dir.filePath("tls");
        const QStringList args{"--db",
                               dir.filePath("shop.sqlite"),
                               "--tls-self-signed",
                               tlsDir,
                               "--listen",
                               "127.0.0.1:0",
                               "--demo"};
        Running r = launch(args);
        const QRegularExpression pattern(
            R"(^listening on https://127\.0\.0\.1:(\d+)/pos/api/web/v1/$)");
        const auto match = pattern.match(r.firstLine);
        QVERIFY2(match.hasMatch(), qPrintable(r.firstLine));
        const QString ca = tlsDir + "/ca.pem";
        QVERIFY(QFile::exists(ca));
        QCOMPARE(QFile(tlsDir + "/server-key.pem").permissions() &
                     (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());

        for (const char *host : {"127.0.0.1", "localhost"}) {
            httplib::SSLClient client(host, match.captured(1).toInt());
            client.set_ca_cert_path(ca.toStdString());
            client.enable_server_certificate_verification(true);
            const auto login =
                client.Post("/pos/api/web/v1/auths/login",
                            Json{{"username", "9000000009"}, {"password", "demo-pass-123"}}.dump(),
                            fixture::kJsonType);
            QVERIFY2(login, host);
            QCOMPARE(login->status, 200);
        }
        // Without the CA the certificate is not trusted.
        httplib::SSLClient stranger("127.0.0.1", match.captured(1).toInt());
        stranger.set_ca_cert_path(dir.filePath("none.pem").toStdString());
        stranger.enable_server_certificate_verification(true);
        QVERIFY(!stranger.Get("/pos/api/web/v1/pos"));
        stop(r);

        // A second start reuses the CA the tills already trust.
        QFile caFile(ca);
        QVERIFY(caFile.open(QIODevice::ReadOnly));
        const QByteArray before = caFile.readAll();
        caFile.close();
        Running again = launch(args);
        QVERIFY(again.firstLine.startsWith("listening on https://"));
        stop(again);
        QVERIFY(caFile.open(QIODevice::ReadOnly));
        QCOMPARE(caFile.readAll(), before);
        QVERIFY(QString::fromUtf8(again.process->readAllStandardError()).contains(ca));
    }
};

QTEST_GUILESS_MAIN(TestServerCli)
#include "tst_server_cli.moc"
