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
/// Every call is for a draft: once the order is billed or cancelled, a call still waiting is not
/// sent. A refusal of the back end (NetworkUtils' refused outcome) is never applied.
///
/// Amounts are exact paise. A draft's discount and total are worked out here with the back end's
/// own rule (discount = subtotal × percent ÷ 100, rounded half away from zero to the paisa), so
/// the figures shown, sent with the bill and stored agree; a billed or cancelled order shows the
/// figures the back end stored, never ones worked out afterwards.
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

    static inline const QString &draft = SaleStatusText::draft;
    static inline const QString &invoiced = SaleStatusText::invoiced;
    static inline const QString &cancelled = SaleStatusText::cancelled;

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

    /// Cancels the open draft. An answer that carries the order is applied, status included; any
    /// other answer marks it "cancelled". A refusal, no answer or one that is no JSON object leave
    /// it as it was. `done` says whether the order is now cancelled.
    Q_INVOKABLE void cancelOrder() { cancelOrder(Completion{}); }
    void cancelOrder(Completion done);
    /// The same, with the back end's reason when it refused.
    void cancelOrder(RefusalCompletion done);
    /// Sends the order's figures, discount and pay type, and the business customer when one is
    /// given; the answer becomes the order.
    Q_INVOKABLE void generateBill() { generateBill(Completion{}); }
    void generateBill(Completion done) { generateBill({}, std::move(done)); }
    void generateBill(const BillBuyer &buyer, Completion done);
    /// How a bill ended: billed or not, and the back end's answer when it refused the bill (null
    /// otherwise), for the page to say why.
    using BillCompletion = std::function<void(bool billed, const Json &refusal)>;
    /// The same, paid by `tenders` when there are any (a back end that takes them): "pay" is then
    /// the one tender's type or "split", and becomes the order's pay type once it is billed.
    void generateBill(const BillBuyer &buyer, const QList<BillTender> &tenders,
                      BillCompletion done);

    /// Applies an order-update answer: subtotal, tax (to the paisa), discount percent, status and
    /// lines. A draft's discount and total are then worked out here; an order the back end has
    /// billed or cancelled takes its stored "discount_total" and "total_amount". All or nothing:
    /// false, with nothing changed and nobody notified, when a member breaks its conversion.
    bool updateOrder(const Json &answer, QString *error = nullptr);
    /// discountTotal = subTotal × percent ÷ 100 rounded half away from zero to the paisa,
    /// totalAmount = subTotal − discountTotal; the tax takes no part. Only while the order is a
    /// draft (or none is open): a billed or cancelled order keeps the back end's figures. A
    /// percentage outside 0…100 changes nothing.
    Q_INVOKABLE void addDiscountToOrder(double percent);
    /// "cash", "card" or "upi".
    Q_INVOKABLE void addPayType(const QString &payType);

Q_SIGNALS:
    void changed();

private:
    using Send = std::function<void(const QString &saleNo, QObject *context,
                                    NetworkUtils::Handler<NetworkUtils::Decoded>)>;

    /// One call for the open draft, waiting for its turn.
    struct Call
    {
        const char *what;
        QString saleNo;
        Send send;
        /// Applies the answer; false when it could not be.
        std::function<bool(const Json &)> apply;
        RefusalCompletion done;
        /// Sees the answer of a refusal before `done` does.
        std::function<void(const Json &)> refused = {};
    };

    /// Refused at once, with nothing sent, unless the open order is a draft.
    void enqueue(Call call);
    void sendNext();
    /// An order-update answer applied through updateOrder().
    [[nodiscard]] std::function<bool(const Json &)> applyUpdate();
    [[nodiscard]] static RefusalCompletion withoutReason(Completion done);
    /// Sets the discount and works out the draft's totals from it; no notification.
    static void applyDiscount(OrderData &data, double percent, qint64 hundredths);
    void notify();

    NetworkUtils &m_network;
    QSharedPointer<OrderModel> m_order;
    std::deque<Call> m_calls;
    bool m_sending = false;
};
