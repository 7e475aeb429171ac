/*
 * Holds the order open on the till and keeps it in step with the back end. Changes to its lines,
 * cancelling and billing become Calls in a queue that sendNext() works off one at a time, so each
 * answer is applied before the next request is built. Answers with a sale pass through
 * updateOrder(), which reads everything first and touches the order only if all of it is usable. A
 * call belongs to the sale number it was made for and is dropped when another order has taken its
 * place. Discount and pay type are set locally and travel with the bill.
 */
#include "pos_provider.h"

#include "app_services.h"
#include "json_conversions.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPos, "tillwise.pos")

using namespace Qt::StringLiterals;

PosProvider::PosProvider(NetworkUtils &network, QObject *parent)
    : QObject(parent), m_network(network), m_order(OrderModel::create())
{}

PosProvider *PosProvider::create(QQmlEngine *engine, QJSEngine *)
{
    return AppServices::resolve<PosProvider>(engine);
}

void PosProvider::notify()
{
    // The order's own signal goes first, for those bound to the order object; the provider's
    // signal also covers the case where m_order has become a different object.
    Q_EMIT m_order->changed();
    Q_EMIT changed();
}

bool PosProvider::createOrder(const Json &answer, QString *error)
{
    JsonReader read(answer, u"create-order answer"_s);
    const QString saleNo = read.text("saleno");
    const QString contact = read.text("customerContact");
    const QString name = read.text("customerName");
    const QString status = read.text("saleStatus");
    // All fields are read before this one check, so a broken answer leaves the current order
    // untouched.
    if (!read.finish(error)) {
        qCWarning(lcPos) << "order not opened:" << read.error();
        return false;
    }
    // A new object: the order on the till so far may be one the sales list shows.
    auto order = m_order->clone();
    OrderData data = order->data();
    data.saleNo = saleNo;
    data.customerContact = contact;
    data.customerName = name;
    data.saleStatus = status;
    order->setData(std::move(data));
    order->setOrderDetailsList({});
    m_order = order;
    notify();
    return true;
}

void PosProvider::loadOrder(const QSharedPointer<OrderModel> &order)
{
    // Refusing null here keeps m_order set at all times, which the other methods rely on when they
    // use it unchecked.
    if (!order) {
        qCWarning(lcPos) << "no order to load";
        return;
    }
    // The object is shared, not copied: later updates to the open order show in whatever else
    // holds it.
    m_order = order;
    notify();
}

void PosProvider::loadOrder(OrderModel *order)
{
    // Takes part in the ownership the order already has, so the order must be held by a
    // QSharedPointer; a null pointer is passed on and refused by the other overload.
    loadOrder(order ? order->sharedFromThis() : QSharedPointer<OrderModel>());
}

RefusalCompletion PosProvider::withoutReason(Completion done)
{
    // Adapts a plain completion to the queue's signature by dropping the refusal text; an empty
    // completion is allowed.
    return [done = std::move(done)](bool ok, const QString &) {
        if (done)
            done(ok);
    };
}

std::function<bool(const Json &)> PosProvider::applyUpdate()
{
    // The error text is not asked for, since updateOrder() logs the reason itself.
    return [this](const Json &answer) { return updateOrder(answer); };
}

void PosProvider::addItemToOrder(int itemId, Completion done)
{
    // The sale number is taken now, at the press, and compared again when the call is sent and
    // when its answer arrives.
    enqueue({"add item", m_order->saleNo(),
             [this, itemId](const QString &saleNo, QObject *context, auto handler) {
                 m_network.addItemsToCart(saleNo, itemId, context, std::move(handler));
             },
             applyUpdate(), withoutReason(std::move(done))});
}

void PosProvider::addItemToOrderByBarcode(const QString &barcode, Completion done)
{
    addItemToOrderByBarcode(barcode, BarcodeCompletion([done = std::move(done)](BarcodeOutcome o) {
                                if (done)
                                    done(o == BarcodeOutcome::Added);
                            }));
}

