/*
 * Turns the panel's actions into calls on the order provider and reports their outcome as toasts.
 * Line changes share one path that checks for a draft, sends the operation and passes a completion
 * for the toast; barcodes go to a separate entry object, which must be given the same provider and
 * toasts. The draft flag is cached so that its signal follows real changes.
 */
#include "panel_right.h"

PanelRightPageState::PanelRightPageState(QObject *parent)
    : QObject(parent), m_openedAt(QDateTime::currentDateTime())
{}

void PanelRightPageState::setPos(PosProvider *pos)
{
    if (m_pos == pos)
        return;
    // Without this the previous provider would go on driving the draft flag.
    disconnect(m_posConnection);
    m_pos = pos;
    m_barcodes.setPos(pos);
    if (pos) {
        m_posConnection = connect(pos, &PosProvider::changed, this, [this] {
            // The provider's signal covers more than the status, so draftChanged is passed on only
            // when the flag really flips.
            if (m_draft != draft()) {
                m_draft = !m_draft;
                Q_EMIT draftChanged();
            }
        });
    }
    m_draft = draft();
    Q_EMIT posChanged();
    Q_EMIT draftChanged();
}

void PanelRightPageState::setToasts(Toasts *toasts)
{
    if (m_toasts == toasts)
        return;
    m_toasts = toasts;
    m_barcodes.setToasts(toasts);
    Q_EMIT toastsChanged();
}

QString PanelRightPageState::openedDate() const
{
    return m_openedAt.date().toString(QStringLiteral("d-M-yyyy"));
}

bool PanelRightPageState::draft() const
{
    // Without a provider the order counts as not a draft, so line changes are refused.
    return m_pos && m_pos->order()->isDraft();
}

void PanelRightPageState::toastwidget(const QString &message)
{
    if (m_toasts)
        m_toasts->show(message);
}

Completion PanelRightPageState::toastOnOutcome(const QString &applied, const QString &failed) const
{
    // Captures the toasts pointer and not the panel, so the completion may run after the panel is
    // destroyed.
    return [toasts = m_toasts, applied, failed](bool ok) {
        if (toasts)
            toasts->show(ok ? applied : failed);
    };
}

void PanelRightPageState::lineChange(Operation operation, int serviceId, const QString &refused,
                                     const QString &applied, const QString &failed)
{
    // Passing this check also proves that m_pos is set, which the member call below relies on.
    if (!draft()) {
        toastwidget(refused);
        return;
    }
    (m_pos->*operation)(serviceId, toastOnOutcome(applied, failed));
}

void PanelRightPageState::_addItems(int serviceId)
{
    lineChange(&PosProvider::addItemToOrder, serviceId, cannotAdd, itemAdded, itemNotAdded);
}

void PanelRightPageState::_decreaseItem(int serviceId)
{
    lineChange(&PosProvider::decreaseItemToOrder, serviceId, cannotDecrease, itemDecreased,
               itemNotDecreased);
}

void PanelRightPageState::_removeItem(int serviceId)
{
    lineChange(&PosProvider::removeItemToOrder, serviceId, cannotRemove, itemRemoved,
               itemNotRemoved);
}

void PanelRightPageState::_addItemsByBarcode(const QString &barcode)
{
    m_barcodes.add(barcode);
}

void PanelRightPageState::_cancelOrder()
{
    if (!m_pos)
        return;
    // Only a draft can be cancelled; the holder refuses anything else before sending.
    m_pos->cancelOrder([toasts = m_toasts](bool ok, const QString &refusal) {
        // Success shows no toast here. A refusal "x" reads "Order not cancelled: x".
        if (!ok && toasts)
            toasts->show(refusal.isEmpty() ? orderNotCancelled
                                           : orderNotCancelled + QStringLiteral(": ") + refusal);
    });
}
