#pragma once

#include <QString>

/// Where a sale stands, read from the status text the back end writes. A back end may write a
/// status of its own: the till shows it as written and treats it as none of the three.
enum class SaleStatus
{
    None, ///< no order is open
    Draft,
    Invoiced,
    Cancelled,
    Other,
};

namespace SaleStatusText {
inline const QString draft = QStringLiteral("draft");
inline const QString invoiced = QStringLiteral("invoiced");
inline const QString cancelled = QStringLiteral("cancelled");
} // namespace SaleStatusText

[[nodiscard]] inline SaleStatus saleStatusFromText(const QString &text)
{
    if (text.isEmpty())
        return SaleStatus::None;
    if (text == SaleStatusText::draft)
        return SaleStatus::Draft;
    if (text == SaleStatusText::invoiced)
        return SaleStatus::Invoiced;
    if (text == SaleStatusText::cancelled)
        return SaleStatus::Cancelled;
    return SaleStatus::Other;
}
