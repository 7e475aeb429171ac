/*
 * Gathers the server's address, the extra CA file and the time limit, looking in the environment
 * first and in the stored settings second. The address and the time limit must pass a check; a
 * refused one leaves the earlier value standing and puts a sentence in problem. The address is
 * handled first, so its complaint is kept over one about the time limit.
 */
#include "network_configuration.h"

#include <QHostAddress>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// The stored setting is only the fallback for an unset variable. A variable set to nothing still
// wins and gives an empty text, which load() takes as no choice, so the default stays.
QString setting(QSettings &settings, const char *env, const QString &key)
{
    return qEnvironmentVariable(env, settings.value(key).toString()).trimmed();
}

} // namespace

bool NetworkConfiguration::isAllowedBaseUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    if (url.scheme() != u"http")
        return false;
    const QHostAddress address(url.host());
    return url.host() == u"localhost" || (!address.isNull() && address.isLoopback());
}

void NetworkConfiguration::setBaseUrl(const QUrl &url)
{
    if (!isAllowedBaseUrl(url)) {
        problem =
            url.scheme() == u"http"
                ? u"The server address %1 is not allowed: use https."_s.arg(url.toDisplayString())
                : u"The server address %1 is not allowed: it must be an https address."_s.arg(
                      url.toDisplayString());
        return;
    }
    baseUrl = url;
    // Request paths are appended to this as plain text: without the slash, ".../v1" and "products"
    // would join to ".../v1products".
    if (!baseUrl.path().endsWith(u'/'))
        baseUrl.setPath(baseUrl.path() + u'/');
}

NetworkConfiguration NetworkConfiguration::forBaseUrl(const QUrl &url)
{
    NetworkConfiguration config;
    config.setBaseUrl(url);
    return config;
}

NetworkConfiguration NetworkConfiguration::load()
{
    QSettings settings;
    NetworkConfiguration config;
    if (const QString url = setting(settings, "TILLWISE_BASE_URL", u"network/baseUrl"_s);
        !url.isEmpty())
        config.setBaseUrl(QUrl(url));
    config.caFile = setting(settings, "TILLWISE_CA_FILE", u"network/caFile"_s);
    if (const QString timeout =
            setting(settings, "TILLWISE_TIMEOUT_SECONDS", u"network/timeoutSeconds"_s);
        !timeout.isEmpty()) {
        bool ok = false;
        const int seconds = timeout.toInt(&ok);
        if (ok && seconds >= minTimeoutSeconds && seconds <= maxTimeoutSeconds)
            config.timeoutSeconds = seconds;
        else if (config.problem.isEmpty())
            config.problem =
                u"The server time limit %1 is not allowed: use %2 to %3 seconds."_s.arg(timeout)
                    .arg(minTimeoutSeconds)
                    .arg(maxTimeoutSeconds);
    }
    return config;
}