// The outcome is put together from two callbacks sharing one flag: the refusal handler sets it,
// and the completion, which sendNext() calls afterwards, reads it. A refusal with another error,
// or no answer at all, leaves it false and gives NotAdded.
void PosProvider::addItemToOrderByBarcode(const QString &barcode, BarcodeCompletion done)
{
    // The back end refuses a code no product carries with a "not_found" error; the open order
    // exists (it was created there), so that refusal can only be about the code.
    auto unknown = std::make_shared<bool>(false);
    enqueue({"add by barcode", m_order->saleNo(),
             [this, barcode](const QString &saleNo, QObject *context, auto handler) {
                 m_network.addItemsToCartByBarcode(saleNo, barcode, context, std::move(handler));
             },
             applyUpdate(),
             [done = std::move(done), unknown](bool applied, const QString &) {
                 if (done)
                     done(applied    ? BarcodeOutcome::Added
                          : *unknown ? BarcodeOutcome::UnknownCode
                                     : BarcodeOutcome::NotAdded);
             },
             [unknown](const Json &answer) {
                 *unknown = answer.is_object() && answer.value("error", Json()) == "not_found";
             }});
}

void PosProvider::decreaseItemToOrder(int itemId, Completion done)
{
    enqueue({"decrease item", m_order->saleNo(),
             [this, itemId](const QString &saleNo, QObject *context, auto handler) {
                 m_network.decreaseItemsToCart(saleNo, itemId, context, std::move(handler));
             },
             applyUpdate(), withoutReason(std::move(done))});
}

void PosProvider::removeItemToOrder(int itemId, Completion done)
{
    enqueue({"remove item", m_order->saleNo(),
             [this, itemId](const QString &saleNo, QObject *context, auto handler) {
                 m_network.removeItemsToCart(saleNo, itemId, context, std::move(handler));
             },
             applyUpdate(), withoutReason(std::move(done))});
}

void PosProvider::cancelOrder(Completion done)
{
    cancelOrder(withoutReason(std::move(done)));
}

void PosProvider::cancelOrder(RefusalCompletion done)
{
    enqueue({"cancel", m_order->saleNo(),
             [this](const QString &saleNo, QObject *context, auto handler) {
                 m_network.cancelOrderPost(saleNo, context, std::move(handler));
             },
             [this](const Json &answer) {
                 // The order as the back end now has it, when the answer carries it; a back end
                 // that answers something else has cancelled it all the same.
                 if (answer.contains("sale") && updateOrder(answer))
                     return m_order->isCancelled();
                 // Reached when the answer has no sale or updateOrder() could not read it; just
                 // the status is changed and the order keeps its lines and figures. A readable
                 // sale with a status other than cancelled has already reported failure above.
                 OrderData data = m_order->data();
                 data.saleStatus = cancelled;
                 m_order->setData(std::move(data));
                 notify();
                 return true;
             },
             std::move(done)});
}

void PosProvider::generateBill(const BillBuyer &buyer, Completion done)
{
    // An empty tender list makes the other overload bill with the pay type already set on the
    // order.
    generateBill(buyer, {}, [done = std::move(done)](bool billed, const Json &) {
        if (done)
            done(billed);
    });
}

