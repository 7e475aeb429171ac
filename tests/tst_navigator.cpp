/*
 * Checks the navigator's route stack without any QML view: each test pushes, pops, replaces or
 * unwinds routes on a fresh Navigator, then compares its names and depth with what the request
 * signals carried. A QSignalSpy stands where a view would listen, so the depth has to come from
 * the navigator's own record. Tests with a _data partner run once for each row that the partner
 * adds.
 */
#include "navigator.h"
#include "route_table.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestNavigator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyExactNamesOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("the gate") << u"/"_s << true;
        QTest::newRow("the dashboard") << u"/home"_s << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("double slash") << u"//"_s << false;
        QTest::newRow("other case") << u"/HOME"_s << false;
        QTest::newRow("trailing slash") << u"/home/"_s << false;
        QTest::newRow("unknown") << u"/nowhere"_s << false;
    }

    void onlyExactNamesOpen()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        Navigator navigator;
        QSignalSpy pushed(&navigator, &Navigator::pushRequested);
        QCOMPARE(navigator.pushNamed(name), opens);
        QCOMPARE(pushed.size(), opens ? 1 : 0);
        // Nothing was pushed before, so the depth is 1 for an accepted name and 0 for a refused
        // one: a refusal neither signals nor grows the stack.
        QCOMPARE(navigator.depth(), opens ? 1 : 0);
        // The table is asked directly as well, so that it and pushNamed can't disagree about a
        // name.
        QCOMPARE(RouteTable::pageFor(name).has_value(), opens);
    }

    void pagesGetTheirNameAndArgument()
    {
        Navigator navigator;
        QSignalSpy pushed(&navigator, &Navigator::pushRequested);
        const QVariantMap record{{u"categoryId"_s, 7}};
        QVERIFY(navigator.pushNamed(u"/"_s, record));
        QVERIFY(navigator.pushNamed(u"/"_s));

        const auto withArgument = pushed.at(0).at(1).toMap();
        QCOMPARE(withArgument.value(u"routeName"_s).toString(), u"/"_s);
        QCOMPARE(withArgument.value(u"routeArgument"_s).toMap(), record);
        // A push without an argument must give the page an invalid variant, not an empty map.
        QVERIFY(!pushed.at(1).at(1).toMap().value(u"routeArgument"_s).isValid());
        QVERIFY(pushed.at(0).at(2).toBool()); // named routes slide
    }

    void popHandsTheResultToThePusher()
    {
        QJSEngine engine;
        Navigator navigator;
        // Must come before newQObject, which otherwise hands a parentless object to the engine;
        // its garbage collector could then delete this stack variable.
        QJSEngine::setObjectOwnership(&navigator, QJSEngine::CppOwnership);
        engine.globalObject().setProperty(u"navigator"_s, engine.newQObject(&navigator));
        engine.evaluate(u"var got = 'unset';"
                        "navigator.pushNamed('/', undefined, function(r) { got = r; });"_s);
        QCOMPARE(navigator.depth(), 1);
        navigator.pop(u"saved"_s);
        QCOMPARE(navigator.depth(), 0);
        QCOMPARE(engine.globalObject().property(u"got"_s).toString(), u"saved"_s);
    }

    void plainRoutesAreUnnamed()
    {
        Navigator navigator;
        navigator.pushNamed(u"/"_s);
        navigator.replaceWithPlain(QUrl(u"qrc:/Tillwise/root.qml"_s));
        QCOMPARE(navigator.names(), QStringList{u"null"_s});
    }

    void signOutKeepsPagesUpToTheGate_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("kept");
        // Three gates are pushed and one is kept: the lowest gate counts, so the depth goes from 3
        // to 1, then to 2 with the new page.
        QTest::newRow("gate at the bottom") << QStringList{u"/"_s, u"/"_s, u"/"_s} << 1;
        QTest::newRow("no gate left") << QStringList{} << 0;
    }

    void signOutKeepsPagesUpToTheGate()
    {
        QFETCH(QStringList, before);
        QFETCH(int, kept);
        Navigator navigator;
        for (const QString &name : before)
            navigator.pushNamed(name);
        // A plain route is an entry without a gate: nothing is kept, and the depth ends at 0 + 1.
        if (before.isEmpty())
            navigator.replaceWithPlain(QUrl(u"qrc:/Tillwise/root.qml"_s));
        QSignalSpy unwound(&navigator, &Navigator::unwindRequested);
        navigator.unwindToRootAndPush(QUrl(u"qrc:/Tillwise/root.qml"_s));
        QCOMPARE(unwound.size(), 1);
        QCOMPARE(unwound.at(0).at(0).toInt(), kept);
        QCOMPARE(navigator.depth(), kept + 1);
        QCOMPARE(navigator.currentName(), u"null"_s);
    }
};

QTEST_GUILESS_MAIN(TestNavigator)
#include "tst_navigator.moc"
