#pragma once

#include "json.h"
#include "money.h"
#include "network_configuration.h"
#include "outcome.h"
#include "request_handle.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AuthUtils;
class HttpTransport;
struct HttpResult;
class QQmlEngine;
class QJSEngine;

/// A back-end answer as it came: status code, headers and the body, with the body read as JSON
/// once for whoever needs it.
struct RawResponse
{
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    /// UTF-8: the bytes as they came, or turned into UTF-8 from the charset the answer named.
    QByteArray body;
    /// The body parsed; nullopt when it is not JSON.
    std::optional<Json> json;

    /// The first header of that name (case-insensitive), or a null array.
    [[nodiscard]] QByteArray header(QByteArrayView name) const;
};

/// What the product editor sends, in the order the editor's form names them.
struct ProductFields
{
    QString barcode; ///< empty when the product has none
    int categoryId = 0;
    QString description;
    QString hsnCode;
    QString name;
    QString price; ///< as the cashier typed it
    QString sku;
    int unitId = 0;
};

/// A business customer a bill names, for a back end that issues GST invoices; every member may
/// be empty, and only those given are sent.
struct BillBuyer
{
    QString gstin;
    QString name;
    QString address;

    [[nodiscard]] bool isEmpty() const
    {
        return gstin.isEmpty() && name.isEmpty() && address.isEmpty();
    }
};

/// One part of a bill's payment, for a back end that takes tenders: cash with what the customer
/// handed over, card or UPI with an optional slip or transaction reference.
struct BillTender
{
    QString type; ///< "cash", "card" or "upi"
    Money amount;
    /// Cash only: what was handed over, at least `amount`; the rest is change.
    std::optional<Money> tendered;
    QString ref;
};

/// The one place that talks to the REST back end. Every call is asynchronous: its handler runs on
/// the UI thread when the answer is in, and is dropped if `context` is gone by then. Every request
/// ends: with the answer, or as `NetworkError` once the configured time limit has passed. A request
/// is sent at most once; nothing is ever resent on its own.
///
/// A read (a GET) belongs to `context`: it is aborted when its context goes, or when its sender
/// aborts the handle each call returns because a newer read supersedes it. Calls that change
/// something are never aborted; their idempotency keys cover a repeat.
class NetworkUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// Empty when requests can be sent; otherwise why none is (a refused address, say).
    Q_PROPERTY(QString configurationProblem READ configurationProblem CONSTANT)

