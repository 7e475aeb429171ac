#include "item_card_widget.h"

bool ItemCardWidgetState::_addItems(int configProductId)
{
    if (!m_pos || !m_pos->order() || !m_pos->order()->isDraft()) {
        toast(itemCannotBeAdded);
        return false;
    }
    QPointer<Toasts> toasts = m_toasts;
    m_pos->addItemToOrder(configProductId, [toasts](bool applied) {
        // The grid may be gone by now; the toast belongs to the window and still tells.
        if (toasts)
            toasts->show(applied ? itemAdded : itemNotAdded);
    });
    return true;
}

void ItemCardWidgetState::toast(const QString &text) const
{
    if (m_toasts)
        m_toasts->show(text);
}
