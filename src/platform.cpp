/*
 * Settles the platform in three steps: the override if one is set, then TILLWISE_PLATFORM, then
 * the system the program was built for.
 */
#include "platform.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Hands out a reference to the one stored override, so setOverride() can write it and current()
// read it.
std::optional<Platform::Os> &overridden()
{
    static std::optional<Platform::Os> os;
    return os;
}

std::optional<Platform::Os> fromName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == u"windows")
        return Platform::Os::Windows;
    if (n == u"linux")
        return Platform::Os::Linux;
    if (n == u"macos")
        return Platform::Os::MacOs;
    if (n == u"android")
        return Platform::Os::Android;
    // An unknown name counts as none, so current() falls back to native().
    return std::nullopt;
}

Platform::Os native()
{
#if defined(Q_OS_WIN)
    return Platform::Os::Windows;
#elif defined(Q_OS_ANDROID)
    return Platform::Os::Android;
#elif defined(Q_OS_MACOS)
    return Platform::Os::MacOs;
#else
    return Platform::Os::Linux;
#endif
}

} // namespace

Platform::Os Platform::current()
{
    if (overridden())
        return *overridden();
    // Read once, at the first call that finds no override; later changes to the variable have no
    // effect in this run.
    static const std::optional<Os> fromEnvironment =
        fromName(qEnvironmentVariable("TILLWISE_PLATFORM"));
    return fromEnvironment.value_or(native());
}

void Platform::setOverride(std::optional<Os> os)
{
    overridden() = os;
}

QString Platform::name()
{
    switch (current()) {
    case Os::Windows:
        return u"windows"_s;
    case Os::MacOs:
        return u"macos"_s;
    case Os::Android:
        return u"android"_s;
    case Os::Linux:
        break;
    }
    return u"linux"_s;
}
