#include "generate_bill.h"

void GenerateBillState::setPos(PosProvider *pos)
{
    if (m_pos == pos)
        return;
    disconnect(m_posConnection);
    m_pos = pos;
    if (pos)
        m_posConnection = connect(pos, &PosProvider::changed, this, [this] {
            // A business customer typed for one order never goes out with another.
            if (m_buyer && m_pos->order()->saleNo() != m_buyerSaleNo) {
                m_buyerSaleNo = m_pos->order()->saleNo();
                m_buyer->clear();
            }
            Q_EMIT statusChanged();
        });
    Q_EMIT posChanged();
    Q_EMIT statusChanged();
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
    m_buyerSaleNo = m_pos ? m_pos->order()->saleNo() : QString();
    Q_EMIT buyerChanged();
    Q_EMIT statusChanged();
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
    if (!canConfirm())
        return;
    setBilling(true);
    const BillBuyer buyer = m_buyer ? m_buyer->billBuyer() : BillBuyer{};
    m_pos->generateBill(buyer, [self = QPointer(this), toasts = m_toasts](bool ok) {
        if (!ok && toasts)
            toasts->show(billNotGenerated);
        if (!self)
            return;
        self->setBilling(false);
        if (ok && self->m_buyer)
            self->m_buyer->clear();
        if (ok && self->m_receipts && self->canPrint())
            self->m_receipts->printAfterBill(self->m_pos->order());
    });
}
