/*
 * Holds one day report plus two separate outcomes, the X fetch's failure and the fate of the last
 * Z, and turns the report into a title and text tables for QML. Requests go out in reload() and
 * takeZ(); their answers come back through xArrived() and zArrived(), which update the members
 * first and then emit changed(). Both kinds of answer write m_report, so taking a Z blocks new X
 * fetches and makes the answer of a running one stale.
 */
#include "reports.h"

#include "printing/receipt.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReports, "tillwise.reports")

using namespace Qt::StringLiterals;

namespace {

QString rupees(Money amount)
{
    return u"Rs. "_s + amount.toString();
}

/// "TW/0001 – TW/0042", one number alone, or "—" for none.
QString range(const QString &first, const QString &last)
{
    // Only `first` decides whether there is a range at all; equal ends print once, so "TW/0007"
    // twice gives "TW/0007".
    if (first.isEmpty())
        return u"\u2014"_s;
    return first == last ? first : first + u" \u2013 "_s + last;
}

QVariantMap section(const QString &title, const QStringList &columns, const QVariantList &rows)
{
    return {{u"title"_s, title}, {u"columns"_s, columns}, {u"rows"_s, rows}};
}

} // namespace

ReportsPageState::ReportsPageState(QObject *parent) : QObject(parent) {}

void ReportsPageState::setNetwork(NetworkUtils *network)
{
    if (m_network == network)
        return;
    m_network = network;
    Q_EMIT networkChanged();
}

void ReportsPageState::reload()
{
    // The QPointer turns null when the network object is destroyed, so it is tested on each call.
    // No X may start while a Z is being taken, since its answer would overwrite m_report.
    if (!m_network || m_takingZ)
        return;
    // Each fetch takes the next number and its callback keeps it. If fetch 5 is still running when
    // fetch 6 starts, answer 5 no longer equals m_asked and is dropped.
    const quint64 question = ++m_asked;
    m_loading = true;
    Q_EMIT changed();
    m_network->getXReport(this, [this, question](const NetworkUtils::Raw &outcome) {
        if (question == m_asked)
            xArrived(outcome);
    });
}

void ReportsPageState::xArrived(const NetworkUtils::Raw &outcome)
{
    m_loading = false;
    // Stays empty on each failing path below; whatever it holds at the end replaces m_report.
    std::optional<DayReport> report;
    if (!outcome.hasValue()) {
        qCInfo(lcReports) << "X report not fetched:" << outcome.reason();
        m_failureText = outcome.fault() == NetworkFault::TimedOut
                            ? u"The back end did not send the X report in time."_s
                            : u"The X report could not be fetched from the back end."_s;
    } else if (const RawResponse &answer = outcome.value();
               answer.statusCode < 200 || answer.statusCode > 299) {
        // Any status outside 200 to 299 ends here, and the logged body is cut to keep the log line
        // short.
        qCInfo(lcReports) << "X report refused:" << answer.statusCode << answer.body.left(200);
        m_failureText =
            u"The back end did not give the X report (HTTP %1)."_s.arg(answer.statusCode);
    } else {
        // This wording serves an answer without a JSON body, for which fromJson() is not called.
        QString why = u"the answer is not JSON"_s;
        const auto &body = answer.json;
        report = body ? DayReport::fromJson(*body, &why) : std::nullopt;
        // A report that reads well but is of the wrong kind is dropped like an unreadable one.
        if (report && report->kind != DayReport::Kind::X) {
            why = u"it is not an X report"_s;
            report.reset();
        }
        if (!report) {
            qCWarning(lcReports) << "X report unreadable:" << why;
            m_failureText = u"The back end's X report cannot be read: "_s + why;
        }
    }
    if (report)
        m_failureText.clear();
    // A failed fetch therefore also takes away the report shown before, even a Z, and leaves only
    // the failure text.
    m_report = std::move(report);
    Q_EMIT changed();
}

void ReportsPageState::takeZ()
{
    if (!m_network || m_takingZ)
        return;
    ++m_asked; // an X still on its way must not replace the Z
    // The X answer made stale above never reaches xArrived(), which would otherwise clear this
    // flag, so it is cleared here.
    m_loading = false;
    m_takingZ = true;
    // The outcome of an earlier Z goes at once, while m_report stays, so the page keeps its report
    // during the wait.
    m_zText.clear();
    m_zFailed = false;
    Q_EMIT changed();
    m_network->takeZReport(this,
                           [this](const NetworkUtils::Decoded &outcome) { zArrived(outcome); });
}

