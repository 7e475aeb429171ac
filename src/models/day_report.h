#pragma once

#include "utils/json.h"
#include "utils/money.h"

#include <QList>
#include <QString>

#include <optional>

/// One tender's takings in a day report.
struct DayReportTender
{
    QString type; ///< "cash", "card", "upi"
    Money sales;
    Money refunds;
    Money net;
};

/// The tax of one GST rate, invoices less credit notes.
struct DayReportRate
{
    QString gstRate; ///< in percent as written ("18", "2.5")
    Money taxable;
    Money cgst;
    Money sgst;
    Money igst;
};

struct DayReportCashier
{
    QString cashier;
    QString contact;
    int bills = 0;
    Money sales;
    int returns = 0;
    Money refunds;
    Money net;
};

struct DayReportShift
{
    QString till;
    QString cashier;
    QString openedAt;
};

/// An X or Z report of the business day as the back end issued it ("pos/report/x", "pos/report/z").
/// Shown as it stands: every figure is one of these. Read strictly, its net checked against its
/// parts, because a report the books are kept from must hold together.
struct DayReport
{
    enum class Kind
    {
        X,
        Z
    };

    Kind kind = Kind::X;
    /// A Z report's number; 0 on an X report.
    qint64 zNo = 0;
    QString date;
    QString issuedAt;
    /// Empty when the day has none.
    QString firstInvoiceNo;
    QString lastInvoiceNo;
    QString firstCreditNoteNo;
    QString lastCreditNoteNo;
    int bills = 0;
    int returnCount = 0;
    int cancelled = 0;
    Money grossSales;
    Money discounts;
    Money returns;
    Money net;
    QList<DayReportTender> byTender;
    QList<DayReportRate> byGstRate;
    QList<DayReportCashier> byCashier;
    QList<DayReportShift> openShifts;

    /// nullopt, with why in `error`, when a member is missing, of another type or malformed, when
    /// a Z report has no number, or the net is not the gross less discounts and returns.
    [[nodiscard]] static std::optional<DayReport> fromJson(const Json &json,
                                                           QString *error = nullptr);
};