void PosProvider::generateBill(const BillBuyer &buyer, const QList<BillTender> &tenders,
                               BillCompletion done)
{
    // No tender gives an empty text, a single cash tender gives "cash", and cash plus card gives
    // "split".
    const QString pay = tenders.isEmpty()     ? QString()
                        : tenders.size() == 1 ? tenders.first().type
                                              : u"split"_s;
    // Carries the refused answer from the refusal handler to the completion; it stays a null Json
    // when the back end did not refuse.
    auto refusal = std::make_shared<Json>();
    enqueue({"bill", m_order->saleNo(),
             [this, buyer, tenders, pay](const QString &saleNo, QObject *context, auto handler) {
                 // Read when sent, so a line change answered just before is in the figures.
                 const OrderModel &o = *m_order;
                 m_network.generateBillPost(o.discountPercent(), o.discountTotal(),
                                            pay.isEmpty() ? o.payType() : pay, saleNo, o.subTotal(),
                                            o.taxAmount(), o.totalAmount(), context,
                                            std::move(handler), buyer, tenders);
             },
             [this, pay](const Json &answer) {
                 // updateOrder() does not touch the pay type, so it is set afterwards, and just
                 // when the bill was accepted and read. An unreadable answer reports the bill as
                 // not applied.
                 if (!updateOrder(answer))
                     return false;
                 // The receipt names how the bill was paid.
                 if (!pay.isEmpty() && pay != m_order->payType())
                     addPayType(pay);
                 return true;
             },
             [done = std::move(done), refusal](bool billed, const QString &) {
                 if (done)
                     done(billed, *refusal);
             },
             [refusal](const Json &answer) { *refusal = answer; }});
}

void PosProvider::enqueue(Call call)
{
    // Only a draft can be changed. The completion is called right here, before enqueue() returns,
    // so callers must be ready for an immediate answer.
    if (!m_order->isDraft()) {
        if (call.done)
            call.done(false, {});
        return;
    }
    m_calls.push_back(std::move(call));
    sendNext();
}

void PosProvider::sendNext()
{
    // At most one request is under way. With two adds and a bill queued, the bill leaves after
    // both adds are answered. Once the order is billed, calls still waiting for it fail the draft
    // check below and are reported as not applied, one after the other.
    while (!m_sending && !m_calls.empty()) {
        Call call = std::move(m_calls.front());
        m_calls.pop_front();
        // The order may have been replaced, billed or cancelled while this call waited.
        if (m_order->saleNo() != call.saleNo || !m_order->isDraft()) {
            qCWarning(lcPos) << call.what << "not sent: the order changed while it waited";
            if (call.done)
                call.done(false, {});
            continue;
        }
        // Set before sending, so a call enqueued in the meantime waits in the queue. The handler
        // keeps its own copy of the call, which has already left the queue.
        m_sending = true;
        call.send(call.saleNo, this, [this, call](const NetworkUtils::Decoded &outcome) {
            m_sending = false;
            bool applied = false;
            QString refusal;
            // The order may have been replaced while the request was under way; applying the
            // answer would write one sale's figures into another.
            if (m_order->saleNo() != call.saleNo) {
                qCWarning(lcPos) << call.what << "answer dropped: its order is no longer open";
            } else if (outcome.isRefused()) {
                refusal = outcome.reason();
                qCWarning(lcPos) << call.what << "refused by the back end:" << refusal;
                if (call.refused)
                    call.refused(outcome.refusedAnswer());
            } else if (!outcome.hasValue()) {
                qCWarning(lcPos) << call.what << "failed:" << outcome.reason();
            } else {
                applied = call.apply(outcome.value());
            }
            // The completion may enqueue a further call, which can go out at once since m_sending
            // is already false. The sendNext() after it then finds a request under way and does
            // nothing; otherwise it moves the queue on.
            if (call.done)
                call.done(applied, refusal);
            sendNext();
        });
    }
}

