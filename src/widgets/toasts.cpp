/*
 * Delivers messages two ways: show() only emits a signal that a listener draws, while
 * showSnackBar() builds a QML item in the page's own context and hangs it on that page.
 */
#include "toasts.h"

#include "app_services.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcToasts, "tillwise.toasts")

using namespace Qt::StringLiterals;

Toasts *Toasts::create(QQmlEngine *engine, QJSEngine *)
{
    return AppServices::resolve<Toasts>(engine);
}

void Toasts::show(const QString &text, int durationMs)
{
    Q_EMIT toastRequested(text, durationMs);
}

void Toasts::showSnackBar(const QString &text, QQuickItem *page)
{
    QQmlEngine *engine = page ? qmlEngine(page) : nullptr;
    if (!engine)
        return;
    QQmlComponent component(engine, QUrl(u"qrc:/Tillwise/widgets/snack_bar.qml"_s));
    QObject *bar = component.createWithInitialProperties({{u"text"_s, text}}, qmlContext(page));
    if (auto *item = qobject_cast<QQuickItem *>(bar)) {
        // Owned by QML, so the bar's own timer may destroy it.
        QQmlEngine::setObjectOwnership(item, QQmlEngine::JavaScriptOwnership);
        item->setParentItem(page);
        // The visual parent draws the bar on the page; the QObject parent keeps it from garbage
        // collection and destroys it with the page.
        item->setParent(page);
    } else {
        qCWarning(lcToasts) << "message bar could not be made:" << component.errorString();
        delete bar;
    }
}
