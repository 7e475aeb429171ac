#include "root.h"
#include "utils/auth_utils.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestRoot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        AuthUtils::setCredentialService(u"tillwise-test-gate"_s);
    }

    void verdictComesAfterTwoSeconds_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("no key") << QString() << u"AuthStatus.notSignedIn"_s;
        QTest::newRow("one space") << u" "_s << u"AuthStatus.signedIn"_s;
        QTest::newRow("a key") << u"abc"_s << u"AuthStatus.signedIn"_s;
    }

    void verdictComesAfterTwoSeconds()
    {
        QFETCH(QString, key);
        QFETCH(QString, verdict);
        if (key.isEmpty()) {
            AuthUtils::clearDetails();
        } else {
            QVERIFY(AuthUtils::insertDetails({{"auth_key", key.toStdString()},
                                              {"userId", 1},
                                              {"contact", ""},
                                              {"email", ""},
                                              {"username", ""},
                                              {"profilePic", ""}}));
        }

        RootPageState gate;
        QCOMPARE(gate.statusText(), u"AuthStatus.notDetermined"_s);
        QSignalSpy decided(&gate, &RootPageState::statusChanged);
        QElapsedTimer clock;
        clock.start();
        gate.start();
        QVERIFY(decided.wait(5000));
        QVERIFY2(clock.elapsed() >= RootPageState::verdictDelayMs,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(gate.statusText(), verdict);
        QCOMPARE(decided.size(), 1);

        // The key read before the delay decides; a later change is not watched.
        AuthUtils::clearDetails();
        QTest::qWait(50);
        QCOMPARE(gate.statusText(), verdict);
    }
};

QTEST_GUILESS_MAIN(TestRoot)
#include "tst_root.moc"