void ReportsPageState::zArrived(const NetworkUtils::Decoded &outcome)
{
    m_takingZ = false;
    // Failure is assumed first and only a readable Z report takes it back, so a new branch counts
    // as failed unless it says otherwise.
    m_zFailed = true;
    if (outcome.isRefused()) {
        const Json &answer = outcome.refusedAnswer();
        // value() is asked only of an object; any other JSON gives an empty code and, without a
        // reason, the general wording below.
        const std::string code = answer.is_object() ? answer.value("error", std::string()) : "";
        // The back end's own words where it gave some: they name the day that is open now.
        QString why = outcome.reason();
        if (why.isEmpty())
            why = code == "day_closed"  ? u"today's business day is closed already."_s
                  : code == "forbidden" ? u"a Z report needs a manager."_s
                                        : u"the back end did not take the Z report."_s;
        m_zText = u"Refused: "_s + why;
        qCInfo(lcReports) << "Z refused:" << QString::fromStdString(code) << outcome.reason();
    } else if (!outcome.hasValue()) {
        qCInfo(lcReports) << "Z not answered:" << outcome.reason();
        // Here, as after a refusal, m_report is left alone, so an X already on the page stays.
        m_zText = u"The back end did not answer, so the day may or may not be closed. Take the Z "
                  u"report again: a day is never closed twice."_s;
    } else {
        QString why;
        auto report = DayReport::fromJson(outcome.value(), &why);
        if (report && report->kind != DayReport::Kind::Z) {
            why = u"it is not a Z report"_s;
            report.reset();
        }
        if (report) {
            m_zFailed = false;
            // The text is built before the report is moved into m_report, because its number and
            // date are read from the local one.
            m_zText = u"Z report No. %1 taken: the business day of %2 is closed."_s.arg(report->zNo)
                          .arg(report->date);
            m_report = std::move(report);
            // An earlier X failure no longer applies once a report shows.
            m_failureText.clear();
        } else {
            qCWarning(lcReports) << "Z report unreadable:" << why;
            m_zText = u"The back end closed the day, but its Z report cannot be read: "_s + why;
        }
    }
    Q_EMIT changed();
}

QString ReportsPageState::title() const
{
    if (!m_report)
        return {};
    if (m_report->kind == DayReport::Kind::Z)
        return u"Z report No. %1 \u2014 %2"_s.arg(m_report->zNo).arg(m_report->date);
    return u"X report \u2014 %1"_s.arg(m_report->date);
}

// Builds the tables anew from m_report on each read. Cells are finished strings, and a row must
// list them in the order of its section's headings.
QVariantList ReportsPageState::sections() const
{
    if (!m_report)
        return {};
    const DayReport &r = *m_report;
    // Wrapping the cells in one QVariant keeps a row a single element of its table.
    const auto row = [](std::initializer_list<QString> cells) {
        return QVariant(QStringList(cells));
    };

    QVariantList day{
        row({u"Issued"_s, r.issuedAt}),
        row({u"Invoices"_s, range(r.firstInvoiceNo, r.lastInvoiceNo)}),
        row({u"Credit notes"_s, range(r.firstCreditNoteNo, r.lastCreditNoteNo)}),
        row({u"Bills"_s, QString::number(r.bills)}),
        row({u"Returns"_s, QString::number(r.returnCount)}),
        row({u"Cancelled drafts"_s, QString::number(r.cancelled)}),
    };
    QVariantList totals{
        row({u"Gross sales"_s, rupees(r.grossSales)}),
        row({u"Discounts"_s, rupees(r.discounts)}),
        row({u"Returns"_s, rupees(r.returns)}),
        row({u"Net"_s, rupees(r.net)}),
    };
    QVariantList tenders;
    // The tender names come from the same function the printed receipt uses, so page and paper
    // agree.
    for (const DayReportTender &t : r.byTender)
        tenders.append(
            row({Receipt::payTypeName(t.type), rupees(t.sales), rupees(t.refunds), rupees(t.net)}));
    QVariantList rates;
    for (const DayReportRate &g : r.byGstRate)
        rates.append(row({g.gstRate + u" %"_s, rupees(g.taxable), rupees(g.cgst), rupees(g.sgst),
                          rupees(g.igst)}));
    QVariantList cashiers;
    for (const DayReportCashier &c : r.byCashier)
        cashiers.append(
            row({c.cashier.isEmpty() ? u"\u2014"_s : c.cashier, QString::number(c.bills),
                 rupees(c.sales), QString::number(c.returns), rupees(c.refunds), rupees(c.net)}));
    QVariantList shifts;
    for (const DayReportShift &s : r.openShifts)
        shifts.append(row({s.till, s.cashier, s.openedAt}));

    QVariantList out{
        section(u"Day"_s, {}, day),
        section(u"Sales"_s, {}, totals),
        section(u"By tender"_s, {u"Tender"_s, u"Sales"_s, u"Refunds"_s, u"Net"_s}, tenders),
        section(u"By GST rate"_s, {u"Rate"_s, u"Taxable"_s, u"CGST"_s, u"SGST"_s, u"IGST"_s},
                rates),
        section(u"By cashier"_s,
                {u"Cashier"_s, u"Bills"_s, u"Sales"_s, u"Returns"_s, u"Refunds"_s, u"Net"_s},
                cashiers),
    };
    // The other sections appear even without rows; this one only when a shift is still open.
    if (!shifts.isEmpty())
        out.append(section(u"Open shifts"_s, {u"Till"_s, u"Cashier"_s, u"Opened"_s}, shifts));
    return out;
}
