/*
 * Checks the sign-in record kept by AuthUtils, whose key goes to a credential store and whose
 * other details go to QSettings. Tests write through one shared record and read back through a
 * second record or a second process, neither of which has the first one's memory. The executable
 * serves as that second process: started with --expect-token it only reads the key and answers by
 * its exit code. An environment variable, which child processes inherit, gives them all the same
 * service name.
 */
#include "utils/auth_utils.h"
#include "utils/credential_store.h"
#include "wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Turns the asynchronous getToken into a plain return value: answerOf supplies the context object
// and the callback, and hands back what the callback received.
QString readToken(AuthUtils &auth)
{
    return answerOf<QString>([&auth](QObject *ctx, auto done) { auth.getToken(ctx, done); });
}

QString serviceFromEnvironment()
{
    return qEnvironmentVariable("TILLWISE_TEST_SERVICE");
}

/// A record as a new run of the program sees it: nothing known until the store is read.
std::unique_ptr<AuthUtils> newRun()
{
    return std::make_unique<AuthUtils>(serviceFromEnvironment(), nullptr);
}

Json signInAnswer(const char *key)
{
    return Json{{"auth_key", key},  {"userId", 17},       {"contact", "9876543210"},
                {"email", "a@b.c"}, {"username", "Asha"}, {"profilePic", "p.png"}};
}

} // namespace

class TestAuthUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips the remaining tests of the class too.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a D-Bus session with an unlocked keyring (scripts/test provides one)");
        QStandardPaths::setTestModeEnabled(true);
        // A service of its own per run, so no earlier run's key can answer for this one.
        qputenv("TILLWISE_TEST_SERVICE",
                u"tillwise-test-%1"_s.arg(QCoreApplication::applicationPid()).toUtf8());
        // Made only now, because newRun takes the service name from the variable set just above.
        m_auth = newRun();
    }

    // Relies on running before the tests that store a key, which holds because Qt Test runs the
    // slots in the order they are declared.
    void freshStoreReadsEmpty() { QCOMPARE(readToken(*newRun()), QString()); }

    void memoryOnlyRecordNeedsNoStore()
    {
        // An empty service name keeps the key in this object alone, so there is never a write to
        // wait for.
        AuthUtils auth({}, nullptr);
        QCOMPARE(readToken(auth), QString());
        QVERIFY(auth.insertDetails(signInAnswer("in-memory")));
        QCOMPARE(readToken(auth), u"in-memory"_s);
        QCOMPARE(auth.pendingWrites(), 0);
    }

    void badAnswersStoreNothing_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("member");
        QTest::newRow("userId missing")
            << QByteArray(
                   R"({"auth_key":"k","contact":"c","email":"e","username":"u","profilePic":"p"})")
            << u"userId"_s;
        QTest::newRow("userId as text")
            << QByteArray(
                   R"({"auth_key":"k","userId":"1","contact":"c","email":"e","username":"u","profilePic":"p"})")
            << u"userId"_s;
        QTest::newRow("profilePic null")
            << QByteArray(
                   R"({"auth_key":"k","userId":1,"contact":"c","email":"e","username":"u","profilePic":null})")
            << u"profilePic"_s;
        QTest::newRow("auth_key a number")
            << QByteArray(
                   R"({"auth_key":5,"userId":1,"contact":"c","email":"e","username":"u","profilePic":"p"})")
            << u"auth_key"_s;
        // An array has none of the members, and auth_key is the one reported.
        QTest::newRow("not an object") << QByteArray("[]") << u"auth_key"_s;
    }

    void badAnswersStoreNothing()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, member);
        // Starts from an emptied record, so whatever is found afterwards could only come from the
        // bad answer.
        m_auth->clearDetails();
        QString error;
        QVERIFY(!m_auth->insertDetails(Json::parse(answer.toStdString()), &error));
        QCOMPARE(error, member);
        QCOMPARE(readToken(*m_auth), QString());
        // The contact is valid in the first four rows, so its absence shows that the members are
        // checked before any of them is stored.
        QCOMPARE(QSettings().value(u"contact"_s).toString(), QString());
    }

    void signInSurvivesARestart()
    {
        QVERIFY(m_auth->insertDetails(signInAnswer("key-from-first-run")));
        // The write to the store may still be under way here; the record has to answer with the
        // new key regardless.
        QCOMPARE(readToken(*m_auth), u"key-from-first-run"_s);
        QSettings settings;
        QCOMPARE(settings.value(u"userId"_s).toInt(), 17);
        QCOMPARE(settings.value(u"username"_s).toString(), u"Asha"_s);
        // Writes finish while the event loop runs. Readers started before the count is 0 could
        // miss the key.
        QTRY_COMPARE(m_auth->pendingWrites(), 0);

        // What this record knows aside, the store itself must hold it...
        QCOMPARE(readToken(*newRun()), u"key-from-first-run"_s);
        // ...and so must a new process.
        QCOMPARE(QProcess::execute(QCoreApplication::applicationFilePath(),
                                   {u"--expect-token"_s, u"key-from-first-run"_s}),
                 0);
    }

    void signOutEmptiesTheRecord()
    {
        QVERIFY(m_auth->insertDetails(signInAnswer("k2")));
        // Follows the sign-in without waiting, so the earlier write may still be pending; the
        // cleared state has to be the one that lasts.
        m_auth->clearDetails();
        QCOMPARE(readToken(*m_auth), QString());
        QSettings settings;
        QCOMPARE(settings.value(u"userId"_s).toInt(), 0);
        for (const char *key : {"contact", "email", "username", "profilePic"}) {
            // An absent setting would also read as an empty string, so contains() is what shows
            // that the entry was kept and blanked.
            QVERIFY(settings.contains(QLatin1StringView(key)));
            QCOMPARE(settings.value(QLatin1StringView(key)).toString(), QString());
        }
        QTRY_COMPARE(m_auth->pendingWrites(), 0);
        // The empty string still counts as an argument, so the child sees three of them and
        // expects an empty key.
        QCOMPARE(QProcess::execute(QCoreApplication::applicationFilePath(),
                                   {u"--expect-token"_s, QString()}),
                 0);
    }

    // A bus of its own with no service files: only what a test registers is on it.
    void storeProbeSeesOnlyWhatTheBusHas()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath(u"bus.conf"_s);
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                   "<auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
                   "</policy></busconfig>");
        file.close();
        QProcess daemon;
        // With --nofork the bus stays a direct child that kill() can reach, and --print-address
        // makes it write its address to standard output, which is read below.
        daemon.start(u"dbus-daemon"_s,
                     {u"--config-file="_s + config, u"--nofork"_s, u"--print-address"_s});
        QVERIFY(daemon.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        // A failed QVERIFY returns from the test at once; the guard stops the daemon on that path
        // as well.
        auto guard = qScopeGuard([&daemon] {
            daemon.kill();
            daemon.waitForFinished();
        });

        QDBusConnection asker = QDBusConnection::connectToBus(address, u"asker"_s);
        QVERIFY(asker.isConnected());
        QVERIFY(!credentialStoreReachable(asker));

        QDBusConnection store = QDBusConnection::connectToBus(address, u"store"_s);
        // Owning the name is all the probe needs: no object is registered behind it.
        QVERIFY(store.interface()->registerService(u"org.freedesktop.secrets"_s).isValid());
        QVERIFY(credentialStoreReachable(asker));

        QVERIFY(!credentialStoreReachable(QDBusConnection(u"never-connected"_s)));
        // Qt keeps named connections in a global table, so they stay open until they are
        // disconnected by name.
        QDBusConnection::disconnectFromBus(u"asker"_s);
        QDBusConnection::disconnectFromBus(u"store"_s);
    }

    void memoryOnlyRecordSaysSo()
    {
        QVERIFY(!AuthUtils({}, nullptr).remembersSignIn());
        QVERIFY(AuthUtils(u"any"_s, nullptr).remembersSignIn());
    }

private:
    // Shared by the tests, so each one that uses it first inserts or clears details instead of
    // relying on what the previous one left.
    std::unique_ptr<AuthUtils> m_auth;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A QSettings built without arguments picks its storage by this name, so it is set before any
    // test makes one.
    QCoreApplication::setApplicationName(u"tst_auth_utils"_s);
    const QStringList args = QCoreApplication::arguments();
    // Handled before Qt Test sees the arguments, as it would reject the unknown option. Exit code
    // 0 means that the stored key matched, 1 that it did not.
    if (args.size() == 3 && args[1] == u"--expect-token") {
        return readToken(*newRun()) == args[2] ? 0 : 1;
    }
    TestAuthUtils test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_auth_utils.moc"
