#pragma once

#include "json.h"
#include "outcome.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <QQuickItem>

/// A back-end answer as it came: status code, headers and the body read as text.
struct RawResponse
{
    int statusCode = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
    QString body;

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

/// The one place that talks to the REST back end. Every call is asynchronous: its handler runs on
/// the UI thread when the answer is in, and is dropped if `context` is gone by then.
class NetworkUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using Decoded = Outcome<Json>;
    using Raw = Outcome<RawResponse>;
    using Strict = Outcome<Json>;
    template <typename T> using Handler = std::function<void(const T &)>;

    explicit NetworkUtils(QObject *parent = nullptr) : QObject(parent) {}

    static const QUrl defaultBaseUrl;

    /// Reads the base URL and the extra CA file from the settings and the environment
    /// (TILLWISE_BASE_URL, TILLWISE_CA_FILE win). Returns a message when a value is refused.
    static QString loadConfiguration();
    [[nodiscard]] static QUrl baseUrl();
    /// Refuses (and returns false for) anything but https, or http on a loopback host.
    static bool setBaseUrl(const QUrl &url);
    /// Trusts one more CA (PEM) besides the system's; returns false when the file holds none.
    static bool setExtraCaFile(const QString &path);
    [[nodiscard]] static bool isAllowedBaseUrl(const QUrl &url);

    /// Text for one path segment: '/', '?', '#' and the rest cannot change the path.
    [[nodiscard]] static QString pathSegment(const QString &text);

    static void fetch(const QString &path, QObject *context, Handler<Raw> done);
    static void authenticateUser(const QString &contact, const QString &password, QObject *context,
                                 Handler<Decoded> done);
    // Catalogue. Paged lists answer raw: the body is one page's array, the header
    // "x-pagination-total-count" the total over all pages.
    static void getCategories(int page, QObject *context, Handler<Raw> done);
    static void createCategory(const QString &name, const QString &description,
                               const QString &status, QObject *context, Handler<Decoded> done);
    static void updateCategory(int categoryId, const QString &name, const QString &description,
                               const QString &status, QObject *context, Handler<Decoded> done);
    /// The caller reads the status code.
    static void deleteCategory(int categoryId, QObject *context, Handler<Raw> done);
    static void getAllProducts(int page, QObject *context, Handler<Raw> done);
    /// Decoded: an array whose first element is the created product.
    static void createProduct(const ProductFields &product, QObject *context,
                              Handler<Decoded> done);
    /// PUT to the product's `productId`; the body names its `configProductId`.
    static void updateProduct(int configProductId, int productId, const ProductFields &product,
                              QObject *context, Handler<Decoded> done);
    /// By `configProductId`; the caller reads the status code.
    static void deleteProduct(int configProductId, QObject *context, Handler<Raw> done);
    /// Strict: the whole answer, an array of unit objects.
    static void fetchProductUnits(QObject *context, Handler<Strict> done);
    /// Strict: the "categories" of the POS catalogue.
    static void fetchPosCategories(QObject *context, Handler<Strict> done);
    /// Strict: the "defaultItems" of the POS catalogue.
    static void fetchDefaultItems(QObject *context, Handler<Strict> done);
    /// Strict: the "items" of one category.
    static void fetchProductsByCategory(int categoryId, QObject *context, Handler<Strict> done);
    /// Raw: a body object whose "items" are the products found.
    static void searchProducts(const QString &text, QObject *context, Handler<Raw> done);

    // Orders. The line calls, the bill and the cancel answer decoded objects; the line calls and
    // the bill with the whole order after the change.
    /// Strict, object: "saleno", "customerContact", "customerName", "saleStatus".
    static void createOrderPost(const QString &customerContact, const QString &customerName,
                                QObject *context, Handler<Strict> done);
    static void addItemsToCart(const QString &saleNo, int itemId, QObject *context,
                               Handler<Decoded> done);
    static void addItemsToCartByBarcode(const QString &saleNo, const QString &barcode,
                                        QObject *context, Handler<Decoded> done);
    static void decreaseItemsToCart(const QString &saleNo, int itemId, QObject *context,
                                    Handler<Decoded> done);
    static void removeItemsToCart(const QString &saleNo, int itemId, QObject *context,
                                  Handler<Decoded> done);
    static void cancelOrderPost(const QString &saleNo, QObject *context, Handler<Decoded> done);
    static void generateBillPost(double discountPercent, double discountTotal,
                                 const QString &payType, const QString &saleNo, double subTotal,
                                 double taxAmount, double total, QObject *context,
                                 Handler<Decoded> done);
    /// Decoded: an array of suggestion objects.
    static void getCustomerSuggestions(const QString &text, QObject *context,
                                       Handler<Decoded> done);
    /// Raw, but a failure unless the body is JSON (an array of order objects).
    static void getSalesList(int page, QObject *context, Handler<Raw> done);

    /// Empties the auth record.
    static void logoutUser();
    /// A floating message bar at the bottom of `page` for 4 s.
    Q_INVOKABLE static void showSnackBar(const QString &text, QQuickItem *page);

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
    };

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
        RawResponse response;
        QString error;
    };

    static void send(const Request &request, QObject *context,
                     std::function<void(const Transport &)> done);
    static void sendDecoded(const Request &request, bool requireObject, QObject *context,
                            Handler<Decoded> done);
    static void sendRaw(const Request &request, QObject *context, Handler<Raw> done);
    /// `member` empty: the whole parsed body; otherwise that member of a body object.
    static void sendStrict(const Request &request, const char *member, QObject *context,
                           Handler<Strict> done);
    /// Strict, and the whole body must be a JSON object.
    static void sendStrictObject(const Request &request, QObject *context, Handler<Strict> done);

    [[nodiscard]] static Decoded toDecoded(const Transport &transport, bool requireObject);
    [[nodiscard]] static Raw toRaw(const Transport &transport);
    [[nodiscard]] static Strict toStrict(const Transport &transport, const char *member);
};
