/*
 * Takes a sale or a test page to a printer or into a PDF, one job at a time. start() and
 * printTestPage() build a Job; run() stores it in m_job, loads the settings, fetches the invoice
 * first when one is offered, then lays out the receipt and picks the sink. A fetched invoice comes
 * back through invoiceArrived(), which enters run() a second time with the same job. A job ends in
 * finish(), which clears the busy flag and emits printed or failureChanged. m_job outlives a
 * failed print so that retry() can run it again.
 */
#include "receipt_print_state.h"

#include "escpos_encoder.h"
#include "invoice_receipt.h"
#include "models/order_model.h"
#include "providers/pos_provider.h"
#include "receipt_painter.h"
#include "receipt_sinks.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QApplication>

#include <algorithm>

Q_LOGGING_CATEGORY(lcReceipts, "tillwise.receipts")

using namespace Qt::StringLiterals;

ReceiptPrintState::ReceiptPrintState(QObject *parent)
    : QObject(parent), m_takeTimeoutMs(ReceiptSinks::takeTimeoutMs),
      m_clock([] { return QDateTime::currentDateTime(); })
{}

// The caller fills in what belongs to this print (cashier, time, copy mark); the shop's fields are
// overwritten from the settings, so whatever the caller put there is lost. A null order gives the
// test page.
Receipt ReceiptPrintState::receiptFor(const PrinterSettings &settings, const OrderModel *order,
                                      ReceiptFacts facts)
{
    const ReceiptFacts shop = settings.shopFacts();
    facts.shopName = shop.shopName;
    facts.shopAddress = shop.shopAddress;
    facts.shopPhone = shop.shopPhone;
    facts.shopGstin = shop.shopGstin;
    facts.footer = shop.footer;
    return order ? Receipt::forOrder(*order, facts, settings.columns(), settings.rupeeSign())
                 : Receipt::testPage(facts, settings.columns(), settings.rupeeSign());
}

Receipt ReceiptPrintState::receiptFor(const PrinterSettings &settings,
                                      const InvoiceDocument &invoice, ReceiptFacts facts)
{
    const ReceiptFacts shop = settings.shopFacts();
    facts.shopName = shop.shopName;
    facts.shopAddress = shop.shopAddress;
    facts.shopPhone = shop.shopPhone;
    facts.footer = shop.footer;
    using Kind = PrinterSettings::Kind;
    // The A4 width counts just for the kinds that print on sheets. With a4 still ticked and the
    // kind set to EscPosNetwork, the invoice is laid out in the roll's columns.
    const bool sheet = settings.a4 && (settings.kind == Kind::System || settings.kind == Kind::Pdf);
    return InvoiceReceipt::forInvoice(invoice, facts,
                                      sheet ? InvoiceReceipt::columnsA4 : settings.columns(),
                                      settings.rupeeSign());
}

void ReceiptPrintState::start(OrderModel *order, bool copy, bool interactive)
{
    // A press during a running print is dropped, not queued, and reports no failure.
    if (m_busy || !order || !order->isInvoiced())
        return;
    // The receipt shows the order as it was when printing was asked for.
    Job job;
    job.order = order->clone();
    job.printedAt = m_clock();
    // Only a successful print puts a sale number into m_printedSales, so a sale whose first print
    // failed is still printed as an original.
    job.copy = copy || m_printedSales.contains(order->saleNo());
    job.interactive = interactive;
    run(job);
}

bool ReceiptPrintState::invoicesOffered() const
{
    // Both pointers are QPointers and turn null when their objects are destroyed; sales then go
    // back to printing as plain receipts.
    return m_capabilities && m_capabilities->invoice() && m_network;
}

void ReceiptPrintState::fetchInvoice(const Job &job)
{
    m_network->getInvoice(job.order->saleNo(), this,
                          [this](const NetworkUtils::Raw &outcome) { invoiceArrived(outcome); });
}