bool PosProvider::updateOrder(const Json &answer, QString *error)
{
    JsonReader read(answer, u"order-update answer"_s);
    const Json &saleObject = read.object("sale");
    JsonReader sale(saleObject, u"order-update answer's sale"_s);

    Money subTotal;
    // The subtotal is accepted as text or as the plain number 0, in which case subTotal keeps its
    // initial value. A number such as 12.5 is rejected.
    if (const Json &value = sale.member("sub_total"); value.is_number()) {
        if (value.get<double>() != 0)
            sale.fail(u"\"sub_total\" must be a string unless it is 0"_s);
    } else {
        subTotal = sale.requiredMoneyFromText("sub_total");
    }
    const Money tax = sale.moneyFromNumber("tds_amount");
    const double discountPercent = sale.requiredRealFromText("discount_percent");
    const auto hundredths = Money::percentHundredths(discountPercent);
    if (!hundredths)
        sale.fail(u"\"discount_percent\" must lie between 0 and 100"_s);
    const QString status = sale.text("status");
    // From here on just the outer reader is checked, so the faults found in the sale, including
    // the failed range check, are handed over to it first.
    read.adopt(sale);

    const Json &details = read.array("saleDetails");
    QString why = read.error();
    std::optional<QList<OrderDetailsModel>> lines;
    // lines stays empty both when a field was bad and when a line could not be read, so the single
    // test below covers both, with why holding the matching reason.
    if (read.ok()) {
        lines = listFromJson<OrderDetailsModel>(details, &why);
        if (!lines)
            why = u"order-update answer: \"saleDetails\" "_s + why;
    }
    if (!lines) {
        qCWarning(lcPos) << "order not updated:" << why;
        if (error)
            *error = why;
        return false;
    }

    // A billed or cancelled order shows what the back end stored. Should a back end not send
    // those figures readably, the rule the reference server applies gives the same ones.
    std::optional<std::pair<Money, Money>> stored;
    if (saleStatusFromText(status) != SaleStatus::Draft) {
        // A reader of its own, so that unreadable stored figures lead to the calculation below and
        // do not reject the whole update.
        JsonReader figures(saleObject, u"order-update answer's sale"_s);
        const Money discountTotal = figures.requiredMoneyFromText("discount_total");
        const Money total = figures.moneyFromNumber("total_amount");
        if (figures.ok())
            stored.emplace(discountTotal, total);
        else
            qCWarning(lcPos) << "stored figures unreadable, worked out instead:" << figures.error();
    }

    OrderData data = m_order->data();
    data.subTotal = subTotal;
    data.taxAmount = tax;
    data.saleStatus = status;
    if (stored) {
        data.discountPercent = discountPercent;
        data.discountTotal = stored->first;
        data.totalAmount = stored->second;
    } else {
        // hundredths has a value here: without one the sale was marked as failed and the method
        // has already returned.
        applyDiscount(data, discountPercent, *hundredths);
    }
    // The figures and the lines are both replaced before the single notify(), so listeners do not
    // see new totals beside old lines.
    m_order->setData(std::move(data));
    m_order->setOrderDetailsList(*std::move(lines));
    notify();
    return true;
}

void PosProvider::applyDiscount(OrderData &data, double percent, qint64 hundredths)
{
    // With a subtotal of 200 and 12.5 percent, the discount is 25 and the total 175. The total is
    // the subtotal less the discount; taxAmount does not enter it. data.subTotal must be set
    // before this is called.
    data.discountPercent = percent;
    data.discountTotal = data.subTotal.percent(hundredths);
    data.totalAmount = data.subTotal - data.discountTotal;
}

void PosProvider::addDiscountToOrder(double percent)
{
    const SaleStatus status = m_order->status();
    // An order without a status yet is accepted like a draft. A billed or cancelled one keeps its
    // figures, as those are what the back end stored.
    if (status != SaleStatus::None && status != SaleStatus::Draft) {
        qCWarning(lcPos) << "no discount on an order that is" << m_order->saleStatus();
        return;
    }
    const auto hundredths = Money::percentHundredths(percent);
    if (!hundredths) {
        qCWarning(lcPos) << "no discount of" << percent << "%";
        return;
    }
    // Changes just the local order and sends nothing; the new figures reach the back end when
    // generateBill() reads them.
    OrderData data = m_order->data();
    applyDiscount(data, percent, *hundredths);
    m_order->setData(std::move(data));
    notify();
}

void PosProvider::addPayType(const QString &payType)
{
    // Replaces the earlier pay type. The status is not checked, because generateBill() calls this
    // after the order has been billed.
    OrderData data = m_order->data();
    data.payType = payType;
    m_order->setData(std::move(data));
    notify();
}
