#pragma once

#include "business_customer.h"
#include "printing/receipt_print_state.h"
#include "providers/pos_provider.h"
#include "tender_state.h"
#include "widgets/toasts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// The bill page's logic: which of its three contents it shows, which buttons the order's status
/// allows, and the bill call. The page holds no sale data; everything is the open order of `pos`.
class GenerateBillState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PosProvider *pos READ pos WRITE setPos NOTIFY posChanged)
    Q_PROPERTY(Toasts *toasts MEMBER m_toasts NOTIFY toastsChanged)
    /// Prints the receipt after a bill when the printer settings ask for it.
    Q_PROPERTY(ReceiptPrintState *receipts MEMBER m_receipts NOTIFY receiptsChanged)
    /// The business customer the bill names, when the back end issues invoices.
    Q_PROPERTY(BusinessCustomer *buyer READ buyer WRITE setBuyer NOTIFY buyerChanged)
    /// How the bill is paid, when the back end takes tenders.
    Q_PROPERTY(TenderState *tenders READ tenders WRITE setTenders NOTIFY tendersChanged)
    /// Why the back end refused the last bill, in the cashier's words; empty when it did not.
    Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)
    /// Chosen by buildGenarateBill(), not on every change of the order.
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    /// A bill call is under way.
    Q_PROPERTY(bool billing READ billing NOTIFY statusChanged)
    /// Discount and pay type may be chosen.
    Q_PROPERTY(bool changesAllowed READ changesAllowed NOTIFY statusChanged)
    /// "Confirm Order  " may be pressed: a draft, no bill call under way, no business
    /// customer's GSTIN that is not yet right, and tenders (when offered) that pay the total.
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY statusChanged)
    /// "Print " may be pressed: the order is billed.
    Q_PROPERTY(bool canPrint READ canPrint NOTIFY statusChanged)

public:
    enum class Content
    {
        NoOrder,
        Bill,
        NoItems
    };
    Q_ENUM(Content)

    static inline const QString billNotGenerated = QStringLiteral("Bill not generated");

    /// What the page says about a refused bill: the back end's answer read for a reason the
    /// cashier can act on.
    [[nodiscard]] static QString refusalText(const Json &answer);

    explicit GenerateBillState(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] PosProvider *pos() const { return m_pos; }
    void setPos(PosProvider *pos);
    [[nodiscard]] Content content() const { return m_content; }
    [[nodiscard]] bool billing() const { return m_billing; }
    [[nodiscard]] bool changesAllowed() const;
    [[nodiscard]] bool canConfirm() const
    {
        return changesAllowed() && !m_billing && (!m_buyer || m_buyer->ready()) &&
               (!m_tenders || m_tenders->ready());
    }
    [[nodiscard]] TenderState *tenders() const { return m_tenders; }
    void setTenders(TenderState *tenders);
    [[nodiscard]] QString refusal() const { return m_refusal; }
    [[nodiscard]] BusinessCustomer *buyer() const { return m_buyer; }
    void setBuyer(BusinessCustomer *buyer);
    [[nodiscard]] bool canPrint() const;

    /// Chooses the content from the open order as it is now: when the page is opened, swiped to
    /// or resized.
    Q_INVOKABLE void buildGenarateBill();
    /// "Yes" in the confirm dialog. Sends one bill at a time; a failure says so in a toast, and a
    /// refusal also on the page; a bill that went through prints its receipt when auto-print is
    /// on.
    Q_INVOKABLE void _generateBill();

Q_SIGNALS:
    void posChanged();
    void toastsChanged();
    void receiptsChanged();
    void buyerChanged();
    void tendersChanged();
    void refusalChanged();
    void contentChanged();
    void statusChanged();

private:
    [[nodiscard]] QString status() const;
    void setBilling(bool billing);
    void setRefusal(const QString &refusal);

    QPointer<PosProvider> m_pos;
    QPointer<Toasts> m_toasts;
    QPointer<ReceiptPrintState> m_receipts;
    QPointer<BusinessCustomer> m_buyer;
    QPointer<TenderState> m_tenders;
    QMetaObject::Connection m_posConnection;
    QMetaObject::Connection m_buyerConnection;
    QMetaObject::Connection m_tendersConnection;
    /// The order the business customer was typed for.
    QString m_buyerSaleNo;
    Content m_content = Content::NoOrder;
    bool m_billing = false;
    QString m_refusal;
};
