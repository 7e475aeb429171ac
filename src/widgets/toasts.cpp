#include "toasts.h"

#include <QQmlEngine>

Toasts *Toasts::instance()
{
    static Toasts *toasts = new Toasts(nullptr);
    return toasts;
}

Toasts *Toasts::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void Toasts::show(const QString &text, int durationMs)
{
    Q_EMIT toastRequested(text, durationMs);
}
