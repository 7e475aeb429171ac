#include "haptics.h"

#if defined(Q_OS_ANDROID)
#include <QCoreApplication>
#include <QJniObject>
#endif

bool Haptics::mediumImpact()
{
#if defined(Q_OS_ANDROID)
    // The window's own view gives the feedback the system settings allow, on the UI thread.
    QNativeInterface::QAndroidApplication::runOnAndroidMainThread([] {
        const QJniObject activity = QNativeInterface::QAndroidApplication::context();
        const QJniObject window = activity.callObjectMethod("getWindow", "()Landroid/view/Window;");
        const QJniObject view = window.callObjectMethod("getDecorView", "()Landroid/view/View;");
        constexpr jint keyboardTap = 3; // HapticFeedbackConstants.KEYBOARD_TAP
        view.callMethod<jboolean>("performHapticFeedback", "(I)Z", keyboardTap);
    });
    return true;
#else
    return false;
#endif
}
