/*
 * Exercises DrawerPageState: its entries, its highlight, what choosing an entry does to a
 * Navigator's stack, and signing out. The tests about choosing fill a navigator, hand the drawer
 * that navigator, a route name and a mode, complete it, and then compare the index, the stack
 * names and the closePanel signal. currentIndex() is static, so its value passes from one drawer
 * and one test to the next, and each test that reads it completes a drawer beforehand. Sign-out
 * also reaches the stored user record through the network services.
 */
#include "drawer_custom.h"
#include "navigator.h"
#include "route_table.h"
#include "test_services.h"
#include "utils/auth_utils.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

/// A navigator holding `names` (routes without a name given as "null").
void fill(Navigator &navigator, const QStringList &names)
{
    // Names run from the bottom of the stack to the top. A failing QVERIFY leaves only this
    // helper: the test is marked as failed, but its caller carries on with a shorter stack.
    for (const QString &name : names) {
        if (name == u"null")
            navigator.replaceWithPlain(QUrl(u"qrc:/Tillwise/dashboard.qml"_s));
        else
            QVERIFY(navigator.pushNamed(name));
    }
}

} // namespace

class TestDrawer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void entriesAreFixed()
    {
        // Label and route are joined so that one comparison covers both along with the order. The
        // order matters because positions here are the indices used by choose() and
        // currentIndex(): "/categories" is entry 4.
        const auto &entries = DrawerPageState::_buttonNames();
        QStringList routes;
        for (const ButtonsInfo &entry : entries)
            routes << entry.label + u' ' + entry.route;
        QCOMPARE(routes, (QStringList{u"Home /home"_s, u"Pos /pos"_s, u"Orders /orders"_s,
                                      u"Products /products"_s, u"Categories /categories"_s,
                                      u"Printer /printer"_s, u"Reports /reports"_s}));
    }

    // Expected indices are positions in the entry list, and -1 means nothing is highlighted. The
    // gate has no entry of its own and shares 0 with Home.
    void highlightFollowsThePageRoute_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("index");
        QTest::newRow("the gate") << u"/"_s << 0;
        QTest::newRow("/home") << u"/home"_s << 0;
        QTest::newRow("/pos") << u"/pos"_s << 1;
        QTest::newRow("/orders") << u"/orders"_s << 2;
        QTest::newRow("/products") << u"/products"_s << 3;
        QTest::newRow("/categories") << u"/categories"_s << 4;
        QTest::newRow("/productaddedit") << u"/productaddedit"_s << -1;
        // Begins with "/categories" yet expects -1, so routes have to match whole; matching by
        // prefix would give 4.
        QTest::newRow("/categoriesaddedit") << u"/categoriesaddedit"_s << -1;
        QTest::newRow("/generatebill") << u"/generatebill"_s << -1;
        QTest::newRow("without a name") << u"null"_s << -1;
    }

    void highlightFollowsThePageRoute()
    {
        QFETCH(QString, route);
        QFETCH(int, index);
        DrawerPageState drawer;
        // The route name is set before componentComplete(), the order in which QML finishes a
        // component.
        drawer.setRouteName(route);
        drawer.componentComplete();
        QCOMPARE(DrawerPageState::currentIndex(), index);
    }

    // One index for every drawer: the one built last decides, and the others hear of it.
    void highlightIsSharedByAllDrawers()
    {
        DrawerPageState first;
        first.setRouteName(u"/pos"_s);
        first.componentComplete();
        // Attached only after the first drawer is complete, so its own start is not counted. The
        // second drawer then moves the index from 1 to 4, and that one change must reach the first
        // drawer, which nobody touched.
        QSignalSpy firstHears(&first, &DrawerPageState::currentIndexChanged);
        DrawerPageState second;
        second.setRouteName(u"/categories"_s);
        second.componentComplete();
        QCOMPARE(DrawerPageState::currentIndex(), 4);
        QCOMPARE(firstHears.size(), 1);
    }

    // `stack` and `after` list names from the bottom up, and `entry` is the index passed to
    // choose(). The column rows show that the page's route decides, not the highlight: on the gate
    // Home is already highlighted, yet choosing it opens "/home", while on "/home" itself the same
    // choice goes back.
    void choosingAnEntry_data()
    {
        QTest::addColumn<QStringList>("stack");
        QTest::addColumn<bool>("column");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("panelCloses");

        // Column: the chosen page takes this page's place.
        QTest::newRow("column, gate, Home")
            << QStringList{u"/"_s} << true << 0 << QStringList{u"/home"_s} << false;
        QTest::newRow("column, unnamed dashboard, Home")
            << QStringList{u"null"_s} << true << 0 << QStringList{u"/home"_s} << false;
        // Column, its own entry: the page below shows again...
        QTest::newRow("column, /home over the gate, Home")
            << QStringList{u"/"_s, u"/home"_s} << true << 0 << QStringList{u"/"_s} << false;
        // ...but a page alone on the stack stays.
        QTest::newRow("column, /home alone, Home")
            << QStringList{u"/home"_s} << true << 0 << QStringList{u"/home"_s} << false;
        // Panel: it closes, and a different route opens on top.
        QTest::newRow("panel, gate, Home")
            << QStringList{u"/"_s} << false << 0 << QStringList{u"/"_s, u"/home"_s} << true;
        // The drawer's own page is not stacked a second time, but the panel still closes.
        QTest::newRow("panel, /home, Home") << QStringList{u"/"_s, u"/home"_s} << false << 0
                                            << QStringList{u"/"_s, u"/home"_s} << true;
    }

    void choosingAnEntry()
    {
        QFETCH(QStringList, stack);
        QFETCH(bool, column);
        QFETCH(int, entry);
        QFETCH(QStringList, after);
        QFETCH(bool, panelCloses);

        Navigator navigator;
        fill(navigator, stack);
        DrawerPageState drawer;
        drawer.setNavigator(&navigator);
        // The drawer belongs to the page on top, so it gets the last name of the stack, "null" for
        // a page without one.
        drawer.setRouteName(stack.last());
        drawer.setColumn(column);
        drawer.componentComplete();
        // Created after completion, so it records only what choose() sends.
        QSignalSpy closes(&drawer, &DrawerPageState::closePanel);

        drawer.choose(entry);
        QCOMPARE(DrawerPageState::currentIndex(), entry);
        QCOMPARE(navigator.names(), after);
        QCOMPARE(closes.size(), panelCloses ? 1 : 0);
    }

    // Every entry is tried: one whose page is in the route table opens it; one whose page this
    // build lacks opens nothing and moves no highlight.
    void eachAreaOpensItsPageOrNothing()
    {
        // Covers entries 1 to 4, Pos to Categories; Home has its own rows above.
        for (int entry = 1; entry < 5; ++entry) {
            const QString route = DrawerPageState::_buttonNames()[entry].route;
            // The expectation comes from the route table itself, so adding a page there needs no
            // change here. For entry 2 with a page, the results are index 2, a stack of "/" and
            // "/orders", and one close; without a page they are index 0, "/" alone and no close.
            const bool exists = RouteTable::pageFor(route).has_value();
            Navigator navigator;
            fill(navigator, {u"/"_s});
            DrawerPageState drawer;
            drawer.setNavigator(&navigator);
            // Completing a drawer on the gate puts the shared index back to 0. Without that, the
            // entry chosen in the previous pass would still be highlighted and the expected 0
            // could not hold.
            drawer.setRouteName(u"/"_s);
            drawer.setColumn(false);
            drawer.componentComplete();
            QSignalSpy closes(&drawer, &DrawerPageState::closePanel);
            drawer.choose(entry);
            QCOMPARE(DrawerPageState::currentIndex(), exists ? entry : 0);
            QCOMPARE(navigator.names(),
                     exists ? QStringList({u"/"_s, route}) : QStringList{u"/"_s});
            QCOMPARE(closes.size(), exists ? 1 : 0);
        }
    }

    void signOutEmptiesTheRecordAndReturnsToAGate()
    {
        const auto services = makeServices(QUrl(u"http://127.0.0.1:9/pos/api/web/v1/"_s));
        AuthUtils &auth = services->auth();
        // The record must really be stored first, or the checks for empty values below would pass
        // without sign-out doing anything.
        QVERIFY(auth.insertDetails(Json::parse(
            R"({"auth_key":"k","userId":9,"contact":"1","email":"e","username":"u","profilePic":"p"})")));
        Navigator navigator;
        // Two pages lie above the gate, so going back a single step would not be enough.
        fill(navigator, {u"/"_s, u"/home"_s, u"/home"_s});
        QSignalSpy unwound(&navigator, &Navigator::unwindRequested);
        DrawerPageState drawer;
        drawer.setNavigator(&navigator);
        drawer.setRouteName(u"/home"_s);
        drawer.setProperty("network", QVariant::fromValue(&services->network()));

        drawer._signOut();
        QCOMPARE(auth.currentAuthKey(), QString());
        QSettings settings;
        // A missing key also reads as 0, and as an empty string in the loop below, so the test
        // accepts a record that is removed as well as one that is blanked.
        QCOMPARE(settings.value(u"userId"_s).toInt(), 0);
        for (const char *key : {"contact", "email", "username", "profilePic"})
            QCOMPARE(settings.value(QString::fromLatin1(key)).toString(), QString());
        // Everything above the first gate goes; a new gate stands on it.
        QCOMPARE(navigator.names(), (QStringList{u"/"_s, u"null"_s}));
        // The unwinding is asked for once, in a signal that carries both the 1, matching the one
        // old page that stays, and the URL of the page placed on it.
        QCOMPARE(unwound.size(), 1);
        QCOMPARE(unwound.at(0).at(0).toInt(), 1);
        QCOMPARE(unwound.at(0).at(1).toUrl(), QUrl(u"qrc:/Tillwise/root.qml"_s));
    }
};

QTEST_GUILESS_MAIN(TestDrawer)
#include "tst_drawer.moc"
