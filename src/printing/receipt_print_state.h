#pragma once

#include "printer_settings.h"
#include "receipt.h"

#include <QObject>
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
class ReceiptPrintState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// A receipt is on its way to the printer.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// "Receipt not printed: <reason>" after a failure, until the next print or dismiss().
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureChanged)

public:
    static inline const QString notPrintedPrefix = QStringLiteral("Receipt not printed: ");
    static inline const QString printedText = QStringLiteral("Receipt printed");

    explicit ReceiptPrintState(QObject *parent = nullptr);

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString failureText() const { return m_failure; }

    /// "Print " on the bill page. Only an invoiced order has a receipt.
    Q_INVOKABLE void print(OrderModel *order) { start(order, false, true); }
    /// "Print " on a past order: the receipt says "COPY".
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

Q_SIGNALS:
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
    };

    void start(OrderModel *order, bool copy, bool interactive);
    void run(const Job &job);
    void finish(const QString &problem, const QString &doneText = printedText);
    void setBusy(bool busy);
    void printOnSystemPrinter(const Receipt &receipt, const PrinterSettings &settings,
                              bool interactive);
    void saveAsPdf(const Receipt &receipt, const PrinterSettings &settings, const Job &job);

    std::optional<Job> m_job;
    bool m_busy = false;
    QString m_failure;
    int m_takeTimeoutMs;
    std::function<QDateTime()> m_clock;
};
