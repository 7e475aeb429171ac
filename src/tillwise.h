#pragma once

#include <QObject>
#include <QSize>
#include <QtQml/qqmlregistration.h>

#include <QWindow>

/// What the application window is built with: title, size and the page transition, which on
/// Windows is near-instant because the frameless window redraws slowly while sliding.
class TillwiseState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(int transitionDuration READ transitionDuration CONSTANT)
    Q_PROPERTY(QSize minimumSize READ minimumSize CONSTANT)
    Q_PROPERTY(bool frameless READ frameless CONSTANT)

public:
    explicit TillwiseState(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] static QString title() { return QStringLiteral("Tillwise Pos"); }
    [[nodiscard]] static int transitionDuration();
    /// Android windows fill the device; desktops keep 1000 x 600 at the least.
    [[nodiscard]] static QSize minimumSize();
    /// Only Windows draws its own title bar; elsewhere the system's stays so the window can be
    /// moved and closed.
    [[nodiscard]] static bool frameless();
    /// Called just before the window first shows: the window system fills it with the waiting
    /// screen's colour until the first frame is ready.
    Q_INVOKABLE static void prepareToShow(QWindow *window);
};
