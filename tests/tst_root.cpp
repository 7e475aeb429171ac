/*
 * Checks how the gate page reaches its sign-in verdict. A RootPageState is given a memory-only
 * AuthUtils and started; it must stay undetermined until its delay has passed, then report a
 * verdict once.
 */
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
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void verdictComesAfterTwoSeconds_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("no key") << QString() << u"AuthStatus.notSignedIn"_s;
        // Only an empty key means not signed in; a lone space is not trimmed away.
        QTest::newRow("one space") << u" "_s << u"AuthStatus.signedIn"_s;
        QTest::newRow("a key") << u"abc"_s << u"AuthStatus.signedIn"_s;
    }

    void verdictComesAfterTwoSeconds()
    {
        QFETCH(QString, key);
        QFETCH(QString, verdict);
        AuthUtils auth({}, nullptr);
        const auto signIn = [&auth](const QString &k) {
            QVERIFY(auth.insertDetails({{"auth_key", k.toStdString()},
                                        {"userId", 1},
                                        {"contact", ""},
                                        {"email", ""},
                                        {"username", ""},
                                        {"profilePic", ""}}));
        };
        if (key.isEmpty())
            auth.clearDetails();
        else
            signIn(key);

        RootPageState gate;
        QCOMPARE(gate.property("delayMs").toInt(), 2000);
        // Long enough for the record to be changed during the wait, yet far below the default of
        // 2000.
        const int delayMs = 300;
        gate.setProperty("delayMs", delayMs);
        gate.setProperty("auth", QVariant::fromValue(&auth));
        QCOMPARE(gate.statusText(), u"AuthStatus.notDetermined"_s);
        QSignalSpy decided(&gate, &RootPageState::statusChanged);
        QElapsedTimer clock;
        clock.start();
        gate.start();

        // The key read before the delay decides: a change during the wait is not watched.
        QTest::qWait(50);
        QCOMPARE(gate.statusText(), u"AuthStatus.notDetermined"_s);
        // The record is turned to its opposite, so a gate that read the key at the end of the
        // delay would give the wrong verdict in each row.
        if (key.isEmpty())
            signIn(u"late"_s);
        else
            auth.clearDetails();

        QVERIFY(decided.wait(5000));
        // The wait only proves that the signal came within 5000 ms; the clock proves that it did
        // not come early.
        QVERIFY2(clock.elapsed() >= delayMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(gate.statusText(), verdict);
        QCOMPARE(decided.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRoot)
#include "tst_root.moc"
