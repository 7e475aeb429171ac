#include "widgets/form_checks.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestFormChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checksYieldTheirMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("rules");
        QTest::addColumn<QString>("expected");

        const QVariantMap required{{u"check"_s, u"required"_s}};
        const QVariantMap requiredOwn{{u"check"_s, u"required"_s},
                                      {u"message"_s, u"Contact cannot be empty"_s}};
        const QVariantMap max10{{u"check"_s, u"maxLength"_s}, {u"value"_s, 10}};
        const QVariantMap numeric{{u"check"_s, u"numeric"_s}};
        const QVariantMap mobile{{u"check"_s, u"pattern"_s}, {u"value"_s, u"[6-9][0-9]{9}"_s}};

        QTest::newRow("required, empty")
            << QString() << QVariantList{required} << FormChecks::requiredMessage();
        QTest::newRow("required, blanks")
            << u"   "_s << QVariantList{required} << FormChecks::requiredMessage();
        QTest::newRow("own message")
            << QString() << QVariantList{requiredOwn} << u"Contact cannot be empty"_s;
        QTest::newRow("first failing check wins")
            << QString() << QVariantList{requiredOwn, max10} << u"Contact cannot be empty"_s;
        QTest::newRow("10 is the most")
            << u"0123456789"_s << QVariantList{requiredOwn, max10} << QString();
        QTest::newRow("11 is too many") << u"01234567890"_s << QVariantList{requiredOwn, max10}
                                        << FormChecks::maxLengthMessage(10);
        QTest::newRow("numeric: decimal") << u"-12.50"_s << QVariantList{numeric} << QString();
        QTest::newRow("numeric: letters")
            << u"12a"_s << QVariantList{numeric} << FormChecks::numericMessage();
        QTest::newRow("numeric: empty passes") << QString() << QVariantList{numeric} << QString();
        QTest::newRow("pattern: whole text")
            << u"98765432101"_s << QVariantList{mobile} << FormChecks::patternMessage();
        QTest::newRow("pattern: match") << u"9876543210"_s << QVariantList{mobile} << QString();
        QTest::newRow("misspelt check never passes")
            << u"x"_s << QVariantList{QVariantMap{{u"check"_s, u"requird"_s}}}
            << u"Unknown check: requird"_s;
    }

    void checksYieldTheirMessage()
    {
        QFETCH(QString, text);
        QFETCH(QVariantList, rules);
        QFETCH(QString, expected);
        QCOMPARE(FormChecks::validate(text, rules), expected);
    }

    void filtersDropRefusedCharactersThenCut()
    {
        QCOMPARE(FormChecks::filter(u"98a7-6 5"_s, u"[0-9]"_s), u"98765"_s);
        QCOMPARE(FormChecks::filter(u"0123456789012"_s, u"[0-9]"_s, 10), u"0123456789"_s);
        QCOMPARE(FormChecks::filter(u"Tea 2 go"_s, u"[\\p{L} ]"_s), u"Tea  go"_s);
        QCOMPARE(FormChecks::filter(u"anything"_s, QString(), 3), u"any"_s);
        QVERIFY(FormChecks::digitsOnly().match(u"0123"_s).hasMatch());
        QVERIFY(QRegularExpression(
                    QRegularExpression::anchoredPattern(FormChecks::digitsOnly().pattern()))
                    .match(u"12a"_s)
                    .hasMatch() == false);
    }
};

QTEST_GUILESS_MAIN(TestFormChecks)
#include "tst_form_checks.moc"
