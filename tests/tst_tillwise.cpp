/*
 * Checks the main window in two ways. A table puts one platform after another in force and
 * compares the transition time, frame and minimum size that follow from it. The other test loads
 * main.qml and follows a push and a pop from the Navigator singleton through to the stack inside
 * the window.
 */
#include "navigator.h"
#include "platform.h"
#include "tillwise.h"

#include "test_services.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Refers to the statically linked QML module by name, so that the linker keeps it and its types
// get registered.
Q_IMPORT_QML_PLUGIN(TillwisePlugin)

using namespace Qt::StringLiterals;

class TestTillwise : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
        QQuickStyle::setStyle(u"Material"_s);
    }

    // Runs after each row, failed ones too, so an override can't leak into the next row or into
    // the window test.
    void cleanup() { Platform::setOverride(std::nullopt); }

    void platformDecidesTheFrame_data()
    {
        QTest::addColumn<Platform::Os>("os");
        QTest::addColumn<int>("transitionMs");
        QTest::addColumn<bool>("frameless");
        QTest::addColumn<QSize>("minimum");
        QTest::newRow("windows") << Platform::Os::Windows << 10 << true << QSize(1000, 600);
        QTest::newRow("linux") << Platform::Os::Linux << 500 << false << QSize(1000, 600);
        QTest::newRow("macos") << Platform::Os::MacOs << 500 << false << QSize(1000, 600);
        QTest::newRow("android") << Platform::Os::Android << 500 << false << QSize(0, 0);
    }

    void platformDecidesTheFrame()
    {
        QFETCH(Platform::Os, os);
        QFETCH(int, transitionMs);
        QFETCH(bool, frameless);
        QFETCH(QSize, minimum);
        Platform::setOverride(os);
        QCOMPARE(TillwiseState::transitionDuration(), transitionMs);
        QCOMPARE(TillwiseState::frameless(), frameless);
        QCOMPARE(TillwiseState::minimumSize(), minimum);
    }

    void windowOpensOnTheGate()
    {
        // Declared before the engine and so destroyed after it: the services outlive the QML that
        // uses them.
        const auto services = makeServices(QUrl(u"http://127.0.0.1:9/pos/api/web/v1/"_s));
        QQmlApplicationEngine engine;
        services->registerWith(engine);
        engine.addImportPath(u"qrc:/"_s);
        engine.load(QUrl(u"qrc:/Tillwise/main.qml"_s));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QCOMPARE(window->title(), u"Tillwise Pos"_s);
        QCOMPARE(window->minimumSize(), QSize(1000, 600));
        QCOMPARE(window->size(), QSize(1000, 600));
        QVERIFY(window->isVisible());

        // This is the instance that main.qml itself uses, so calls on it move the stack in the
        // window.
        auto *navigator =
            engine.singletonInstance<Navigator *>(qmlTypeId("Tillwise", 1, 0, "Navigator"));
        QVERIFY(navigator);
        QCOMPARE(navigator->names(), QStringList{u"/"_s});

        auto *stack = window->property("stack").value<QQuickItem *>();
        QVERIFY(stack);
        QCOMPARE(stack->property("depth").toInt(), 1);
        // Names are case-sensitive; the refusal leaves the depth at 1, and the next push alone
        // makes it 2.
        QVERIFY(!navigator->pushNamed(u"/Home"_s));
        QVERIFY(navigator->pushNamed(u"/"_s));
        QCOMPARE(stack->property("depth").toInt(), 2);
        QCOMPARE(stack->property("transitionMs").toInt(), TillwiseState::transitionDuration());
        navigator->pop();
        // Unlike the push, the pop is given time: the event loop runs until the depth is back to 1
        // or the macro times out.
        QTRY_COMPARE(stack->property("depth").toInt(), 1);
    }
};

QTEST_MAIN(TestTillwise)
#include "tst_tillwise.moc"
