/*
 * Checks the parsing and messages for 15-character GSTINs: validity, the check character, the
 * clean-up of typed text with its message, and state names. QtTest runs a slot once for each row
 * that the slot of the same name ending in _data adds, and a slot without one runs once. The
 * functions under test are called with plain strings and keep nothing between rows here, so rows
 * and slots can be reordered freely.
 */
#include "utils/gstin.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Completes 14 characters with the character computed for them, so a row built this way can fail
// only on its shape. The 14 must be characters checkCharacter() accepts, as it gives a null QChar
// otherwise.
QString withCheckCharacter(const QString &first14)
{
    return first14 + Gstin::checkCharacter(first14);
}

} // namespace

class TestGstin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Real GSTINs pass; one changed character, a swap, the wrong length or case, or a shape that
    // is not a GSTIN fail, whatever the check character.
    void validity_data()
    {
        QTest::addColumn<QString>("gstin");
        QTest::addColumn<bool>("valid");
        QTest::newRow("Maharashtra") << u"27AAPFU0939F1ZV"_s << true;
        QTest::newRow("Karnataka") << u"29AAFCT1234K1Z7"_s << true;
        QTest::newRow("Karnataka, another") << u"29ABCDE1234F1ZW"_s << true;
        QTest::newRow("Delhi") << u"07AABCU9603R1ZP"_s << true;
        QTest::newRow("Tamil Nadu") << u"33AAACH7409R1Z8"_s << true;
        QTest::newRow("check character one off") << u"27AAPFU0939F1ZW"_s << false;
        QTest::newRow("PAN digit changed") << u"27AAPFU0938F1ZV"_s << false;
        // 0939 became 0993. The characters are the same, so a plain sum over them would not
        // notice; the check has to depend on position.
        QTest::newRow("two characters swapped") << u"27AAPFU0993F1ZV"_s << false;
        QTest::newRow("state code changed") << u"28AAPFU0939F1ZV"_s << false;
        QTest::newRow("lower case") << u"27aapfu0939f1zv"_s << false;
        QTest::newRow("14 characters") << u"27AAPFU0939F1Z"_s << false;
        QTest::newRow("16 characters") << u"27AAPFU0939F1ZVV"_s << false;
        // Position 14 holds Y instead of Z. The check character is computed for this very text, so
        // the fixed letter is what must be refused.
        QTest::newRow("no Z in place") << withCheckCharacter(u"27AAPFU0939F1Y"_s) << false;
        QTest::newRow("not a PAN") << withCheckCharacter(u"2712345678901Z"_s) << false;
        QTest::newRow("state 00") << withCheckCharacter(u"00AAPFU0939F1Z"_s) << false;
        // The last character is an Arabic-Indic digit, which QChar::isDigit() accepts. The length
        // is still 15, so only a test for Latin characters refuses it.
        QTest::newRow("not Latin") << u"27AAPFU0939F1Z\u0665"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void validity()
    {
        QFETCH(QString, gstin);
        QFETCH(bool, valid);
        QCOMPARE(Gstin::isValid(gstin), valid);
    }

    void checkCharacterOfOtherText()
    {
        // The three cases give the answer for a full 14 characters, then a null QChar for 13
        // characters and for lower case. Text is not upper-cased on the way in; that is left to
        // normalized().
        QCOMPARE(Gstin::checkCharacter(u"27AAPFU0939F1Z"_s), QChar(u'V'));
        QCOMPARE(Gstin::checkCharacter(u"27AAPFU0939F1"_s), QChar());
        QCOMPARE(Gstin::checkCharacter(u"27aapfu0939f1z"_s), QChar());
    }

    // What the cashier sees under the field while typing.
    void problemWhileTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("problem");
        QTest::newRow("nothing yet") << QString() << QString() << QString();
        // The message counts what is kept, here the 7 characters of 27AAPFU. An empty field, in
        // the row above, gives no message at all.
        QTest::newRow("started, lower case")
            << u"27aapfu"_s << u"27AAPFU"_s << u"A GSTIN has 15 characters; 7 typed"_s;
        QTest::newRow("spaces dropped")
            << u" 27AA PFU0939F1ZV "_s << u"27AAPFU0939F1ZV"_s << QString();
        // The first 14 characters are those of a valid number ending in V, so length and shape
        // pass and only the last check complains.
        QTest::newRow("wrong check character") << u"27AAPFU0939F1ZW"_s << u"27AAPFU0939F1ZW"_s
                                               << u"The check character is wrong: mistyped?"_s;
        // Fifteen letters pass the length test but not the shape, and the shape is what gets
        // reported, not the check character.
        QTest::newRow("not the shape") << u"ABCDEFGHIJKLMNO"_s << u"ABCDEFGHIJKLMNO"_s
                                       << u"Not a GSTIN: state code, PAN, entity code, Z, check "
                                          u"character"_s;
        // Normalizing does not cut text to 15 characters: all 16 are kept, and the message names
        // that count.
        QTest::newRow("too long") << u"27AAPFU0939F1ZVX"_s << u"27AAPFU0939F1ZVX"_s
                                  << u"A GSTIN has 15 characters, not 16"_s;
    }
    void problemWhileTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QString, problem);
        // problem() is given the normalized text, not the raw typing. A failed QCOMPARE leaves the
        // slot, so a wrong clean-up is reported before its message is looked at.
        QCOMPARE(Gstin::normalized(typed), kept);
        QCOMPARE(Gstin::problem(kept), problem);
    }

    void stateNames()
    {
        QCOMPARE(Gstin::stateName(u"29"), u"Karnataka"_s);
        QCOMPARE(Gstin::stateName(u"27"), u"Maharashtra"_s);
        QCOMPARE(Gstin::stateName(u"07"), u"Delhi"_s);
        // An unknown code and an empty one both give an empty name. QCOMPARE treats null and empty
        // strings as equal, so this does not tell them apart.
        QCOMPARE(Gstin::stateName(u"00"), QString());
        QCOMPARE(Gstin::stateName(u""), QString());
    }
};

QTEST_GUILESS_MAIN(TestGstin)
#include "tst_gstin.moc"
