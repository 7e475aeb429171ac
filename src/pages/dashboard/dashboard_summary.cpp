/*
 * Asks the back end for the sales summary, keeps the latest outcome and shapes it for the tiles,
 * the hourly chart and the product list. The timer, a replaced service or the page becoming active
 * can lead to refresh(), which either asks or clears. A reply goes through answered() to
 * setFigures(), the one place that writes m_figures and signals the views. The view getters work
 * from m_figures at each call and store nothing of their own.
 */
#include "dashboard_summary.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDashboard, "tillwise.dashboard")

using namespace Qt::StringLiterals;

DashboardSummaryState::DashboardSummaryState(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(defaultRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &DashboardSummaryState::refresh);
}

void DashboardSummaryState::setNetwork(NetworkUtils *network)
{
    if (m_network == network)
        return;
    m_network = network;
    Q_EMIT servicesChanged();
    // While the dashboard is hidden a new service is not asked; setActive(true) does that later.
    if (m_active)
        restart();
}

void DashboardSummaryState::setCapabilities(Capabilities *capabilities)
{
    if (m_capabilities == capabilities)
        return;
    if (m_capabilities)
        disconnect(m_capabilities, nullptr, this, nullptr);
    m_capabilities = capabilities;
    // The extras are asked for at sign-in and may arrive after the dashboard shows; a sign-out
    // forgets them, and with them the figures.
    if (capabilities)
        connect(capabilities, &Capabilities::changed, this, [this] {
            // A hidden dashboard ignores a change that leaves the summary on offer, but one that
            // withdraws it must still get through to refresh(), which then clears the old figures.
            if (m_active || !offered())
                restart();
        });
    Q_EMIT servicesChanged();
    if (m_active)
        restart();
}

void DashboardSummaryState::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active)
        restart();
    else
        m_timer.stop();
    Q_EMIT activeChanged();
}

void DashboardSummaryState::setRefreshInterval(int ms)
{
    // A zero interval would make the timer fire without pause, so it is refused along with
    // negative ones and the old interval stays.
    if (ms <= 0 || ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    Q_EMIT activeChanged();
}

bool DashboardSummaryState::offered() const
{
    return m_network && m_capabilities && m_capabilities->summary();
}

void DashboardSummaryState::restart()
{
    if (m_active)
        m_timer.start();
    refresh();
}

void DashboardSummaryState::refresh()
{
    // The number goes up even when nothing can be asked, so an answer still on its way from before
    // a sign-out cannot bring the cleared figures back.
    const quint64 question = ++m_asked;
    if (!offered()) {
        // Nothing was asked, so refreshed() is not emitted on this path.
        setFigures(std::nullopt);
        return;
    }
    m_network->getSummary(this, [this, question](const NetworkUtils::Raw &outcome) {
        if (question == m_asked)
            answered(outcome);
    });
}

void DashboardSummaryState::answered(const NetworkUtils::Raw &outcome)
{
    std::optional<SummaryModel> figures;
    if (!outcome.hasValue()) {
        qCWarning(lcDashboard) << "no figures: the back end could not be asked:"
                               << outcome.reason();
    } else if (const RawResponse &answer = outcome.value();
               answer.statusCode < 200 || answer.statusCode > 299) {
        qCWarning(lcDashboard) << "no figures: the back end answered" << answer.statusCode
                               << answer.body.left(200);
    } else {
        QString why = u"the answer is not JSON"_s;
        const auto &body = answer.json;
        figures = body ? SummaryModel::fromJson(*body, &why) : std::nullopt;
        if (!figures)
            qCWarning(lcDashboard) << "no figures: the answer cannot be read:" << why;
    }
    const bool ok = figures.has_value();
    // A failed answer passes an empty value here and so removes the figures of an earlier good
    // one.
    setFigures(std::move(figures));
    Q_EMIT refreshed(ok);
}

void DashboardSummaryState::setFigures(std::optional<SummaryModel> figures)
{
    // Empty to empty is the one case kept quiet; new figures are signalled even when they equal
    // the old.
    if (!m_figures && !figures)
        return;
    m_figures = std::move(figures);
    Q_EMIT figuresChanged();
}

QString DashboardSummaryState::moneyText(Money amount)
{
    return u"Rs. "_s + amount.toString();
}

QStringList DashboardSummaryState::tileValues() const
{
    if (!m_figures)
        return QStringList(6, noFigure);
    const SummaryModel &f = *m_figures;
    return {QString::number(f.todayOrders), moneyText(f.todaySale),
            QString::number(f.items),       QString::number(f.categories),
            QString::number(f.monthOrders), moneyText(f.monthSale)};
}

namespace {

/// The chart spans from the highest hour down to the lowest, and always takes in zero.
std::pair<qint64, qint64> hourlyRange(const std::optional<SummaryModel> &figures)
{
    // Both ends start at zero, so hours that are all positive still give a low of 0. Hours of 300
    // and -100 paise give 300 and -100.
    qint64 high = 0, low = 0;
    if (figures) {
        for (Money m : figures->hourly) {
            high = std::max(high, m.paise());
            low = std::min(low, m.paise());
        }
    }
    return {high, low};
}

} // namespace

qreal DashboardSummaryState::hourlyBaseline() const
{
    const auto [high, low] = hourlyRange(m_figures);
    // The two ends are equal only when both are zero, and the zero line then lies at the bottom
    // without a division by zero. With 300 and -100 it lies at 300 / 400 = 0.75 from the top.
    return high == low ? 1.0 : qreal(high) / qreal(high - low);
}

QVariantList DashboardSummaryState::hourlyForView() const
{
    const auto [high, low] = hourlyRange(m_figures);
    QVariantList bars;
    // Without figures there are still bars for all hours, with a share of 0 and the dash as text,
    // so the chart keeps its shape.
    for (int h = 0; h < SummaryModel::hours; ++h) {
        const Money amount = m_figures ? m_figures->hourly[size_t(h)] : Money();
        bars.append(QVariantMap{
            {u"hour"_s, h},
            {u"label"_s, u"%1"_s.arg(h, 2, 10, QLatin1Char('0'))},
            {u"amount"_s, QVariant::fromValue(amount)},
            {u"text"_s, m_figures ? moneyText(amount) : noFigure},
            {u"share"_s, high == low ? 0.0 : qreal(amount.paise()) / qreal(high - low)},
        });
    }
    return bars;
}

QVariantList DashboardSummaryState::topProductsForView() const
{
    QVariantList products;
    if (!m_figures)
        return products;
    const auto shown = std::min<qsizetype>(topProductsShown, m_figures->topProducts.size());
    for (qsizetype i = 0; i < shown; ++i) {
        const TopProductModel &p = m_figures->topProducts[i];
        products.append(QVariantMap{
            {u"rank"_s, int(i + 1)},
            {u"name"_s, p.name},
            {u"quantity"_s, p.quantity},
            {u"amount"_s, QVariant::fromValue(p.amount)},
            {u"text"_s, moneyText(p.amount)},
        });
    }
    return products;
}
