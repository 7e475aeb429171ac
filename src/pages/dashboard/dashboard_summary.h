#pragma once

#include "models/summary_model.h"
#include "utils/capabilities.h"
#include "utils/network_utils.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The dashboard's figures from a back end that offers them ("summary"): asked for when the
/// dashboard shows and again every minute while it does. Without the extra, or when an answer
/// fails or cannot be trusted, there are no figures and every value reads "—"; a failure is
/// logged, never shown, since the next refresh may well bring them.
class DashboardSummaryState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NetworkUtils *network READ network WRITE setNetwork NOTIFY servicesChanged)
    Q_PROPERTY(
        Capabilities *capabilities READ capabilities WRITE setCapabilities NOTIFY servicesChanged)
    /// True while the dashboard shows: asks at once, then every `refreshInterval` ms.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(
        int refreshInterval READ refreshInterval WRITE setRefreshInterval NOTIFY activeChanged)
    Q_PROPERTY(bool hasFigures READ hasFigures NOTIFY figuresChanged)
    /// The six tile values in the tiles' order of creation: today's orders, today's sale, items,
    /// categories, monthly orders, monthly sale.
    Q_PROPERTY(QStringList tileValues READ tileValues NOTIFY figuresChanged)
    /// 24 bars, one an hour from 00:00: `hour`, `label` ("09"), `amount` (money), `text`, and
    /// `share`, the bar's length as a part of the chart's span (below zero for a negative hour).
    Q_PROPERTY(QVariantList hourly READ hourlyForView NOTIFY figuresChanged)
    /// Where the zero line lies, as a part of the chart's height from its top.
    Q_PROPERTY(qreal hourlyBaseline READ hourlyBaseline NOTIFY figuresChanged)
    /// The day's best products, at most five: `rank`, `name`, `quantity`, `amount`, `text`.
    Q_PROPERTY(QVariantList topProducts READ topProductsForView NOTIFY figuresChanged)

public:
    static constexpr int defaultRefreshMs = 60'000;
    static constexpr int topProductsShown = 5;
    static inline const QString noFigure = QStringLiteral("\u2014");

    explicit DashboardSummaryState(QObject *parent = nullptr);

    [[nodiscard]] NetworkUtils *network() const { return m_network; }
    void setNetwork(NetworkUtils *network);
    [[nodiscard]] Capabilities *capabilities() const { return m_capabilities; }
    void setCapabilities(Capabilities *capabilities);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] int refreshInterval() const { return m_timer.interval(); }
    void setRefreshInterval(int ms);

    [[nodiscard]] bool hasFigures() const { return m_figures.has_value(); }
    [[nodiscard]] const std::optional<SummaryModel> &figures() const { return m_figures; }
    [[nodiscard]] QStringList tileValues() const;
    [[nodiscard]] qreal hourlyBaseline() const;

    /// How the dashboard writes an amount.
    [[nodiscard]] static QString moneyText(Money amount);

    /// Asks now when the back end offers the figures; otherwise clears them.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void servicesChanged();
    void activeChanged();
    void figuresChanged();
    /// Each answer, once read (for tests and diagnostics): whether it brought figures.
    void refreshed(bool ok);

private:
    [[nodiscard]] bool offered() const;
    /// Starts over: asks now and times the next refresh from here.
    void restart();
    void answered(const NetworkUtils::Raw &outcome);
    void setFigures(std::optional<SummaryModel> figures);
    [[nodiscard]] QVariantList hourlyForView() const;
    [[nodiscard]] QVariantList topProductsForView() const;

    QPointer<NetworkUtils> m_network;
    QPointer<Capabilities> m_capabilities;
    QTimer m_timer;
    bool m_active = false;
    /// Counts the questions asked, so that an answer to an older one is dropped.
    quint64 m_asked = 0;
    std::optional<SummaryModel> m_figures;
};