void ReceiptPrintState::invoiceArrived(const NetworkUtils::Raw &outcome)
{
    // The answer comes later, so the job is looked up again in m_job. It is still the one that
    // asked, because m_busy stays true during the fetch and keeps start(), printTestPage() and
    // retry() from replacing it.
    if (!m_job || !m_job->order)
        return finish(u"the invoice arrived for no sale"_s);
    if (!outcome.hasValue()) {
        qCInfo(lcReceipts) << "invoice not fetched:" << outcome.reason();
        return finish(outcome.fault() == NetworkFault::TimedOut
                          ? u"the back end did not send the invoice in time"_s
                          : u"the invoice could not be fetched from the back end"_s);
    }
    const RawResponse &answer = outcome.value();
    const auto &body = answer.json;
    // This has to be tested before the general status check below, which would turn the 409 into a
    // failure. The flag set here keeps run() from fetching again and going round in a circle.
    if (answer.statusCode == 409 && body && body->is_object() &&
        body->value("error", "") == std::string("not_invoiced")) {
        // Billed before the back end issued invoices: the sale has its receipt, not an invoice.
        m_job->withoutInvoice = true;
        return run(*m_job);
    }
    if (answer.statusCode < 200 || answer.statusCode > 299) {
        qCInfo(lcReceipts) << "invoice refused:" << answer.statusCode << answer.body.left(200);
        return finish(u"the back end did not give the invoice (HTTP %1)"_s.arg(answer.statusCode));
    }
    // This text stands when there was no JSON body at all; otherwise fromJson() gets the chance to
    // replace it with its own reason.
    QString why = u"the answer is not JSON"_s;
    auto invoice = body ? InvoiceDocument::fromJson(*body, &why) : std::nullopt;
    // An invoice for another sale is treated like an unreadable one, so it cannot be printed under
    // this sale's number.
    if (invoice && invoice->saleNo != m_job->order->saleNo()) {
        why = u"it is the invoice of sale %1"_s.arg(invoice->saleNo);
        invoice.reset();
    }
    if (!invoice) {
        qCWarning(lcReceipts) << "invoice unreadable:" << why;
        return finish(u"the back end's invoice cannot be read"_s);
    }
    // Stored in the job before it runs again: run() then skips the fetch, and a retry after a
    // printer failure uses this same invoice. When the fetch itself failed the field is still
    // empty, and a retry asks the back end again.
    m_job->invoice = *std::move(invoice);
    run(*m_job);
}

void ReceiptPrintState::printAfterBill(OrderModel *order)
{
    // Passing copy as false does not rule out the copy mark: start() still sets it when this state
    // has already printed the sale.
    if (PrinterSettings::load().autoPrint)
        start(order, false, false);
}

void ReceiptPrintState::printTestPage()
{
    if (m_busy)
        return;
    Job job;
    job.printedAt = m_clock();
    job.interactive = true;
    run(job);
}

void ReceiptPrintState::retry()
{
    // The stored job keeps its time, copy mark and order snapshot; just the settings are loaded
    // anew by run().
    if (!m_busy && m_job)
        run(*m_job);
}

void ReceiptPrintState::dismiss()
{
    // Returning early spares listeners a failureChanged when there was no failure text. The job is
    // left alone, so it can still be retried.
    if (m_failure.isEmpty())
        return;
    m_failure.clear();
    Q_EMIT failureChanged();
}

void ReceiptPrintState::run(const Job &job)
{
    m_job = job;
    dismiss();
    setBusy(true);

    const PrinterSettings settings = PrinterSettings::load();
    // Checked before the invoice is asked for, so incomplete settings fail at once without a
    // request to the back end.
    if (const QString problem = settings.problem(); !problem.isEmpty())
        return finish(problem);
    // Control returns to the event loop here with the busy flag still set; invoiceArrived()
    // carries the job on.
    if (job.order && !job.invoice && !job.withoutInvoice && invoicesOffered())
        return fetchInvoice(job);

    ReceiptFacts facts;
    facts.cashierContact = QSettings().value(u"contact"_s).toString();
    facts.printedAt = job.printedAt;
    facts.copy = job.copy;
    const Receipt receipt = job.invoice ? receiptFor(settings, *job.invoice, facts)
                                        : receiptFor(settings, job.order.get(), facts);

    using Kind = PrinterSettings::Kind;
    switch (settings.kind) {
    case Kind::EscPosNetwork:
    case Kind::EscPosDevice: {
        // The drawer opens for the cash of a new sale, not for a reprint or a test. A sale split
        // over several tenders took cash when its invoice names a cash tender.
        const auto cashTender = [](const InvoiceTender &t) { return t.type == u"cash"; };
        // A bill paid with several tenders has the pay type "split", which does not match "cash",
        // so the invoice's tenders are searched too. Split into cash and a card it counts as cash
        // taken; without an invoice the pay type alone decides.
        const bool tookCash =
            job.order && (job.order->payType() == u"cash" ||
                          (job.invoice && std::any_of(job.invoice->tenders.begin(),
                                                      job.invoice->tenders.end(), cashTender)));
        // A retry of a failed first print keeps copy false, so it still asks for the drawer to
        // open.
        const bool kick = settings.drawerKick && !job.copy && tookCash;
        const QByteArray bytes = EscPosEncoder::encode(receipt, kick);
        // The sinks report back later, when this object may be gone; the guarded pointer turns
        // such a late call into nothing.
        auto done = [self = QPointer(this)](const QString &problem) {
            if (self)
                self->finish(problem);
        };
        if (settings.kind == Kind::EscPosNetwork)
            ReceiptSinks::sendOverTcp(settings.address, quint16(settings.port), bytes,
                                      m_takeTimeoutMs, this, done);
        else
            ReceiptSinks::writeToDevice(settings.device, bytes, m_takeTimeoutMs, this, done);
        return;
    }
    case Kind::System:
        return printOnSystemPrinter(receipt, settings, job.interactive);
    case Kind::Pdf:
        return saveAsPdf(receipt, settings, job);
    }
}

