// Amount and path-segment parsing: the places where a wrong digit silently changes a bill.

#include "api.h"
#include "money.h"

#include <QTest>

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table its
// namesake goes through once per row. The slots share no state, so their order does not matter.
class TestServerMoney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseMoney_data()
    {
        QTest::addColumn<QString>("text");
        // The value -1 can stand for a refusal because no accepted row expects a negative amount.
        QTest::addColumn<qint64>("paise"); // -1: refused

        QTest::newRow("whole") << "45" << qint64(4500);
        QTest::newRow("one decimal") << "45.5" << qint64(4550);
        QTest::newRow("two decimals") << "45.50" << qint64(4550);
        QTest::newRow("point only fraction") << ".5" << qint64(50);
        QTest::newRow("trailing point") << "12." << qint64(1200);
        QTest::newRow("three decimals") << "12.345" << qint64(-1);
        QTest::newRow("negative") << "-1" << qint64(-1);
        QTest::newRow("exponent") << "1e3" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("lone point") << "." << qint64(-1);
        QTest::newRow("two points") << "1.2.3" << qint64(-1);
        QTest::newRow("space") << " 45" << qint64(-1);
        QTest::newRow("largest") << "9999999.99" << qint64(999999999);
        // One paisa above the row before: 10000000.00 would be 1000000000 paise, and 999999999 is
        // the last that passes.
        QTest::newRow("too large") << "10000000" << qint64(-1);
    }
    void parseMoney()
    {
        QFETCH(QString, text);
        QFETCH(qint64, paise);
        const auto parsed = tillwise::parseMoney(text.toStdString());
        QCOMPARE(parsed.has_value() ? qint64(*parsed) : qint64(-1), paise);
    }

    void formatting()
    {
        QCOMPARE(tillwise::formatMoney(4550), std::string("45.50"));
        QCOMPARE(tillwise::formatMoney(5), std::string("0.05"));
        QCOMPARE(tillwise::formatMoney(0), std::string("0.00"));
        // Negative amounts must print although parseMoney refuses to read them.
        QCOMPARE(tillwise::formatMoney(-1999), std::string("-19.99"));
        // Rates count hundredths of a percent: 250 is 2.50, 18 parses to 1800, and 100.01 would be
        // 10001, just past 100 %.
        QCOMPARE(tillwise::formatRate(250), std::string("2.50"));
        QVERIFY(!tillwise::parseRate("100.01"));
        QCOMPARE(*tillwise::parseRate("18"), std::int64_t(1800));
    }

    // Integer division truncates toward zero and would give 0 for both 5/10 and -5/10. The exact
    // half has to go outward instead, to 1 and -1, while 4/10 still falls to 0.
    void roundingIsHalfAwayFromZero()
    {
        QCOMPARE(tillwise::roundDiv(5, 10), std::int64_t(1));
        QCOMPARE(tillwise::roundDiv(4, 10), std::int64_t(0));
        QCOMPARE(tillwise::roundDiv(-5, 10), std::int64_t(-1));
    }

    void decodeSegment_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("decoded");

        QTest::newRow("plain") << "tea" << true << "tea";
        QTest::newRow("slash and question mark") << "a%2Fb%3Fc" << true << "a/b?c";
        // Plus means a space only in form encoding; in a path segment it is an ordinary character.
        QTest::newRow("plus stays") << "a+b" << true << "a+b";
        QTest::newRow("utf-8") << "caf%C3%A9" << true << QString::fromUtf8("café");
        QTest::newRow("lower-case hex") << "%2f" << true << "/";
        QTest::newRow("truncated escape") << "abc%2" << false << "";
        QTest::newRow("bad hex") << "%zz" << false << "";
        QTest::newRow("percent at end") << "abc%" << false << "";
    }
    void decodeSegment()
    {
        QFETCH(QString, raw);
        QFETCH(bool, ok);
        QFETCH(QString, decoded);
        std::string out;
        QCOMPARE(tillwise::decodeSegment(raw.toStdString(), out), ok);
        // The text is compared only on success, which leaves open what out holds after a refusal.
        if (ok)
            QCOMPARE(QString::fromStdString(out), decoded);
    }
};

QTEST_GUILESS_MAIN(TestServerMoney)
#include "tst_server_money.moc"
