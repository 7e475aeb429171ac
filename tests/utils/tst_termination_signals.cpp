#include "utils/termination_signals.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Whether the process has a handler for `signalNumber`: the caught-signal mask in its status.
bool catches(qint64 pid, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

} // namespace

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalReachesTheLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void signalReachesTheLoop()
    {
        QFETCH(int, signalNumber);
        TerminationSignals watch;
        QVERIFY(watch.isInstalled());
        QSignalSpy received(&watch, &TerminationSignals::received);
        QCOMPARE(::raise(signalNumber), 0);
        QVERIFY(received.wait(5000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toInt(), signalNumber);
    }

    void secondWatcherIsRefusedAndHandlersComeBack()
    {
        const auto handlerOf = [](int signalNumber) {
            struct sigaction action = {};
            ::sigaction(signalNumber, nullptr, &action);
            return reinterpret_cast<void *>(action.sa_handler);
        };
        // The test library has handlers of its own; they are what must come back.
        const void *before = handlerOf(SIGTERM);
        {
            TerminationSignals first;
            QVERIFY(first.isInstalled());
            QVERIFY(handlerOf(SIGTERM) != before);
            TerminationSignals second;
            QVERIFY(!second.isInstalled());
        }
        QCOMPARE(handlerOf(SIGTERM), before);
        // A fresh watcher works after the old one is gone.
        TerminationSignals again;
        QVERIFY(again.isInstalled());
        QVERIFY(handlerOf(SIGTERM) != before);
    }

    // The real program, told to stop by a service manager, ends its loop and exits with 0.
    void programStopsCleanlyOnSignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void programStopsCleanlyOnSignal()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           home.filePath(QStringLiteral("cache")));
        // Under the sanitizers the program's exit is checked for bad accesses, not leaks: a
        // window's scene graph leaves its textures and pixmap cache to the process's end, as in
        // the Quick Test runners.
        if (environment.contains(QStringLiteral("ASAN_OPTIONS"))) {
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                   QStringLiteral(":detect_leaks=0"));
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TILLWISE_APP_BINARY), {});
        QVERIFY(program.waitForStarted(10000));
        // Ready to be told once its handler is in place.
        QTRY_VERIFY_WITH_TIMEOUT(catches(program.processId(), signalNumber), 30000);
        QCOMPARE(::kill(static_cast<pid_t>(program.processId()), signalNumber), 0);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_termination_signals.moc"
