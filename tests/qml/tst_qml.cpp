#include "test_services.h"

#include <QQmlEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTcpServer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(TillwisePlugin)

/// Views against the real module, in the Material style the application uses. Calls that a view
/// starts go to a loopback port where nothing listens.
class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        m_services =
            makeServices(QUrl(QStringLiteral("http://127.0.0.1:%1/pos/api/web/v1/").arg(port)));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_services->registerWith(*engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
    }

private:
    std::unique_ptr<AppServices> m_services;
};

QUICK_TEST_MAIN_WITH_SETUP(tillwise_qml, Setup)
#include "tst_qml.moc"
