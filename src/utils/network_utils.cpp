#include "network_utils.h"

#include "auth_utils.h"

#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSettings>
#include <QSslConfiguration>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcNetwork, "tillwise.network")

using namespace Qt::StringLiterals;

const QUrl NetworkUtils::defaultBaseUrl(u"https://127.0.0.1:8443/pos/api/web/v1/"_s);

namespace {

struct Configuration
{
    QUrl baseUrl = NetworkUtils::defaultBaseUrl;
    QList<QSslCertificate> extraCa;
};

Configuration &configuration()
{
    static Configuration config;
    return config;
}

QByteArray verb(int method)
{
    static const QByteArray verbs[] = {"GET", "POST", "PUT", "DELETE"};
    return verbs[method];
}

bool isSocketLevel(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

/// Reads the body in the character set the answer names; ISO-8859-1 when it names none we know.
std::optional<QString> decodeBody(const QByteArray &bytes, const QByteArray &contentType)
{
    QByteArray charset;
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', "");
    }
    QStringDecoder decoder(charset.isEmpty() ? "ISO-8859-1" : charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Latin1);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QByteArray RawResponse::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString NetworkUtils::loadConfiguration()
{
    QSettings settings;
    QString problems;
    QString url =
        qEnvironmentVariable("TILLWISE_BASE_URL", settings.value(u"network/baseUrl"_s).toString());
    if (!url.isEmpty() && !setBaseUrl(QUrl(url)))
        problems +=
            u"Refused base URL %1: it must be https, or http on this machine only.\n"_s.arg(url);
    const QString ca =
        qEnvironmentVariable("TILLWISE_CA_FILE", settings.value(u"network/caFile"_s).toString());
    if (!ca.isEmpty() && !setExtraCaFile(ca))
        problems += u"No CA certificate could be read from %1.\n"_s.arg(ca);
    return problems.trimmed();
}

QUrl NetworkUtils::baseUrl()
{
    return configuration().baseUrl;
}

bool NetworkUtils::isAllowedBaseUrl(const QUrl &url)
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

bool NetworkUtils::setBaseUrl(const QUrl &url)
{
    if (!isAllowedBaseUrl(url))
        return false;
    QUrl normalised = url;
    if (!normalised.path().endsWith(u'/'))
        normalised.setPath(normalised.path() + u'/');
    configuration().baseUrl = normalised;
    return true;
}

bool NetworkUtils::setExtraCaFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        return false;
    configuration().extraCa = certificates;
    return true;
}

QString NetworkUtils::pathSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

void NetworkUtils::send(const Request &request, QObject *context,
                        std::function<void(const Transport &)> done)
{
    const QUrl url(configuration().baseUrl.toString(QUrl::FullyEncoded) + request.path,
                   QUrl::StrictMode);
    if (!isAllowedBaseUrl(url)) {
        // Nothing is sent to a server we must not talk to; the caller meets it as unreachable.
        qCWarning(lcNetwork) << "refusing to send to" << url.toDisplayString(QUrl::RemoveQuery);
        QMetaObject::invokeMethod(
            context ? context : qApp,
            [done] {
                done({Transport::Status::SocketFailure, {}, u"refused URL"_s});
            },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest networkRequest(url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    if (!configuration().extraCa.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(configuration().extraCa);
        networkRequest.setSslConfiguration(ssl);
    }
    QByteArray body;
    if (request.body) {
        body = JsonText::serialize(*request.body);
        networkRequest.setRawHeader("Content-type", "application/json; charset=utf-8");
    } else if (request.contentType) {
        networkRequest.setRawHeader("Content-type", "application/json");
    }
    if (const QString key = AuthUtils::currentAuthKey(); !key.isEmpty())
        networkRequest.setRawHeader("Authorization", "Bearer " + key.toUtf8());

    // A fresh manager per request: no connection is reused, and it has no cache to consult.
    auto *manager = new QNetworkAccessManager;
    QNetworkReply *reply = nullptr;
    switch (request.method) {
    case Method::Get:
        reply = manager->get(networkRequest);
        break;
    case Method::Post:
        reply = manager->post(networkRequest, body);
        break;
    case Method::Put:
        reply = manager->put(networkRequest, body);
        break;
    case Method::Delete:
        reply = manager->sendCustomRequest(networkRequest, verb(int(Method::Delete)));
        break;
    }
    QObject::connect(reply, &QNetworkReply::finished, manager, &QObject::deleteLater);
    QObject::connect(
        reply, &QNetworkReply::finished, context ? context : manager,
        [reply, done = std::move(done), method = request.method, path = request.path] {
            Transport transport;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            const auto error = reply->error();
            // 4xx and 5xx come with an error code too, yet are answers like any other.
            const bool httpStatusOnly =
                error >= QNetworkReply::ContentAccessDenied && status.isValid();
            if (error != QNetworkReply::NoError && !httpStatusOnly) {
                transport.status = isSocketLevel(error) ? Transport::Status::SocketFailure
                                                        : Transport::Status::OtherFailure;
                transport.error = reply->errorString();
            } else if (auto text = decodeBody(reply->readAll(), reply->rawHeader("Content-Type"))) {
                transport.status = Transport::Status::Answered;
                transport.response = {status.toInt(), reply->rawHeaderPairs(), *std::move(text)};
            } else {
                transport.error = u"the answer's body cannot be read"_s;
            }
            qCDebug(lcNetwork) << verb(int(method)) << path << status.toInt() << transport.error;
            done(transport);
        });
}

NetworkUtils::Decoded NetworkUtils::toDecoded(const Transport &transport, bool requireObject)
{
    if (transport.status == Transport::Status::SocketFailure)
        return Decoded::networkError(transport.error);
    if (transport.status == Transport::Status::OtherFailure)
        return Decoded::nothing(transport.error);
    auto value = JsonText::parse(transport.response.body);
    if (!value)
        return Decoded::nothing(u"the answer is not JSON"_s);
    if (requireObject && !value->is_object())
        return Decoded::nothing(u"the answer is not a JSON object"_s);
    return Decoded::value(*std::move(value));
}

NetworkUtils::Raw NetworkUtils::toRaw(const Transport &transport)
{
    if (transport.status == Transport::Status::SocketFailure)
        return Raw::networkError(transport.error);
    if (transport.status == Transport::Status::OtherFailure)
        return Raw::nothing(transport.error);
    return Raw::value(transport.response);
}

NetworkUtils::Strict NetworkUtils::toStrict(const Transport &transport, const char *member)
{
    if (transport.status != Transport::Status::Answered)
        return Strict::failure(transport.error);
    auto value = JsonText::parse(transport.response.body);
    if (!value)
        return Strict::failure(u"the answer is not JSON"_s);
    if (!member || !*member)
        return Strict::value(*std::move(value));
    if (!value->is_object() || !value->contains(member))
        return Strict::failure(u"the answer has no member %1"_s.arg(QLatin1StringView(member)));
    return Strict::value((*value)[member]);
}

void NetworkUtils::sendDecoded(const Request &request, bool requireObject, QObject *context,
                               Handler<Decoded> done)
{
    send(request, context, [requireObject, done = std::move(done)](const Transport &t) {
        done(toDecoded(t, requireObject));
    });
}

void NetworkUtils::sendRaw(const Request &request, QObject *context, Handler<Raw> done)
{
    send(request, context, [done = std::move(done)](const Transport &t) { done(toRaw(t)); });
}

void NetworkUtils::sendStrict(const Request &request, const char *member, QObject *context,
                              Handler<Strict> done)
{
    send(request, context,
         [member, done = std::move(done)](const Transport &t) { done(toStrict(t, member)); });
}

void NetworkUtils::fetch(const QString &path, QObject *context, Handler<Raw> done)
{
    sendRaw({Method::Get, path, std::nullopt, false}, context, std::move(done));
}

void NetworkUtils::authenticateUser(const QString &contact, const QString &password,
                                    QObject *context, Handler<Decoded> done)
{
    Json body = Json::object();
    body["username"] = contact.toStdString();
    body["password"] = password.toStdString();
    sendDecoded({Method::Post, u"auths/login"_s, std::move(body)}, true, context, std::move(done));
}

void NetworkUtils::logoutUser()
{
    AuthUtils::clearDetails();
}

void NetworkUtils::showSnackBar(const QString &text, QQuickItem *page)
{
    QQmlEngine *engine = page ? qmlEngine(page) : nullptr;
    if (!engine)
        return;
    QQmlComponent component(engine, QUrl(u"qrc:/Tillwise/widgets/snack_bar.qml"_s));
    QObject *bar = component.createWithInitialProperties({{u"text"_s, text}}, qmlContext(page));
    if (auto *item = qobject_cast<QQuickItem *>(bar)) {
        item->setParentItem(page);
        item->setParent(page);
    } else {
        qCWarning(lcNetwork) << "message bar could not be made:" << component.errorString();
        delete bar;
    }
}
