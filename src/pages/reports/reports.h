#pragma once

#include "models/day_report.h"
#include "utils/network_utils.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// The reports page: the X report of the business day so far, and the Z report that closes it.
/// The X is fetched when the page opens and on request; the Z is taken only on request, after the
/// cashier has confirmed it, and its document then takes the X's place. A refused Z (the day is
/// closed already, or it needs a manager) is told as refused, never as done; a Z whose answer never
/// came may be taken again with the same key, so the day is never closed twice.
class ReportsPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NetworkUtils *network READ network WRITE setNetwork NOTIFY networkChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool takingZ READ takingZ NOTIFY changed)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY changed)
    /// "X report" or "Z report No. 3", with the business date.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    /// The report as tables: `title`, `columns` (headings, empty for label-value rows) and `rows`
    /// (each a list of cells).
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    /// Why no report shows (a failed fetch); empty otherwise.
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    /// What became of the last Z asked for; empty before one is asked.
    Q_PROPERTY(QString zText READ zText NOTIFY changed)
    /// Whether that Z was refused or failed, rather than taken.
    Q_PROPERTY(bool zFailed READ zFailed NOTIFY changed)

public:
    explicit ReportsPageState(QObject *parent = nullptr);

    [[nodiscard]] NetworkUtils *network() const { return m_network; }
    void setNetwork(NetworkUtils *network);
    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool takingZ() const { return m_takingZ; }
    [[nodiscard]] bool hasReport() const { return m_report.has_value(); }
    [[nodiscard]] const std::optional<DayReport> &report() const { return m_report; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QVariantList sections() const;
    [[nodiscard]] QString failureText() const { return m_failureText; }
    [[nodiscard]] QString zText() const { return m_zText; }
    [[nodiscard]] bool zFailed() const { return m_zFailed; }

    /// Fetches the X report.
    Q_INVOKABLE void reload();
    /// Takes the Z report; the view asks the cashier first.
    Q_INVOKABLE void takeZ();

Q_SIGNALS:
    void networkChanged();
    void changed();

private:
    void xArrived(const NetworkUtils::Raw &outcome);
    void zArrived(const NetworkUtils::Decoded &outcome);

    QPointer<NetworkUtils> m_network;
    bool m_loading = false;
    bool m_takingZ = false;
    /// Counts the X fetches, so that an older one's answer is dropped.
    quint64 m_asked = 0;
    std::optional<DayReport> m_report;
    QString m_failureText;
    QString m_zText;
    bool m_zFailed = false;
};
