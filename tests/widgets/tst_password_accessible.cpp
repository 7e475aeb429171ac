/*
 * Checks that a password field in a Qt Quick window hands accessibility clients bullets instead of
 * its text, while an ordinary field keeps the interface Qt gives it. The window is built from
 * inline QML, and both fields are found by object name before their interfaces are queried.
 * PasswordAccessible::install() must run before the first query, because Qt caches the interface
 * it creates for an object.
 */
#include "widgets/password_accessible.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestPasswordAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PasswordAccessible::install(); }

    void passwordsReachNoAccessibilityClient()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            Window {
                visible: true
                width: 300; height: 200
                component Field: Column {
                    required property string hint
                    property alias echoMode: input.echoMode
                    property alias text: input.text
                    TextField { id: input; objectName: parent.hint === "Password" ? "secret" : "";
                                placeholderText: parent.hint
                                Accessible.name: parent.hint
                                Accessible.passwordEdit: echoMode === TextInput.Password }
                }
                Column {
                    Field { hint: "Password"; echoMode: TextInput.Password; text: "hunter22" }
                    TextField { objectName: "plain"; text: "9876543210"; Accessible.name: "Contact" }
                }
            })",
                          QUrl());
        // Declared after the engine, so the window is destroyed before the engine it depends on.
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        auto *secret = window->findChild<QQuickItem *>(u"secret"_s);
        auto *plain = window->findChild<QQuickItem *>(u"plain"_s);
        QVERIFY(secret && plain);

        // Qt's accessibility cache owns the returned interface, so it is not deleted here.
        QAccessibleInterface *masked = QAccessible::queryAccessibleInterface(secret);
        QVERIFY(masked);
        // Only the value is masked; the name must stay readable so that a user can tell which
        // field has the focus.
        QCOMPARE(masked->text(QAccessible::Name), u"Password"_s);
        QVERIFY(masked->state().passwordEdit);
        // One bullet (U+2022) for each of the eight characters of "hunter22".
        QCOMPARE(masked->text(QAccessible::Value), QString(8, QChar(0x2022)));
        QVERIFY(masked->textInterface());
        // The text interface is a second way to the same content, so it has to be masked as well
        // as the value.
        QCOMPARE(masked->textInterface()->text(0, 8), QString(8, QChar(0x2022)));
        QVERIFY(!masked->textInterface()->text(0, 8).contains(u"hunter"_s));
        QVERIFY(masked->rect().isValid());

        // Other fields keep Qt Quick's own interface.
        QAccessibleInterface *open = QAccessible::queryAccessibleInterface(plain);
        QVERIFY(open && !dynamic_cast<PasswordAccessible *>(open));
    }
};

QTEST_MAIN(TestPasswordAccessible)
#include "tst_password_accessible.moc"
