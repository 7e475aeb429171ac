#pragma once

#include "models/order_model.h"
#include "providers/completion.h"
#include "utils/json.h"
#include "utils/network_utils.h"

#include <QObject>
#include <QSharedPointer>
#include <QtQml/qqmlregistration.h>

#include <deque>

class QQmlEngine;
class QJSEngine;

/// The one open order of the till. Every line change, the bill and the cancel go through here: the
/// call is sent, and the back end's answer becomes the order's lines, totals and status. Discount
/// and pay type stay local until the bill.
///
/// The calls for the open order go out one after another, each when the previous answer is in,
/// so the order shown is always the back end's latest. An answer is applied only while the order
/// it was sent for (same sale number) is still open; one for an order since replaced is dropped.
class PosProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(OrderModel *order READ order NOTIFY changed)

public:
    enum class BarcodeOutcome
    {
        Added,
        UnknownCode,
        NotAdded
    };
    using BarcodeCompletion = std::function<void(BarcodeOutcome)>;

    static inline const QString draft = QStringLiteral("draft");
    static inline const QString invoiced = QStringLiteral("invoiced");
    static inline const QString cancelled = QStringLiteral("cancelled");

    PosProvider(NetworkUtils &network, QObject *parent);
    static PosProvider *create(QQmlEngine *engine, QJSEngine *);

    /// The open order itself; the sales list may hold the same object.
    [[nodiscard]] QSharedPointer<OrderModel> openOrder() const { return m_order; }
    [[nodiscard]] OrderModel *order() const { return m_order.get(); }

    /// Opens the order of a create-order answer with no lines. Totals, discount and pay type stay
    /// as they were until the first line change or addPayType(). The order it replaces is left as
    /// it was (the sales list may still show it). False, with nothing changed, when a member is
    /// missing or not a string.
    bool createOrder(const Json &answer, QString *error = nullptr);
    /// Makes an order of the sales list the open order, that very object.
    void loadOrder(const QSharedPointer<OrderModel> &order);
    /// For QML: `order` must be one made by OrderModel::create() or fromJson().
    Q_INVOKABLE void loadOrder(OrderModel *order);

    // The line operations act only on a "draft" order; otherwise they complete at once with
    // false and send nothing. `done` says whether the back end's answer was applied.
    Q_INVOKABLE void addItemToOrder(int itemId) { addItemToOrder(itemId, {}); }
    void addItemToOrder(int itemId, Completion done);
    Q_INVOKABLE void addItemToOrderByBarcode(const QString &barcode)
    {
        addItemToOrderByBarcode(barcode, Completion{});
    }
    void addItemToOrderByBarcode(const QString &barcode, Completion done);
    /// The same, telling an unknown code (the back end's "not_found" refusal) from other failures.
    void addItemToOrderByBarcode(const QString &barcode, BarcodeCompletion done);
    Q_INVOKABLE void decreaseItemToOrder(int itemId) { decreaseItemToOrder(itemId, {}); }
    void decreaseItemToOrder(int itemId, Completion done);
    Q_INVOKABLE void removeItemToOrder(int itemId) { removeItemToOrder(itemId, {}); }
    void removeItemToOrder(int itemId, Completion done);

    /// Marks the order "cancelled" once the back end has answered; when it cannot be reached or
    /// answers nonsense, the status stays and `done` gets false.
    Q_INVOKABLE void cancelOrder() { cancelOrder(Completion{}); }
    void cancelOrder(Completion done);
    /// Sends the order's figures, discount and pay type; the answer becomes the order.
    Q_INVOKABLE void generateBill() { generateBill(Completion{}); }
    void generateBill(Completion done);

    /// Applies an order-update answer: subtotal, rounded tax, discount percent, status and lines,
    /// then recomputes the totals. All or nothing: false, with nothing changed and nobody
    /// notified, when a member breaks its conversion.
    bool updateOrder(const Json &answer, QString *error = nullptr);
    /// discountTotal = subTotal × percent ÷ 100, totalAmount = subTotal − discountTotal; no
    /// rounding, and the tax takes no part.
    Q_INVOKABLE void addDiscountToOrder(double percent);
    /// "cash", "card" or "upi".
    Q_INVOKABLE void addPayType(const QString &payType);

Q_SIGNALS:
    void changed();

private:
    /// One call for the open order, waiting for its turn.
    struct Call
    {
        const char *what;
        QString saleNo;
        bool draftOnly;
        std::function<void(NetworkUtils::Handler<NetworkUtils::Decoded>)> send;
        std::function<bool(const Json &)> apply;
        Completion done;
    };

    using Send = std::function<void(const QString &saleNo, QObject *context,
                                    NetworkUtils::Handler<NetworkUtils::Decoded>)>;
    /// `apply` defaults to updateOrder().
    void lineOperation(const char *what, Completion done, Send send,
                       std::function<bool(const Json &)> apply = {});
    void enqueue(Call call);
    void sendNext();
    void notify();

    NetworkUtils &m_network;
    QSharedPointer<OrderModel> m_order;
    std::deque<Call> m_calls;
    bool m_sending = false;
};
