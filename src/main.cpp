#include "app_services.h"
#include "utils/termination_signals.h"
#include "widgets/password_accessible.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TillwisePlugin)

int main(int argc, char *argv[])
{
    // The widgets application, for the system's print dialog; every page is still Qt Quick.
    QApplication app(argc, argv);
    // A service manager or a logout stops the program with these; it ends the way closing the
    // window does, so settings are written and transfers ended.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, &QCoreApplication::quit);
    QGuiApplication::setOrganizationName(QStringLiteral("Tillwise"));
    QGuiApplication::setApplicationName(QStringLiteral("Tillwise"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tillwise"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/Tillwise/assets/logo.png")));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    PasswordAccessible::install();

    // Made before the engine, so they outlive every page that uses them.
    AppServices services(AppServices::Options{});

    QQmlApplicationEngine engine;
    services.registerWith(engine);
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Tillwise/main.qml")));
    return app.exec();
}
