/*
 * Checks Money, which keeps an amount as a whole number of paise, 100 to the rupee. Amounts come
 * in as text or as a double and go out as text, with percentages and fractions worked out in
 * between, and rounding goes to the nearest paisa with halves away from zero. Input that cannot be
 * read gives an empty optional, which the tables mark as not valid.
 */
#include "utils/money.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestMoney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTextExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("paise");
        QTest::newRow("two decimals") << u"45.25"_s << true << qint64(4525);
        QTest::newRow("whole") << u"200"_s << true << qint64(20000);
        QTest::newRow("one decimal") << u"55.5"_s << true << qint64(5550);
        // A point may stand at either end as long as there is a digit: ".5" and "7." are read, "."
        // alone is not.
        QTest::newRow("leading point") << u".5"_s << true << qint64(50);
        QTest::newRow("trailing point") << u"7."_s << true << qint64(700);
        QTest::newRow("negative") << u"-0.05"_s << true << qint64(-5);
        // 40.725 is 4072.5 paise, a half, and goes up to 4073. The row after next is just below
        // the half and gives 4072; rounding it in steps, first to 40.725, would wrongly give 4073.
        QTest::newRow("half rounds up") << u"40.725"_s << true << qint64(4073);
        QTest::newRow("half rounds away from zero") << u"-40.725"_s << true << qint64(-4073);
        QTest::newRow("below half") << u"40.72499999"_s << true << qint64(4072);
        QTest::newRow("far below the paisa") << u"0.0009"_s << true << qint64(0);
        QTest::newRow("exponent") << u"1.5e2"_s << true << qint64(15000);
        QTest::newRow("negative exponent") << u"4525e-2"_s << true << qint64(4525);
        QTest::newRow("large") << u"99999.99"_s << true << qint64(9999999);
        QTest::newRow("empty") << u""_s << false << qint64(0);
        QTest::newRow("point only") << u"."_s << false << qint64(0);
        QTest::newRow("space") << u" 7"_s << false << qint64(0);
        QTest::newRow("two points") << u"1.2.3"_s << false << qint64(0);
        QTest::newRow("letters") << u"12abc"_s << false << qint64(0);
        QTest::newRow("bare exponent") << u"1e"_s << false << qint64(0);
        // Well-formed, but 1e40 is far beyond what 64 bits can count in paise, so it is refused
        // rather than wrapped or capped.
        QTest::newRow("out of range") << u"1e40"_s << false << qint64(0);
        QTest::newRow("nan") << u"nan"_s << false << qint64(0);
    }
    void readsTextExactly()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, paise);
        const auto money = Money::fromText(text);
        QCOMPARE(money.has_value(), valid);
        // Rows that are not valid hold 0 as a filler, and there is no value to read from an empty
        // optional.
        if (valid)
            QCOMPARE(money->paise(), paise);
    }

    void readsJsonNumbersAsTheirDecimal()
    {
        QCOMPARE(Money::fromDouble(45.25)->paise(), 4525);
        QCOMPARE(Money::fromDouble(40.725)->paise(), 4073); // the double is 40.72499…
        // The sum is 0.30000000000000004 as a double; the stray last digit must not cost or add a
        // paisa.
        QCOMPARE(Money::fromDouble(0.1 + 0.2)->paise(), 30);
        QCOMPARE(Money::fromDouble(150.0)->paise(), 15000);
        QCOMPARE(Money::fromDouble(12.345)->paise(), 1235); // stored a hair below the half
        // Also stored slightly nearer to zero than written. Rounding the binary value would give
        // -267, the decimal -2.675 gives -268.
        QCOMPARE(Money::fromDouble(-2.675)->paise(), -268);
        QCOMPARE(Money::fromDouble(9.995)->paise(), 1000);
        QVERIFY(!Money::fromDouble(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(!Money::fromDouble(std::numeric_limits<double>::infinity()));
        // Finite, unlike the two before it, but too large for the paise count.
        QVERIFY(!Money::fromDouble(1e300));
        // Every paisa amount survives the trip through the wire's double.
        for (qint64 paise :
             {qint64(1), qint64(4525), qint64(-5), qint64(9999999), qint64(123456789012)})
            QCOMPARE(Money::fromDouble(Money::fromPaise(paise).toDouble())->paise(), paise);
    }

    void writesTwoDecimals_data()
    {
        QTest::addColumn<qint64>("paise");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"0.00"_s;
        QTest::newRow("paisa") << qint64(5) << u"0.05"_s;
        // The whole rupees of -5 paise are 0, which has no sign, so the minus has to be written
        // separately.
        QTest::newRow("negative paisa") << qint64(-5) << u"-0.05"_s;
        QTest::newRow("whole") << qint64(20000) << u"200.00"_s;
        QTest::newRow("large") << qint64(11205050) << u"112050.50"_s;
        // The lowest qint64 has no positive counterpart, so writing the minus and then negating
        // the value would overflow.
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << u"-92233720368547758.08"_s;
    }
    void writesTwoDecimals()
    {
        QFETCH(qint64, paise);
        QFETCH(QString, text);
        QCOMPARE(Money::fromPaise(paise).toString(), text);
    }

    void writesPricesShort()
    {
        // Only a zero in the second decimal is dropped and one decimal always stays: 12000 gives
        // 120.0, 9950 gives 99.5, and 4525 keeps both.
        QCOMPARE(Money::fromPaise(12000).toShortString(), u"120.0"_s);
        QCOMPARE(Money::fromPaise(9950).toShortString(), u"99.5"_s);
        QCOMPARE(Money::fromPaise(4525).toShortString(), u"45.25"_s);
        QCOMPARE(Money::fromPaise(0).toShortString(), u"0.0"_s);
    }

    void percentRoundsHalfAwayFromZero_data()
    {
        QTest::addColumn<qint64>("paise");
        QTest::addColumn<double>("percent");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("200 at 10") << qint64(20000) << 10.0 << qint64(2000);
        QTest::newRow("55.5 at 20") << qint64(5550) << 20.0 << qint64(1110);
        // 10 percent of 4525 is 452.5, which rounds to 453; the negative row mirrors it. For 5
        // paise it is 0.5, giving 1, and 20 percent of 1 paisa is 0.2, giving 0.
        QTest::newRow("45.25 at 10") << qint64(4525) << 10.0 << qint64(453);
        QTest::newRow("0.05 at 10") << qint64(5) << 10.0 << qint64(1);
        QTest::newRow("0.01 at 20") << qint64(1) << 20.0 << qint64(0);
        QTest::newRow("99999.99 at 20") << qint64(9999999) << 20.0 << qint64(2000000);
        QTest::newRow("2.5 percent") << qint64(1000) << 2.5 << qint64(25);
        QTest::newRow("negative") << qint64(-4525) << 10.0 << qint64(-453);
    }
    void percentRoundsHalfAwayFromZero()
    {
        QFETCH(qint64, paise);
        QFETCH(double, percent);
        QFETCH(qint64, expected);
        // The percentage is first turned into whole hundredths, so 2.5 becomes 250 and the rest is
        // integer work: 1000 * 250 / 10000 = 25.
        const auto hundredths = Money::percentHundredths(percent);
        QVERIFY(hundredths);
        QCOMPARE(Money::fromPaise(paise).percent(*hundredths).paise(), expected);
    }

    void refusesPercentagesOutsideTheScale()
    {
        QVERIFY(!Money::percentHundredths(-1));
        QVERIFY(!Money::percentHundredths(100.01));
        QVERIFY(!Money::percentHundredths(std::numeric_limits<double>::quiet_NaN()));
        // Finer steps than a hundredth are rounded, not refused: 12.345 is 1234.5 hundredths and
        // becomes 1235.
        QCOMPARE(*Money::percentHundredths(12.345), 1235);
    }

    void arithmetic()
    {
        const Money a = Money::fromPaise(4525);
        const Money b = Money::fromPaise(453);
        QCOMPARE((a - b).toString(), u"40.72"_s);
        QCOMPARE((a * 3).paise(), 13575);
        QVERIFY(b < a);
        // scaled(1, 2) takes half of the amount: -2.5 goes to -3 and 2.5 to 3, so a refund mirrors
        // its sale. A third of 4 is 1.33 and gives 1.
        QCOMPARE(Money::fromPaise(-5).scaled(1, 2).paise(), -3);
        QCOMPARE(Money::fromPaise(5).scaled(1, 2).paise(), 3);
        QCOMPARE(Money::fromPaise(4).scaled(1, 3).paise(), 1);
    }
};

// Runs without an application object, so tests added here cannot use an event loop.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
