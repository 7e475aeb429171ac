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
    if (!read.finish(error)) {
        qCWarning(lcPos) << "order not opened:" << read.error();
        return false;
    }
    // A new object: the order on the till so far may be one the sales list shows.
    auto order = m_order->clone();
    order->m_saleNo = saleNo;
    order->m_customerContact = contact;
    order->m_customerName = name;
    order->m_saleStatus = status;
    order->setOrderDetailsList({});
    m_order = order;
    notify();
    return true;
}

void PosProvider::loadOrder(const QSharedPointer<OrderModel> &order)
{
    if (!order) {
        qCWarning(lcPos) << "no order to load";
        return;
    }
    m_order = order;
    notify();
}

void PosProvider::loadOrder(OrderModel *order)
{
    loadOrder(order ? order->sharedFromThis() : QSharedPointer<OrderModel>());
}

void PosProvider::lineOperation(const char *what, Completion done, Send send,
                                std::function<bool(const Json &)> apply)
{
    if (m_order->saleStatus() != draft) {
        if (done)
            done(false);
        return;
    }
    if (!apply)
        apply = [this](const Json &answer) { return updateOrder(answer); };
    const QString saleNo = m_order->saleNo();
    enqueue({what, saleNo, true,
             [this, saleNo, send](auto handler) { send(saleNo, this, std::move(handler)); },
             std::move(apply), std::move(done)});
}

void PosProvider::addItemToOrder(int itemId, Completion done)
{
    lineOperation("add item", std::move(done),
                  [this, itemId](const QString &saleNo, QObject *context, auto handler) {
                      m_network.addItemsToCart(saleNo, itemId, context, std::move(handler));
                  });
}

void PosProvider::addItemToOrderByBarcode(const QString &barcode, Completion done)
{
    addItemToOrderByBarcode(barcode, BarcodeCompletion([done = std::move(done)](BarcodeOutcome o) {
                                if (done)
                                    done(o == BarcodeOutcome::Added);
                            }));
}

void PosProvider::addItemToOrderByBarcode(const QString &barcode, BarcodeCompletion done)
{
    // The back end refuses a code no product carries with a "not_found" error object; the open
    // order exists (it was created there), so that refusal can only be about the code.
    auto unknown = std::make_shared<bool>(false);
    lineOperation(
        "add by barcode",
        [done = std::move(done), unknown](bool applied) {
            if (done)
                done(applied    ? BarcodeOutcome::Added
                     : *unknown ? BarcodeOutcome::UnknownCode
                                : BarcodeOutcome::NotAdded);
        },
        [this, barcode](const QString &saleNo, QObject *context, auto handler) {
            m_network.addItemsToCartByBarcode(saleNo, barcode, context, std::move(handler));
        },
        [this, unknown](const Json &answer) {
            if (answer.is_object() && answer.contains("error") && !answer.contains("sale")) {
                *unknown = answer["error"] == "not_found";
                return false;
            }
            return updateOrder(answer);
        });
}

void PosProvider::decreaseItemToOrder(int itemId, Completion done)
{
    lineOperation("decrease item", std::move(done),
                  [this, itemId](const QString &saleNo, QObject *context, auto handler) {
                      m_network.decreaseItemsToCart(saleNo, itemId, context, std::move(handler));
                  });
}

void PosProvider::removeItemToOrder(int itemId, Completion done)
{
    lineOperation("remove item", std::move(done),
                  [this, itemId](const QString &saleNo, QObject *context, auto handler) {
                      m_network.removeItemsToCart(saleNo, itemId, context, std::move(handler));
                  });
}

void PosProvider::cancelOrder(Completion done)
{
    const QString saleNo = m_order->saleNo();
    enqueue({"cancel", saleNo, false,
             [this, saleNo](auto handler) {
                 m_network.cancelOrderPost(saleNo, this, std::move(handler));
             },
             [this](const Json &) {
                 m_order->m_saleStatus = cancelled;
                 notify();
                 return true;
             },
             std::move(done)});
}

void PosProvider::generateBill(Completion done)
{
    enqueue({"bill", m_order->saleNo(), false,
             [this](auto handler) {
                 // Read when sent, so a line change answered just before is in the figures.
                 const OrderModel &o = *m_order;
                 m_network.generateBillPost(o.discountPercent(), o.discountTotal(), o.payType(),
                                            o.saleNo(), o.subTotal(), o.taxAmount(),
                                            o.totalAmount(), this, std::move(handler));
             },
             [this](const Json &answer) { return updateOrder(answer); }, std::move(done)});
}

void PosProvider::enqueue(Call call)
{
    m_calls.push_back(std::move(call));
    sendNext();
}

void PosProvider::sendNext()
{
    while (!m_sending && !m_calls.empty()) {
        Call call = std::move(m_calls.front());
        m_calls.pop_front();
        // The order may have been replaced, billed or cancelled while this call waited.
        if (m_order->saleNo() != call.saleNo ||
            (call.draftOnly && m_order->saleStatus() != draft)) {
            qCWarning(lcPos) << call.what << "not sent: the order changed while it waited";
            if (call.done)
                call.done(false);
            continue;
        }
        m_sending = true;
        call.send([this, call](const NetworkUtils::Decoded &outcome) {
            m_sending = false;
            bool applied = false;
            if (m_order->saleNo() != call.saleNo)
                qCWarning(lcPos) << call.what << "answer dropped: its order is no longer open";
            else if (!outcome.hasValue())
                qCWarning(lcPos) << call.what << "failed:" << outcome.reason();
            else
                applied = call.apply(outcome.value());
            if (call.done)
                call.done(applied);
            sendNext();
        });
    }
}

bool PosProvider::updateOrder(const Json &answer, QString *error)
{
    JsonReader read(answer, u"order-update answer"_s);
    JsonReader sale(read.object("sale"), u"order-update answer's sale"_s);

    double subTotal = 0;
    if (const Json &value = sale.member("sub_total"); value.is_number()) {
        if (value.get<double>() != 0)
            sale.fail(u"\"sub_total\" must be a string unless it is 0"_s);
    } else {
        subTotal = sale.requiredRealFromText("sub_total");
    }
    double tax = 0;
    if (const Json &value = sale.member("tds_amount"); value.is_number())
        tax = JsonConversions::roundHalfAwayFromZero(value.get<double>(), 2);
    else
        sale.fail(u"\"tds_amount\" must be a JSON number"_s);
    const double discountPercent = sale.requiredRealFromText("discount_percent");
    const QString status = sale.text("status");
    read.adopt(sale);

    const Json &details = read.array("saleDetails");
    QString why = read.error();
    std::optional<QList<OrderDetailsModel>> lines;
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

    m_order->m_subTotal = subTotal;
    m_order->m_taxAmount = tax;
    m_order->m_discountPercent = discountPercent;
    m_order->m_saleStatus = status;
    m_order->setOrderDetailsList(*std::move(lines));
    addDiscountToOrder(discountPercent);
    notify();
    return true;
}

void PosProvider::addDiscountToOrder(double percent)
{
    m_order->m_discountPercent = percent;
    m_order->m_discountTotal = (m_order->m_subTotal * percent) / 100;
    m_order->m_totalAmount = m_order->m_subTotal - m_order->m_discountTotal;
    notify();
}

void PosProvider::addPayType(const QString &payType)
{
    m_order->m_payType = payType;
    notify();
}
