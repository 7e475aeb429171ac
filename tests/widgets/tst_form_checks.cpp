/*
 * Checks the form rules as plain functions, without any widget. Validation takes a text and a list
 * of rule maps and returns the message of the first rule that fails, or an empty string. The other
 * tests cover the filter that drops characters and the edit step that works out text and cursor
 * from the field's content before and after a change.
 */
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
        // A rule's own message replaces the standard one.
        const QVariantMap requiredOwn{{u"check"_s, u"required"_s},
                                      {u"message"_s, u"Contact cannot be empty"_s}};
        const QVariantMap max10{{u"check"_s, u"maxLength"_s}, {u"value"_s, 10}};
        const QVariantMap numeric{{u"check"_s, u"numeric"_s}};
        // The pattern carries no anchors; the rows below show that it must still cover the whole
        // text.
        const QVariantMap mobile{{u"check"_s, u"pattern"_s}, {u"value"_s, u"[6-9][0-9]{9}"_s}};

        QTest::newRow("required, empty")
            << QString() << QVariantList{required} << FormChecks::requiredMessage();
        QTest::newRow("required, blanks")
            << u"   "_s << QVariantList{required} << FormChecks::requiredMessage();
        QTest::newRow("own message")
            << QString() << QVariantList{requiredOwn} << u"Contact cannot be empty"_s;
        // The rules run in list order, so the order in which a form lists them decides which
        // message is shown.
        QTest::newRow("first failing check wins")
            << QString() << QVariantList{requiredOwn, max10} << u"Contact cannot be empty"_s;
        QTest::newRow("10 is the most")
            << u"0123456789"_s << QVariantList{requiredOwn, max10} << QString();
        QTest::newRow("11 is too many") << u"01234567890"_s << QVariantList{requiredOwn, max10}
                                        << FormChecks::maxLengthMessage(10);
        QTest::newRow("numeric: decimal") << u"-12.50"_s << QVariantList{numeric} << QString();
        QTest::newRow("numeric: letters")
            << u"12a"_s << QVariantList{numeric} << FormChecks::numericMessage();
        // An empty text passes, which keeps optional number fields possible; a mandatory one needs
        // the required rule as well.
        QTest::newRow("numeric: empty passes") << QString() << QVariantList{numeric} << QString();
        // Eleven digits, of which the first ten would match on their own, so a search inside the
        // text would wrongly pass.
        QTest::newRow("pattern: whole text")
            << u"98765432101"_s << QVariantList{mobile} << FormChecks::patternMessage();
        QTest::newRow("pattern: match") << u"9876543210"_s << QVariantList{mobile} << QString();
        // A typing error in a rule name gives a visible message instead of silently switching the
        // check off.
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
        // Thirteen digits go in and the first ten stay.
        QCOMPARE(FormChecks::filter(u"0123456789012"_s, u"[0-9]"_s, 10), u"0123456789"_s);
        // Both spaces around the dropped 2 survive, hence two in a row in the result.
        QCOMPARE(FormChecks::filter(u"Tea 2 go"_s, u"[\\p{L} ]"_s), u"Tea  go"_s);
        QCOMPARE(FormChecks::filter(u"anything"_s, QString(), 3), u"any"_s);
        QVERIFY(FormChecks::digitsOnly().match(u"0123"_s).hasMatch());
        // Anchored here because a bare match would be content with the 12 in front of the letter.
        QVERIFY(QRegularExpression(
                    QRegularExpression::anchoredPattern(FormChecks::digitsOnly().pattern()))
                    .match(u"12a"_s)
                    .hasMatch() == false);
    }

    // Typing stays digits only and stops at ten; a pasted number keeps its own last ten digits.
    void digitsEditKeepsTypedDigitsAndThePastedNumber_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("cursor");

        QTest::newRow("typed digit") << u"98"_s << u"987"_s << u"987"_s << 3;
        // The cursor lands behind the inserted 5, not at the end of the text.
        QTest::newRow("typed digit inside") << u"9876"_s << u"98576"_s << u"98576"_s << 3;
        QTest::newRow("typed letter refused") << u"98"_s << u"98a"_s << u"98"_s << 2;
        // One typed character too many is dropped and the text stays as it was; the last-ten rule
        // is for pastes.
        QTest::newRow("eleventh digit refused")
            << u"9876543210"_s << u"98765432101"_s << u"9876543210"_s << 10;
        QTest::newRow("deletion") << u"9876"_s << u"986"_s << u"986"_s << 2;
        // The digits are 919876543210, twelve in all; keeping the last ten removes the country
        // code.
        QTest::newRow("paste with country code")
            << QString() << u"+91 98765 43210"_s << u"9876543210"_s << 10;
        QTest::newRow("paste with trunk zero")
            << QString() << u"098765 43210"_s << u"9876543210"_s << 10;
        // The paste replaced 234 between 1 and 5. It brings ten digits of its own, so the 1 and
        // the 5 around it go.
        QTest::newRow("paste over a selection")
            << u"12345"_s << u"1+91 98765 432105"_s << u"9876543210"_s << 10;
        QTest::newRow("short paste keeps the rest") << u"98"_s << u"98 76-5"_s << u"98765"_s << 5;
        // Six digits land between 98 and 10, which makes exactly ten. The cursor is 2 + 6 = 8.
        QTest::newRow("paste inside") << u"9810"_s << u"98 765 43210"_s << u"9876543210"_s << 8;
        // Two characters were added to nine, so this counts as a paste: of eleven digits the first
        // is cut, not the last.
        QTest::newRow("too long after a short paste: the last ten")
            << u"987654321"_s << u"98765432112"_s << u"8765432112"_s << 10;
        QTest::newRow("paste without digits") << u"98"_s << u"98abc"_s << u"98"_s << 2;
        // These are Devanagari digits, which a Unicode-aware digit test would let through.
        QTest::newRow("foreign digits are not ASCII")
            << QString() << u"\u0969\u0968"_s << QString() << 0;
    }

    void digitsEditKeepsTypedDigitsAndThePastedNumber()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, kept);
        QFETCH(int, cursor);
        // The limit of ten applies to digits kept, not to the characters in the raw text.
        const QVariantMap result = FormChecks::digitsEdit(before, after, 10);
        QCOMPARE(result.value(u"text"_s).toString(), kept);
        QCOMPARE(result.value(u"cursor"_s).toInt(), cursor);
    }
};

QTEST_GUILESS_MAIN(TestFormChecks)
#include "tst_form_checks.moc"