public:
    using Decoded = Outcome<Json>;
    using Raw = Outcome<RawResponse>;
    using Strict = Outcome<Json>;
    template <typename T> using Handler = std::function<void(const T &)>;

    NetworkUtils(const NetworkConfiguration &configuration, HttpTransport &transport,
                 AuthUtils &auth, QObject *parent);
    ~NetworkUtils() override;
    static NetworkUtils *create(QQmlEngine *engine, QJSEngine *);

    [[nodiscard]] QUrl baseUrl() const { return m_configuration.baseUrl; }
    [[nodiscard]] QString configurationProblem() const { return m_configuration.problem; }
    [[nodiscard]] AuthUtils &auth() const { return m_auth; }

    /// The body as UTF-8: the bytes themselves when `contentType` names UTF-8, otherwise read in
    /// the character set it names (ISO-8859-1 when it names none we know) and turned into UTF-8;
    /// nullopt when the bytes are not valid in it.
    [[nodiscard]] static std::optional<QByteArray> utf8Body(const QByteArray &bytes,
                                                            const QByteArray &contentType);

    /// Text for one path segment: '/', '?', '#' and the rest cannot change the path.
    [[nodiscard]] static QString pathSegment(const QString &text);

    RequestHandle fetch(const QString &path, QObject *context, Handler<Raw> done);
    RequestHandle authenticateUser(const QString &contact, const QString &password,
                                   QObject *context, Handler<Decoded> done);
    // Catalogue. Paged lists answer raw: the body is one page's array, the header
    // "x-pagination-total-count" the total over all pages.
    RequestHandle getCategories(int page, QObject *context, Handler<Raw> done);
    RequestHandle createCategory(const QString &name, const QString &description,
                                 const QString &status, QObject *context, Handler<Decoded> done);
    RequestHandle updateCategory(int categoryId, const QString &name, const QString &description,
                                 const QString &status, QObject *context, Handler<Decoded> done);
    /// The caller reads the status code.
    RequestHandle deleteCategory(int categoryId, QObject *context, Handler<Raw> done);
    RequestHandle getAllProducts(int page, QObject *context, Handler<Raw> done);
    /// Decoded: an array whose first element is the created product.
    RequestHandle createProduct(const ProductFields &product, QObject *context,
                                Handler<Decoded> done);
    /// PUT to the product's `productId`; the body names its `configProductId`.
    RequestHandle updateProduct(int configProductId, int productId, const ProductFields &product,
                                QObject *context, Handler<Decoded> done);
    /// By `configProductId`; the caller reads the status code.
    RequestHandle deleteProduct(int configProductId, QObject *context, Handler<Raw> done);
    /// Strict: the whole answer, an array of unit objects.
    RequestHandle fetchProductUnits(QObject *context, Handler<Strict> done);
    /// Strict: the "categories" of the POS catalogue.
    RequestHandle fetchPosCategories(QObject *context, Handler<Strict> done);
    /// Strict: the "defaultItems" of the POS catalogue.
    RequestHandle fetchDefaultItems(QObject *context, Handler<Strict> done);
    /// Strict: the "items" of one category.
    RequestHandle fetchProductsByCategory(int categoryId, QObject *context, Handler<Strict> done);
    /// Raw: a body object whose "items" are the products found.
    RequestHandle searchProducts(const QString &text, QObject *context, Handler<Raw> done);

    // Orders. The line calls, the bill and the cancel answer decoded objects; the line calls and
    // the bill with the whole order after the change. Create-order, cancel and the bill are
    // repeatable: sent again with the same body after an exchange that brought no answer, they
    // carry the same Idempotency-Key, so a back end that did act the first time does not act twice.
    // Every order call ends refused when the back end answers with a status outside 2xx or with
    // an "error" member: such an answer is never taken for the order.
    /// Strict, object: "saleno", "customerContact", "customerName", "saleStatus".
    RequestHandle createOrderPost(const QString &customerContact, const QString &customerName,
                                  QObject *context, Handler<Strict> done);
    RequestHandle addItemsToCart(const QString &saleNo, int itemId, QObject *context,
                                 Handler<Decoded> done);
    RequestHandle addItemsToCartByBarcode(const QString &saleNo, const QString &barcode,
                                          QObject *context, Handler<Decoded> done);
    RequestHandle decreaseItemsToCart(const QString &saleNo, int itemId, QObject *context,
                                      Handler<Decoded> done);
    RequestHandle removeItemsToCart(const QString &saleNo, int itemId, QObject *context,
                                    Handler<Decoded> done);
    RequestHandle cancelOrderPost(const QString &saleNo, QObject *context, Handler<Decoded> done);
    /// The amounts go out as JSON numbers, each the double nearest the exact amount; the tenders'
    /// amounts, when there are any, as decimal text with two decimals.
    RequestHandle generateBillPost(double discountPercent, Money discountTotal,
                                   const QString &payType, const QString &saleNo, Money subTotal,
                                   Money taxAmount, Money total, QObject *context,
                                   Handler<Decoded> done, const BillBuyer &buyer = {},
                                   const QList<BillTender> &tenders = {});
    /// Decoded: an array of suggestion objects.
    RequestHandle getCustomerSuggestions(const QString &text, QObject *context,
                                         Handler<Decoded> done);
    /// Raw, but a failure unless the body is JSON (an array of order objects).
    RequestHandle getSalesList(int page, QObject *context, Handler<Raw> done);

    // Extras of back ends that offer more than the base routes. Raw: the caller reads the status
    // (a back end without the extra answers 404).
    /// An object naming the extras the back end offers.
    RequestHandle getCapabilities(QObject *context, Handler<Raw> done);
    /// The invoice document of an invoiced sale.
    RequestHandle getInvoice(const QString &saleNo, QObject *context, Handler<Raw> done);
    /// The shop's figures for the dashboard.
    RequestHandle getSummary(QObject *context, Handler<Raw> done);
    /// The X report: the business day so far, changing nothing.
    RequestHandle getXReport(QObject *context, Handler<Raw> done);
    /// Takes the Z report, which closes the business day. Refused like an order call (a closed
    /// day, a cashier without a manager's approval); repeatable like the bill.
    RequestHandle takeZReport(QObject *context, Handler<Decoded> done);

    /// Empties the auth record.
    Q_INVOKABLE void logoutUser();

