#pragma once

#include "models/invoice_document.h"
#include "printer_settings.h"
#include "receipt.h"
#include "utils/capabilities.h"
#include "utils/network_utils.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class OrderModel;

/// Prints receipts for a page: the bill page (after "Print ", and on its own after a bill when
/// auto-print is on), the sales list (reprints marked "Copy") and the printer page's test page.
/// The printer settings are read at each print, so a change on the printer page counts at once.
/// One print at a time; a failure is kept with its receipt so "Try again" prints the same one.
/// A failed print changes nothing about the sale.
///
/// When the back end issues invoices (`capabilities`), a sale prints as its GST invoice, fetched
/// through `network` at each print: a reprint says "DUPLICATE", and an invoice that cannot be
/// fetched or read is a failure like a printer that is off, never half a print. Without that
/// extra a sale prints as a receipt.
class ReceiptPrintState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// A receipt is on its way to the printer.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// "Receipt not printed: <reason>" after a failure, until the next print or dismiss().
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureChanged)
    /// Where invoices come from; without both a sale prints as a receipt.
    Q_PROPERTY(Capabilities *capabilities MEMBER m_capabilities NOTIFY sourcesChanged)
    Q_PROPERTY(NetworkUtils *network MEMBER m_network NOTIFY sourcesChanged)

public:
    static inline const QString notPrintedPrefix = QStringLiteral("Receipt not printed: ");
    static inline const QString printedText = QStringLiteral("Receipt printed");

    explicit ReceiptPrintState(QObject *parent = nullptr);

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString failureText() const { return m_failure; }

    /// "Print " on the bill page. Only an invoiced order has a receipt.
    Q_INVOKABLE void print(OrderModel *order) { start(order, false, true); }
    /// "Print " on a past order: the receipt says "COPY", the invoice "DUPLICATE". So does a
    /// second print of a sale this state has printed.
    Q_INVOKABLE void printCopy(OrderModel *order) { start(order, true, true); }
    /// A bill has just been generated: prints when the settings ask for it, never with a dialog.
    Q_INVOKABLE void printAfterBill(OrderModel *order);
    /// The printer page's "Print test page".
    Q_INVOKABLE void printTestPage();
    /// "Try again": the receipt that failed, with the settings as they are now.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void dismiss();

    /// Tests: a shorter wait for a printer, a fixed clock.
    void setTakeTimeoutMs(int ms) { m_takeTimeoutMs = ms; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    /// The bytes or pages one print sends for `settings`.
    [[nodiscard]] static Receipt receiptFor(const PrinterSettings &settings,
                                            const OrderModel *order, ReceiptFacts facts);
    /// The same for an invoice: as wide as the roll, or the sheet's width on A4.
    [[nodiscard]] static Receipt receiptFor(const PrinterSettings &settings,
                                            const InvoiceDocument &invoice, ReceiptFacts facts);

Q_SIGNALS:
    void sourcesChanged();
    void busyChanged();
    void failureChanged();
    /// The print succeeded; a text for the page's toast.
    void printed(const QString &text);

private:
    /// What one print is about, kept for "Try again".
    struct Job
    {
        QSharedPointer<OrderModel> order; ///< a copy as it was at the press; null: the test page
        QDateTime printedAt;
        bool copy = false;
        bool interactive = false;
        /// Fetched for this job; kept so "Try again" after a printer failure prints the same.
        std::optional<InvoiceDocument> invoice;
        /// The back end keeps no invoice for this sale (billed before it issued them).
        bool withoutInvoice = false;
    };

    void start(OrderModel *order, bool copy, bool interactive);
    void run(const Job &job);
    [[nodiscard]] bool invoicesOffered() const;
    void fetchInvoice(const Job &job);
    void invoiceArrived(const NetworkUtils::Raw &outcome);
    void finish(const QString &problem, const QString &doneText = printedText);
    void setBusy(bool busy);
    void printOnSystemPrinter(const Receipt &receipt, const PrinterSettings &settings,
                              bool interactive);
    void saveAsPdf(const Receipt &receipt, const PrinterSettings &settings, const Job &job);

    QPointer<Capabilities> m_capabilities;
    QPointer<NetworkUtils> m_network;
    std::optional<Job> m_job;
    /// Sales printed by this state: printing one again is a reprint.
    QSet<QString> m_printedSales;
    bool m_busy = false;
    QString m_failure;
    int m_takeTimeoutMs;
    std::function<QDateTime()> m_clock;
};
