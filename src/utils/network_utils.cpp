/*
 * Turns the till's calls into HTTP requests and their results into typed outcomes. The endpoint
 * methods build a path and a JSON body and pass them through one of the sendX() methods to send(),
 * the single route to the transport, which adds the headers and refuses disallowed addresses. When
 * a result arrives, toTransport() decodes and parses the body once, and the other toX() methods
 * move that parsed value into the outcome the caller asked for. The state shared between requests
 * is the table of keys for actions not yet answered: send() fills it and clears an entry before
 * the caller's handler runs.
 */
#include "network_utils.h"

#include "app_services.h"
#include "auth_utils.h"
#include "http_transport.h"
#include "refusal_message.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUuid>

Q_LOGGING_CATEGORY(lcNetwork, "tillwise.network")

using namespace Qt::StringLiterals;

namespace {

// The method's enum value is the index here, so this table must keep the enum's order and grow
// with it; there is no bounds check.
QByteArray verb(int method)
{
    static const QByteArray verbs[] = {"GET", "POST", "PUT", "DELETE"};
    return verbs[method];
}

using Fault = NetworkFault;

// HTTP header names ignore case, so "content-type" matches "Content-Type". The first match wins
// when a header is repeated, and a missing one gives an empty value, which utf8Body() reads as no
// charset named.
QByteArray headerOf(const QList<QPair<QByteArray, QByteArray>> &headers, QByteArrayView name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

/// Freeing a parsed answer costs one free() per value: some 30 ms for a category of 20 000
/// products. Past this body size that happens on a pool thread, so the UI thread goes straight on
/// to paint what the answer brought.
constexpr qsizetype releaseOffThreadFrom = 256 * 1024;

// On the early return nothing has been moved, so the value dies with the caller's own variable on
// the calling thread. Otherwise the job owns it, and the assignment inside frees the JSON on the
// pool thread. The limit is 262144 bytes of body: one byte less is freed in place.
void release(NetworkUtils::Strict &&outcome, qsizetype bodySize)
{
    if (bodySize < releaseOffThreadFrom || !outcome.hasValue())
        return;
    QThreadPool::globalInstance()->start(
        [doomed = std::move(outcome)]() mutable { doomed = NetworkUtils::Strict::failure({}); });
}

} // namespace

QByteArray RawResponse::header(QByteArrayView name) const
{
    return headerOf(headers, name);
}

NetworkUtils::NetworkUtils(const NetworkConfiguration &configuration, HttpTransport &transport,
                           AuthUtils &auth, QObject *parent)
    : QObject(parent), m_configuration(configuration), m_transport(transport), m_auth(auth)
{
    m_transport.setTimeoutMs(m_configuration.timeoutSeconds * 1000);
    // An unreadable CA file blocks sending altogether, because send() refuses while problem is
    // set; going on without the certificate would only turn up later as TLS failures. A problem
    // already found by the configuration is kept, as the first cause.
    if (!m_configuration.caFile.isEmpty() && !m_transport.setExtraCaFile(m_configuration.caFile) &&
        m_configuration.problem.isEmpty()) {
        m_configuration.problem =
            u"No CA certificate could be read from %1."_s.arg(m_configuration.caFile);
    }
    if (!m_configuration.problem.isEmpty())
        qCWarning(lcNetwork).noquote() << m_configuration.problem;
}

NetworkUtils::~NetworkUtils() = default;

NetworkUtils *NetworkUtils::create(QQmlEngine *engine, QJSEngine *)
{
    return AppServices::resolve<NetworkUtils>(engine);
}

// Gives the body as UTF-8, whatever charset the Content-Type names, or nullopt when the bytes do
// not fit that charset. With "text/html; charset=ISO-8859-1" the byte E9 becomes C3 A9. The
// parameter name is matched in any case, quotes around the value are dropped, the last charset
// wins, and no charset at all means ISO-8859-1.
std::optional<QByteArray> NetworkUtils::utf8Body(const QByteArray &bytes,
                                                 const QByteArray &contentType)
{
    QByteArray charset;
    for (const QByteArray &param : contentType.split(';')) {
        const QByteArray p = param.trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', "");
    }
    // What every back end of ours sends: the bytes are the text already.
    if (charset.compare("utf-8", Qt::CaseInsensitive) == 0 ||
        charset.compare("utf8", Qt::CaseInsensitive) == 0) {
        // The check is needed although nothing is converted: callers rely on the result being
        // valid UTF-8. Returning the same bytes shares their storage, so a large answer is not
        // copied.
        if (!QByteArrayView(bytes).isValidUtf8())
            return std::nullopt;
        return bytes;
    }
    // Stateless: a body cut off inside a character is an error, not a character still to come.
    QStringDecoder decoder(charset.isEmpty() ? "ISO-8859-1" : charset.constData(),
                           QStringDecoder::Flag::Stateless);
    // A charset name Qt does not know falls back to Latin-1, where each byte is a character, so an
    // odd label alone does not make an answer unreadable.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Latin1, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text.toUtf8();
}

// Encodes typed text so that it cannot change the shape of the URL: "a/b c" becomes "a%2Fb%20c"
// and stays one segment. The same encoding serves for a query value, since "&", "=" and "#" are
// escaped too. Encode once only, as a second pass would turn "%2F" into "%252F".
QString NetworkUtils::pathSegment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A repeatable request is known by its method, path and exact body bytes. If "POST
// pos/cancel-order" for one sale times out and is sent again, the entry is still there and the
// same key goes out, so the back end can tell a repeat from a second action. This works because
// the JSON writer keeps members in insertion order: equal calls give equal bytes. Other requests
// get a new key each time.
QByteArray NetworkUtils::idempotencyKey(const Request &request, const QByteArray &body)
{
    const QByteArray fresh = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    if (!request.repeatable)
        return fresh;
    const QByteArray action = verb(int(request.method)) + ' ' + request.path.toUtf8() + ' ' + body;
    auto it = m_unansweredKeys.find(action);
    return it != m_unansweredKeys.end() ? *it : *m_unansweredKeys.insert(action, fresh);
}

// Forgets the key of a finished action. The text looked up must be built just as in
// idempotencyKey(), or the entry would stay and a later, separate action with the same body would
// go out under the old key. An unanswered request keeps its entry, since the back end may have
// carried it out all the same.
void NetworkUtils::settleIdempotencyKey(const Request &request, const QByteArray &body,
                                        bool answered)
{
    // Once the back end has answered, the same body is a new action again.
    if (request.repeatable && answered)
        m_unansweredKeys.remove(verb(int(request.method)) + ' ' + request.path.toUtf8() + ' ' +
                                body);
}

RequestHandle NetworkUtils::send(const Request &request, QObject *context,
                                 std::function<void(Transport &)> done)
{
    // The answer is delivered on behalf of this object, so a caller passes the object its handler
    // uses; without one, the handler is tied to this NetworkUtils.
    QObject *receiver = context ? context : this;
    // The path is joined on as text and must already be percent-encoded, which is what
    // pathSegment() is for. Strict mode makes a URL with a stray space invalid instead of
    // repairing it, and the check below then refuses it. That check looks at the joined URL, not
    // just the base.
    const QUrl url(m_configuration.baseUrl.toString(QUrl::FullyEncoded) + request.path,
                   QUrl::StrictMode);
    if (!m_configuration.problem.isEmpty() || !NetworkConfiguration::isAllowedBaseUrl(url)) {
        // Nothing is sent to a server we must not talk to.
        qCWarning(lcNetwork) << "refusing to send to" << url.toDisplayString(QUrl::RemoveQuery);
        // Queued, so that a refusal reaches the handler after send() has returned, as a real
        // answer would. Called directly, it would run before the caller had stored the returned
        // handle.
        QMetaObject::invokeMethod(
            receiver,
            [done] {
                Transport refused{
                    Transport::Status::SocketFailure, Fault::NotAllowed, {}, u"refused URL"_s};
                done(refused);
            },
            Qt::QueuedConnection);
        return {};
    }

    HttpRequest httpRequest;
    httpRequest.method = verb(int(request.method));
    httpRequest.url = url;
    // Stays empty for a request without a body. The same bytes are sent, used to find the
    // idempotency key and kept for the callback, which needs them to find that key again;
    // serializing separately for each would risk a mismatch.
    QByteArray body;
    if (request.body) {
        body = JsonText::serialize(*request.body);
        httpRequest.headers.append(
            {QByteArray("Content-type"), QByteArray("application/json; charset=utf-8")});
        httpRequest.body = body;
    } else if (request.contentType) {
        httpRequest.headers.append({QByteArray("Content-type"), QByteArray("application/json")});
    }
    if (request.method == Method::Put || request.method == Method::Post)
        httpRequest.body = body;
    // Asked for on each send, so a change of sign-in applies from the next request on. An empty
    // key leaves the header out instead of sending a bare "Bearer ".
    if (const QString key = m_auth.currentAuthKey(); !key.isEmpty())
        httpRequest.headers.append(
            {QByteArray("Authorization"), QByteArray("Bearer " + key.toUtf8())});
    // A GET asks for no change, so repeating it needs no key.
    if (request.method != Method::Get)
        httpRequest.headers.append(
            {QByteArray("Idempotency-Key"), QByteArray(idempotencyKey(request, body))});

    // The handler is tied to the receiver, which may outlive this object. Only the key table needs
    // the object, so the answer is still converted and delivered when it is gone.
    QPointer<NetworkUtils> self(this);
    return m_transport.send(
        httpRequest, receiver,
        [self, request, body, done = std::move(done)](const HttpResult &result) {
            Transport transport = toTransport(result);
            // The body is left out of this log line: at sign-in it holds the password.
            qCDebug(lcNetwork) << verb(int(request.method)) << request.path << result.statusCode
                               << transport.error;
            // Runs before the handler, because a handler that at once sends the same body again
            // means a new action and must get a new key. It goes by the transport's own status, so
            // an answer whose text cannot be decoded still counts as answered.
            if (self)
                self->settleIdempotencyKey(request, body,
                                           result.status == HttpResult::Status::Answered);
            done(transport);
        });
}

// Sorts a result into answered, a connection failure or another failure. Answered covers any HTTP
// status, 404 and 500 included, and also a body that is not JSON: json is then empty while the
// text stays available to raw readers. Telling success from refusal is left to toRefusal() or the
// caller.
NetworkUtils::Transport NetworkUtils::toTransport(const HttpResult &result)
{
    using Status = HttpResult::Status;
    switch (result.status) {
    case Status::Answered:
        if (auto utf8 = utf8Body(result.body, headerOf(result.headers, "Content-Type"))) {
            // The one parse of this body: every way of reading the answer takes it from here.
            auto json = JsonText::parse(*utf8);
            return {Transport::Status::Answered,
                    Fault::None,
                    {result.statusCode, result.headers, *std::move(utf8), std::move(json)},
                    {}};
        }
        return {Transport::Status::OtherFailure,
                Fault::Unreadable,
                {},
                u"the answer's body cannot be read"_s};
    case Status::Refused:
    case Status::Dropped:
    case Status::HostNotFound:
        return {Transport::Status::SocketFailure, Fault::Unreachable, {}, result.error};
    case Status::TimedOut:
        return {Transport::Status::SocketFailure, Fault::TimedOut, {}, result.error};
    case Status::TlsFailed:
        return {Transport::Status::OtherFailure, Fault::Untrusted, {}, result.error};
    case Status::Failed:
        break;
    }
    return {Transport::Status::OtherFailure, Fault::Unreadable, {}, result.error};
}

// Moves the parsed JSON out of the transport, so it can be read this way once. The HTTP status
// plays no part: a 404 with a JSON body comes out as a value here, which is why sendDecoded() asks
// toRefusal() first for refusable requests.
NetworkUtils::Decoded NetworkUtils::toDecoded(Transport &transport, bool requireObject)
{
    if (transport.status == Transport::Status::SocketFailure)
        return Decoded::networkError(transport.error, transport.fault);
    if (transport.status == Transport::Status::OtherFailure)
        return Decoded::nothing(transport.error, transport.fault);
    auto &value = transport.response.json;
    if (!value)
        return Decoded::nothing(u"the answer is not JSON"_s);
    if (requireObject && !value->is_object())
        return Decoded::nothing(u"the answer is not a JSON object"_s);
    return Decoded::value(*std::move(value));
}

// Finds answers in which the back end says no: a status outside 200 to 299, or an object whose
// "error" is present and not null. So 422 is a refusal, and so is 200 with {"error":"closed"}, but
// 200 with {"error":null} is not. When it returns nullopt the transport is untouched and can still
// go to toDecoded() or toStrict().
std::optional<NetworkUtils::Decoded> NetworkUtils::toRefusal(Transport &transport)
{
    if (transport.status != Transport::Status::Answered)
        return std::nullopt;
    const int status = transport.response.statusCode;
    auto &answer = transport.response.json;
    // contains() must come before the subscript, which on a changeable object would add a missing
    // "error" member to the answer.
    const bool saysError =
        answer && answer->is_object() && answer->contains("error") && !(*answer)["error"].is_null();
    if (status >= 200 && status <= 299 && !saysError)
        return std::nullopt;
    // An error page that is not JSON, such as a proxy's 502, still counts as a refusal, with a
    // null body for the message to be made from.
    Json body = answer ? *std::move(answer) : Json();
    const QString message = refusalMessage(body);
    return Decoded::refused(std::move(body), message);
}

// Passes on the whole response: status code, headers, text and JSON if there was one. A 404 is a
// value here too, so the caller must look at the status itself.
NetworkUtils::Raw NetworkUtils::toRaw(Transport &transport)
{
    if (transport.status == Transport::Status::SocketFailure)
        return Raw::networkError(transport.error, transport.fault);
    if (transport.status == Transport::Status::OtherFailure)
        return Raw::nothing(transport.error, transport.fault);
    return Raw::value(std::move(transport.response));
}

// Takes one member of the answer, or all of it when member is null or empty. A missing member is a
// failure, but one that is present with the value null counts as found. Connection and other
// failures both become a plain failure, with their reason and fault kept.
NetworkUtils::Strict NetworkUtils::toStrict(Transport &transport, const char *member)
{
    if (transport.status != Transport::Status::Answered)
        return Strict::failure(transport.error, transport.fault);
    auto &value = transport.response.json;
    if (!value)
        return Strict::failure(u"the answer is not JSON"_s);
    if (!member || !*member)
        return Strict::value(*std::move(value));
    if (!value->is_object() || !value->contains(member))
        return Strict::failure(u"the answer has no member %1"_s.arg(QLatin1StringView(member)));
    // Moved out, not copied: a category's list can hold tens of thousands of products.
    return Strict::value(std::move((*value)[member]));
}

RequestHandle NetworkUtils::sendDecoded(const Request &request, bool requireObject,
                                        QObject *context, Handler<Decoded> done)
{
    return send(
        request, context,
        [requireObject, refusable = request.refusable, done = std::move(done)](Transport &t) {
            // The refusal is looked for first; otherwise a 422 with a JSON body would reach the
            // caller as an ordinary value.
            if (auto refusal = refusable ? toRefusal(t) : std::nullopt)
                done(*refusal);
            else
                done(toDecoded(t, requireObject));
        });
}

RequestHandle NetworkUtils::sendRaw(const Request &request, QObject *context, Handler<Raw> done)
{
    return send(request, context, [done = std::move(done)](Transport &t) { done(toRaw(t)); });
}

// Only the pointer member is kept until the answer comes, not its text, so pass a string literal
// or null; a temporary's characters would be gone by then.
RequestHandle NetworkUtils::sendStrict(const Request &request, const char *member, QObject *context,
                                       Handler<Strict> done)
{
    return send(request, context, [member, done = std::move(done)](Transport &t) {
        Strict outcome = toStrict(t, member);
        done(outcome);
        // Comes after the handler has returned, because it may move the JSON away; a reference to
        // the outcome kept beyond the handler would dangle. The body's size is still right here,
        // as toStrict() moves only the parsed value, and it stands in for the cost of freeing that
        // value.
        release(std::move(outcome), t.response.body.size());
    });
}

RequestHandle NetworkUtils::sendStrictObject(const Request &request, QObject *context,
                                             Handler<Strict> done)
{
    return send(request, context,
                [refusable = request.refusable, done = std::move(done)](Transport &t) {
                    if (auto refusal = refusable ? toRefusal(t) : std::nullopt) {
                        done(*refusal);
                        return;
                    }
                    Strict outcome = toStrict(t, nullptr);
                    // toStrict() without a member accepts any JSON, so an answer such as [] is
                    // turned into a failure here, and the handler can look up members without
                    // checking the type.
                    if (outcome.hasValue() && !outcome.value().is_object())
                        outcome = Strict::failure(u"the answer is not a JSON object"_s);
                    done(outcome);
                });
}

RequestHandle NetworkUtils::fetch(const QString &path, QObject *context, Handler<Raw> done)
{
    return sendRaw({Method::Get, path, std::nullopt, false}, context, std::move(done));
}

// The answer must be an object; a bare string or list is reported as nothing usable.
RequestHandle NetworkUtils::authenticateUser(const QString &contact, const QString &password,
                                             QObject *context, Handler<Decoded> done)
{
    Json body = Json::object();
    body["username"] = contact.toStdString();
    body["password"] = password.toStdString();
    return sendDecoded({Method::Post, u"auths/login"_s, std::move(body)}, true, context,
                       std::move(done));
}

namespace {

// Plain digits whatever the locale: 12000 gives "12000" with no grouping, as paths and ids need.
QString decimal(int n)
{
    return QString::number(n);
}

Json categoryBody(const QString &name, const QString &description, const QString &status)
{
    Json body = Json::object();
    body["categoryname"] = JsonText::fromQString(name);
    body["status"] = JsonText::fromQString(status);
    body["description"] = JsonText::fromQString(description);
    return body;
}

// The ids go out as JSON strings, 12 as "12". configproductid is written only when given, so a
// product being created has no such member, not a null one.
Json productBody(std::optional<int> configProductId, const ProductFields &product)
{
    Json body = Json::object();
    if (configProductId)
        body["configproductid"] = JsonText::fromQString(decimal(*configProductId));
    body["name"] = JsonText::fromQString(product.name);
    body["price"] = JsonText::fromQString(product.price);
    body["sku"] = JsonText::fromQString(product.sku);
    body["category"] = JsonText::fromQString(decimal(product.categoryId));
    body["description"] = JsonText::fromQString(product.description);
    body["product_hsncode"] = JsonText::fromQString(product.hsnCode);
    body["product_unit"] = JsonText::fromQString(decimal(product.unitId));
    body["barcode"] = JsonText::fromQString(product.barcode);
    return body;
}

Json lineBody(const QString &saleNo, const char *itemKey, const QString &item)
{
    Json body = Json::object();
    body["saleNo"] = JsonText::fromQString(saleNo);
    body[itemKey] = JsonText::fromQString(item);
    return body;
}

} // namespace

// Builds a POST whose refusals are reported as such, with the back end's message. Set repeatable
// only where the same path and body sent again mean the same action. Two adds of one item also
// have equal bodies, and if both were under way at once they would share a key and could be taken
// for one.
NetworkUtils::Request NetworkUtils::orderCall(const QString &path, Json body, bool repeatable)
{
    Request request;
    request.method = Method::Post;
    request.path = path;
    request.body = std::move(body);
    request.repeatable = repeatable;
    request.refusable = true;
    return request;
}

RequestHandle NetworkUtils::getCategories(int page, QObject *context, Handler<Raw> done)
{
    return fetch(u"categories?page="_s + decimal(page), context, std::move(done));
}

RequestHandle NetworkUtils::createCategory(const QString &name, const QString &description,
                                           const QString &status, QObject *context,
                                           Handler<Decoded> done)
{
    return sendDecoded({Method::Post, u"categories"_s, categoryBody(name, description, status)},
                       false, context, std::move(done));
}

RequestHandle NetworkUtils::updateCategory(int categoryId, const QString &name,
                                           const QString &description, const QString &status,
                                           QObject *context, Handler<Decoded> done)
{
    return sendDecoded({Method::Put, u"categories/"_s + decimal(categoryId),
                        categoryBody(name, description, status)},
                       false, context, std::move(done));
}

// Read raw because a delete may well be answered without a body: an empty 204 is a value here,
// while sendDecoded() would report it as not JSON.
RequestHandle NetworkUtils::deleteCategory(int categoryId, QObject *context, Handler<Raw> done)
{
    return sendRaw({Method::Delete, u"categories/"_s + decimal(categoryId), std::nullopt}, context,
                   std::move(done));
}

RequestHandle NetworkUtils::getAllProducts(int page, QObject *context, Handler<Raw> done)
{
    return fetch(u"products?page="_s + decimal(page), context, std::move(done));
}

RequestHandle NetworkUtils::createProduct(const ProductFields &product, QObject *context,
                                          Handler<Decoded> done)
{
    return sendDecoded({Method::Post, u"products"_s, productBody(std::nullopt, product)}, false,
                       context, std::move(done));
}

// The two ids are easy to swap, as both are plain ints: productId goes into the path and
// configProductId into the body. deleteProduct(), by contrast, puts configProductId in its path.
RequestHandle NetworkUtils::updateProduct(int configProductId, int productId,
                                          const ProductFields &product, QObject *context,
                                          Handler<Decoded> done)
{
    return sendDecoded(
        {Method::Put, u"products/"_s + decimal(productId), productBody(configProductId, product)},
        false, context, std::move(done));
}

RequestHandle NetworkUtils::deleteProduct(int configProductId, QObject *context, Handler<Raw> done)
{
    return sendRaw({Method::Delete, u"products/"_s + decimal(configProductId), std::nullopt},
                   context, std::move(done));
}

// The strict catalogue reads are plain GETs like fetch(): no header of their own.
RequestHandle NetworkUtils::fetchProductUnits(QObject *context, Handler<Strict> done)
{
    return sendStrict({Method::Get, u"product-units"_s, std::nullopt, false}, nullptr, context,
                      std::move(done));
}

RequestHandle NetworkUtils::fetchPosCategories(QObject *context, Handler<Strict> done)
{
    return sendStrict({Method::Get, u"pos"_s, std::nullopt, false}, "categories", context,
                      std::move(done));
}

// Reads the same path as fetchPosCategories() and keeps another member, so calling both sends two
// requests.
RequestHandle NetworkUtils::fetchDefaultItems(QObject *context, Handler<Strict> done)
{
    return sendStrict({Method::Get, u"pos"_s, std::nullopt, false}, "defaultItems", context,
                      std::move(done));
}

RequestHandle NetworkUtils::fetchProductsByCategory(int categoryId, QObject *context,
                                                    Handler<Strict> done)
{
    return sendStrict({Method::Get, u"pos/getitems/"_s + decimal(categoryId), std::nullopt, false},
                      "items", context, std::move(done));
}

RequestHandle NetworkUtils::searchProducts(const QString &text, QObject *context, Handler<Raw> done)
{
    return fetch(u"pos/search/"_s + pathSegment(text), context, std::move(done));
}

// If no answer comes and the cashier tries again with the same customer, the request carries the
// same key. Once one has been answered, a further order for that customer gets a new key and is an
// order of its own.
RequestHandle NetworkUtils::createOrderPost(const QString &customerContact,
                                            const QString &customerName, QObject *context,
                                            Handler<Strict> done)
{
    Json body = Json::object();
    body["customer_no"] = JsonText::fromQString(customerContact);
    body["customer_name"] = JsonText::fromQString(customerName);
    return sendStrictObject(orderCall(u"pos/create-order"_s, std::move(body), true), context,
                            std::move(done));
}

RequestHandle NetworkUtils::addItemsToCart(const QString &saleNo, int itemId, QObject *context,
                                           Handler<Decoded> done)
{
    return sendDecoded(
        orderCall(u"pos/add-items-list"_s, lineBody(saleNo, "itemId", decimal(itemId))), true,
        context, std::move(done));
}

// The barcode travels as text, so leading zeros survive: "0012" would become 12 as a number.
RequestHandle NetworkUtils::addItemsToCartByBarcode(const QString &saleNo, const QString &barcode,
                                                    QObject *context, Handler<Decoded> done)
{
    return sendDecoded(
        orderCall(u"pos/add-items-list-barcode"_s, lineBody(saleNo, "barcode", barcode)), true,
        context, std::move(done));
}

RequestHandle NetworkUtils::decreaseItemsToCart(const QString &saleNo, int itemId, QObject *context,
                                                Handler<Decoded> done)
{
    return sendDecoded(
        orderCall(u"pos/decrease-items-list"_s, lineBody(saleNo, "itemId", decimal(itemId))), true,
        context, std::move(done));
}

RequestHandle NetworkUtils::removeItemsToCart(const QString &saleNo, int itemId, QObject *context,
                                              Handler<Decoded> done)
{
    return sendDecoded(
        orderCall(u"pos/delete-items-list"_s, lineBody(saleNo, "itemId", decimal(itemId))), true,
        context, std::move(done));
}

RequestHandle NetworkUtils::cancelOrderPost(const QString &saleNo, QObject *context,
                                            Handler<Decoded> done)
{
    Json body = Json::object();
    // Spelled "saleno" here and in the bill but "saleNo" in lineBody(); JSON names are
    // case-sensitive, so the two cannot be merged.
    body["saleno"] = JsonText::fromQString(saleNo);
    return sendDecoded(orderCall(u"pos/cancel-order"_s, std::move(body), true), true, context,
                       std::move(done));
}

// Three amounts of the same type stand side by side, so the compiler will not notice a swapped
// pair: taxAmount goes out as "tdsamount". The call is repeatable, so a bill sent again unchanged
// after a lost answer keeps its key, while any changed figure makes another body and another key.
RequestHandle NetworkUtils::generateBillPost(double discountPercent, Money discountTotal,
                                             const QString &payType, const QString &saleNo,
                                             Money subTotal, Money taxAmount, Money total,
                                             QObject *context, Handler<Decoded> done,
                                             const BillBuyer &buyer,
                                             const QList<BillTender> &tenders)
{
    // Stored as doubles, so the writer gives each the shortest form that reads back, with ".0"
    // on whole values: 4073 paise goes out as 40.73.
    Json body = Json::object();
    body["saleno"] = JsonText::fromQString(saleNo);
    body["subtotal"] = subTotal.toDouble();
    body["tdsamount"] = taxAmount.toDouble();
    body["total"] = total.toDouble();
    body["discounttotal"] = discountTotal.toDouble();
    body["discountpercent"] = discountPercent;
    body["pay"] = JsonText::fromQString(payType);
    // Members a back end without invoices has never seen go out only when the cashier gave them.
    if (!buyer.gstin.isEmpty())
        body["buyer_gstin"] = JsonText::fromQString(buyer.gstin);
    if (!buyer.name.isEmpty())
        body["buyer_name"] = JsonText::fromQString(buyer.name);
    if (!buyer.address.isEmpty())
        body["buyer_address"] = JsonText::fromQString(buyer.address);
    if (!tenders.isEmpty()) {
        Json list = Json::array();
        for (const BillTender &t : tenders) {
            // Each inner pair starts with a string, so the library builds an object, not a list of
            // lists. Amounts here are decimal strings, 4073 paise as "40.73", unlike the numbers
            // used for the totals above.
            Json tender{{"type", JsonText::fromQString(t.type)},
                        {"amount", JsonText::fromQString(t.amount.toString())}};
            // Tests whether a figure was given, not its size: a tendered zero is still sent, as
            // "0.00".
            if (t.tendered)
                tender["tendered"] = JsonText::fromQString(t.tendered->toString());
            if (!t.ref.isEmpty())
                tender["ref"] = JsonText::fromQString(t.ref);
            list.push_back(std::move(tender));
        }
        body["tenders"] = std::move(list);
    }
    return sendDecoded(orderCall(u"pos/generate-bill"_s, std::move(body), true), true, context,
                       std::move(done));
}

RequestHandle NetworkUtils::getCustomerSuggestions(const QString &text, QObject *context,
                                                   Handler<Decoded> done)
{
    // The false lets a list through as well as an object.
    return sendDecoded(
        {Method::Get, u"pos/get-customer-suggestions/"_s + pathSegment(text), std::nullopt}, false,
        context, std::move(done));
}

RequestHandle NetworkUtils::getSalesList(int page, QObject *context, Handler<Raw> done)
{
    return fetch(u"orders?expand=saleToOrderServices,cust,saleToOrderServices.product&page="_s +
                     decimal(page),
                 context, [done = std::move(done)](const Raw &outcome) {
                     // Adds a JSON check to the raw read, so a value that reaches the handler has
                     // its json filled. An earlier failure is passed on as a plain failure with
                     // its reason and fault; the HTTP status is still the caller's to judge.
                     if (!outcome.hasValue()) {
                         done(Raw::failure(outcome.reason(), outcome.fault()));
                     } else if (!outcome.value().json) {
                         done(Raw::failure(u"the answer is not JSON"_s));
                     } else {
                         done(outcome);
                     }
                 });
}

RequestHandle NetworkUtils::getCapabilities(QObject *context, Handler<Raw> done)
{
    return fetch(u"pos/capabilities"_s, context, std::move(done));
}

RequestHandle NetworkUtils::getInvoice(const QString &saleNo, QObject *context, Handler<Raw> done)
{
    return fetch(u"pos/invoice?saleno="_s + pathSegment(saleNo), context, std::move(done));
}

RequestHandle NetworkUtils::getSummary(QObject *context, Handler<Raw> done)
{
    return fetch(u"pos/summary"_s, context, std::move(done));
}

RequestHandle NetworkUtils::getXReport(QObject *context, Handler<Raw> done)
{
    return fetch(u"pos/report/x"_s, context, std::move(done));
}

// The body is always {}, so the path alone identifies the action: asking again before an answer
// has come reuses the key, and asking after one starts a new report.
RequestHandle NetworkUtils::takeZReport(QObject *context, Handler<Decoded> done)
{
    return sendDecoded(orderCall(u"pos/report/z"_s, Json::object(), true), true, context,
                       std::move(done));
}

// Sends nothing to the back end and leaves requests already under way, and the kept idempotency
// keys, as they are.
void NetworkUtils::logoutUser()
{
    m_auth.clearDetails();
}