void ReceiptPrintState::printOnSystemPrinter(const Receipt &receipt,
                                             const PrinterSettings &settings, bool interactive)
{
    // Asked first, so a machine without printers gets a clear reason and no dialog.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        return finish(u"no system printer is set up"_s);
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(u"Receipt"_s);
    // Holds its own copy of the receipt, because with the dialog it runs after this method has
    // returned. Painting does not depend on this object; just the report to finish() does.
    auto printOn = [self = QPointer(this), receipt, a4 = settings.a4](QPrinter &target) {
        const bool ok = ReceiptPainter::paint(receipt, target, a4);
        if (self)
            self->finish(ok ? QString() : u"the system printer did not start"_s);
    };
    // A cashier who pressed "Print " chooses the printer; a print after a bill goes to the
    // default one. The dialog needs the widgets application, which the tests do not run.
    if (!interactive || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        printOn(*printer);
        return;
    }
    auto *dialog = new QPrintDialog(printer.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog has a plain pointer to the printer, so the shared pointer captured here is what
    // keeps the printer alive once this method returns. Cancelling goes through finish() as well,
    // since the busy flag would otherwise stay set and block later prints.
    connect(dialog, &QDialog::finished, this, [this, dialog, printer, printOn](int result) {
        Q_UNUSED(dialog);
        if (result == QDialog::Accepted)
            printOn(*printer);
        else
            finish(u"printing was cancelled"_s);
    });
    dialog->open();
}

void ReceiptPrintState::saveAsPdf(const Receipt &receipt, const PrinterSettings &settings,
                                  const Job &job)
{
    // mkpath() also succeeds when the folder already exists, so just a folder that cannot be
    // created ends the job.
    if (!QDir().mkpath(settings.pdfFolder))
        return finish(u"the folder %1 cannot be made"_s.arg(settings.pdfFolder));
    // The sale number comes from the back end: only its plain characters make the file name.
    static const QRegularExpression unsafe(u"[^A-Za-z0-9_-]"_s);
    QString name = job.order ? job.order->saleNo() : u"test-page"_s;
    name.replace(unsafe, u"_"_s);
    // A copy of sale "S/12 3" becomes receipt-S_12_3-copy.pdf. The sale's part is cut to 60
    // characters to bound the length of the file name.
    const QString path =
        QDir(settings.pdfFolder)
            .filePath(u"receipt-%1%2.pdf"_s.arg(name.left(60), job.copy ? u"-copy"_s : QString()));
    // Fonts and file writing stay off the user-interface thread.
    ReceiptSinks::inBackground(
        [receipt, path, a4 = settings.a4] { return ReceiptPainter::writePdf(receipt, path, a4); },
        this,
        [self = QPointer(this), path](const QString &problem) {
            if (self)
                self->finish(problem, u"Receipt saved: %1"_s.arg(QDir::toNativeSeparators(path)));
        });
}

void ReceiptPrintState::finish(const QString &problem, const QString &doneText)
{
    // Cleared before the outcome is announced, so a slot connected directly to printed or
    // failureChanged can already start the next print.
    setBusy(false);
    if (problem.isEmpty()) {
        if (m_job && m_job->order)
            m_printedSales.insert(m_job->order->saleNo());
        Q_EMIT printed(doneText);
        return;
    }
    qCInfo(lcReceipts) << "receipt not printed:" << problem;
    m_failure = notPrintedPrefix + problem;
    Q_EMIT failureChanged();
}

void ReceiptPrintState::setBusy(bool busy)
{
    // The second run() after an invoice fetch finds the flag already set, so listeners see one
    // busyChanged at the start of a job and one at its end.
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}
