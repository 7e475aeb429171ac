#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>
#include <optional>

/// The one place that knows which operating system the program runs on. TILLWISE_PLATFORM
/// ("windows", "linux", "macos", "android") overrides it, so tests and screenshots can show
/// another platform's look.
class Platform : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isWindows READ isWindows CONSTANT)
    Q_PROPERTY(bool isAndroid READ isAndroid CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)

public:
    enum class Os
    {
        Windows,
        Linux,
        MacOs,
        Android
    };
    Q_ENUM(Os)

    explicit Platform(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] static Os current();
    /// Tests switch platforms within one run; nullopt goes back to the real one.
    static void setOverride(std::optional<Os> os);

    [[nodiscard]] static bool isWindows() { return current() == Os::Windows; }
    [[nodiscard]] static bool isAndroid() { return current() == Os::Android; }
    [[nodiscard]] static QString name();
};
