/*
 * Follows the open order, the buyer and the tenders, and turns them into what the bill page shows
 * and allows. Changes in any of the three reach the page through statusChanged, on which it reads
 * canConfirm and canPrint afresh. _generateBill() gathers buyer and tenders, makes one call to the
 * provider and settles the outcome in its callback.
 */
#include "generate_bill.h"

#include "utils/refusal_message.h"

using namespace Qt::StringLiterals;

void GenerateBillState::setPos(PosProvider *pos)
{
    if (m_pos == pos)
        return;
    disconnect(m_posConnection);
    m_pos = pos;
    if (pos)
        m_posConnection = connect(pos, &PosProvider::changed, this, [this] {
            // A business customer typed for one order never goes out with another.
            if (m_pos->order()->saleNo() != m_buyerSaleNo) {
                m_buyerSaleNo = m_pos->order()->saleNo();
                if (m_buyer)
                    m_buyer->clear();
                setRefusal({});
            }
            Q_EMIT statusChanged();
        });
    Q_EMIT posChanged();
    Q_EMIT statusChanged();
    // The handler above does not choose the content, so a new provider has it chosen here.
    buildGenarateBill();
}

void GenerateBillState::setBuyer(BusinessCustomer *buyer)
{
    if (m_buyer == buyer)
        return;
    disconnect(m_buyerConnection);
    m_buyer = buyer;
    if (buyer)
        m_buyerConnection =
            connect(buyer, &BusinessCustomer::changed, this, &GenerateBillState::statusChanged);
    // Noting the order now keeps its next change from looking like a switch to another order,
    // which would clear what the cashier has typed.
    m_buyerSaleNo = m_pos ? m_pos->order()->saleNo() : QString();
    Q_EMIT buyerChanged();
    Q_EMIT statusChanged();
}

void GenerateBillState::setTenders(TenderState *tenders)
{
    if (m_tenders == tenders)
        return;
    disconnect(m_tendersConnection);
    m_tenders = tenders;
    if (tenders)
        m_tendersConnection =
            connect(tenders, &TenderState::changed, this, &GenerateBillState::statusChanged);
    Q_EMIT tendersChanged();
    Q_EMIT statusChanged();
}

QString GenerateBillState::refusalText(const Json &answer)
{
    // An answer that is not an object leaves a null code, which matches neither case below and
    // falls through to the general message.
    const Json code = answer.is_object() ? answer.value("error", Json()) : Json();
    if (code == "tenders_mismatch")
        return u"Bill refused: the tenders do not add up to the total. Check the amounts and"
               " confirm again."_s;
    if (code == "tendered_short")
        return u"Bill refused: the cash handed over is less than its part of the bill."_s;
    const QString message = refusalMessage(answer);
    return message.isEmpty() ? u"Bill refused by the server."_s : u"Bill refused: "_s + message;
}

void GenerateBillState::setRefusal(const QString &refusal)
{
    if (m_refusal == refusal)
        return;
    m_refusal = refusal;
    Q_EMIT refusalChanged();
}

QString GenerateBillState::status() const
{
    return m_pos ? m_pos->order()->saleStatus() : QString();
}

bool GenerateBillState::changesAllowed() const
{
    return m_pos && m_pos->order()->isDraft();
}

bool GenerateBillState::canPrint() const
{
    return m_pos && m_pos->order()->isInvoiced();
}

void GenerateBillState::buildGenarateBill()
{
    Content content = Content::NoOrder;
    if (m_pos && !m_pos->order()->saleNo().isEmpty())
        content = m_pos->order()->orderDetailsList().isEmpty() ? Content::NoItems : Content::Bill;
    if (content == m_content)
        return;
    m_content = content;
    Q_EMIT contentChanged();
}

void GenerateBillState::setBilling(bool billing)
{
    if (m_billing == billing)
        return;
    m_billing = billing;
    Q_EMIT statusChanged();
}

void GenerateBillState::_generateBill()
{
    // This also stops a second press during a call, since canConfirm() is false while m_billing is
    // set.
    if (!canConfirm())
        return;
    setBilling(true);
    setRefusal({});
    // Buyer and tenders are copied before the call, so clearing the fields later does not alter
    // what was handed over.
    const BillBuyer buyer = m_buyer ? m_buyer->billBuyer() : BillBuyer{};
    const QList<BillTender> tenders = m_tenders ? m_tenders->billTenders() : QList<BillTender>{};
    m_pos->generateBill(buyer, tenders,
                        [self = QPointer(this), toasts = m_toasts](bool ok, const Json &refusal) {
                            // The toast comes before the check on self, so a failure is told even
                            // when this object is gone by the time the answer arrives.
                            if (!ok && toasts)
                                toasts->show(billNotGenerated);
                            if (!self)
                                return;
                            self->setBilling(false);
                            // A refusal that says nothing (an error page) is told by the toast
                            // alone.
                            if (!ok && !refusal.is_null())
                                self->setRefusal(refusalText(refusal));
                            if (ok && self->m_buyer)
                                self->m_buyer->clear();
                            // The receipt needs an order that now reads as invoiced; canPrint()
                            // also makes sure m_pos still exists before it is used.
                            if (ok && self->m_receipts && self->canPrint())
                                self->m_receipts->printAfterBill(self->m_pos->order());
                        });
}