protected:
    enum class Method
    {
        Get,
        Post,
        Put,
        Delete
    };

    struct Request
    {
        Method method = Method::Get;
        QString path;
        std::optional<Json> body;
        /// The plain GET of fetch() sends no header of its own; every other request does.
        bool contentType = true;
        /// Repeating it after an exchange without an answer reuses its Idempotency-Key.
        bool repeatable = false;
        /// An order call: an answer with a status outside 2xx or an "error" member is the back
        /// end's refusal, never a value.
        bool refusable = false;
    };
    /// An order call: a POST whose refusals are told apart from answers.
    [[nodiscard]] static Request orderCall(const QString &path, Json body, bool repeatable = false);

    /// How the exchange itself ended, before any operation reads the body.
    struct Transport
    {
        enum class Status
        {
            Answered,
            SocketFailure,
            OtherFailure
        };
        Status status = Status::OtherFailure;
        NetworkFault fault = NetworkFault::Unreadable;
        RawResponse response;
        QString error;
    };

    /// The readings below take what they return out of `transport`: one of them reads an answer.
    RequestHandle send(const Request &request, QObject *context,
                       std::function<void(Transport &)> done);
    RequestHandle sendDecoded(const Request &request, bool requireObject, QObject *context,
                              Handler<Decoded> done);
    RequestHandle sendRaw(const Request &request, QObject *context, Handler<Raw> done);
    /// `member` empty: the whole parsed body; otherwise that member of a body object.
    RequestHandle sendStrict(const Request &request, const char *member, QObject *context,
                             Handler<Strict> done);
    /// Strict, and the whole body must be a JSON object.
    RequestHandle sendStrictObject(const Request &request, QObject *context, Handler<Strict> done);

    /// How the exchange ended, with an answer's body made UTF-8 and parsed, once.
    [[nodiscard]] static Transport toTransport(const HttpResult &result);
    [[nodiscard]] static Decoded toDecoded(Transport &transport, bool requireObject);
    [[nodiscard]] static Raw toRaw(Transport &transport);
    [[nodiscard]] static Strict toStrict(Transport &transport, const char *member);
    /// The refusal an order call's answer holds, if it is one; takes the answer only then.
    [[nodiscard]] static std::optional<Decoded> toRefusal(Transport &transport);

private:
    /// The Idempotency-Key for a request that changes something: a new one, or for a repeatable
    /// request whose identical predecessor brought no answer, that one's.
    QByteArray idempotencyKey(const Request &request, const QByteArray &body);
    void settleIdempotencyKey(const Request &request, const QByteArray &body, bool answered);

    NetworkConfiguration m_configuration;
    HttpTransport &m_transport;
    AuthUtils &m_auth;
    /// Keys of repeatable requests that brought no answer, by method, path and body.
    QHash<QByteArray, QByteArray> m_unansweredKeys;
};
