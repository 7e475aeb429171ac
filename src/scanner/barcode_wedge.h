#pragma once

#include "scanner_settings.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

/// Tells a keyboard-wedge barcode scanner from a person typing, on the window it watches.
///
/// A scanner types its code's characters a few milliseconds apart and ends with its suffix. Every
/// character key is held back while it might start or continue such a burst: at least `minLength`
/// characters, each within `maxGapMs` of the one before (by the key events' own timestamps), ended
/// by the suffix within the same gap make a scan, and none of them reaches the focused item. As
/// soon as the run is known to be typing (a longer pause, another key, too few characters before
/// the suffix) the held keys are sent on to the window in their order, so the field gets exactly
/// what was typed, only up to two gaps later.
///
/// With the suffix "none" a run of at least `minLength` characters ends as a scan once no key has
/// come for two gaps.
class BarcodeWedge : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The window whose keys are watched; the filter is on it only while `active`.
    Q_PROPERTY(QObject *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(ScannerSettings::Suffix suffix READ suffix WRITE setSuffix NOTIFY settingsChanged)
    Q_PROPERTY(int maxGapMs READ maxGapMs WRITE setMaxGapMs NOTIFY settingsChanged)

public:
    static constexpr int minLength = 6;

    /// Suffix and gap come from the scanner settings.
    explicit BarcodeWedge(QObject *parent = nullptr);
    ~BarcodeWedge() override;

    [[nodiscard]] QObject *target() const { return m_target; }
    void setTarget(QObject *target);
    [[nodiscard]] bool active() const { return m_active; }
    void setActive(bool active);
    [[nodiscard]] ScannerSettings::Suffix suffix() const { return m_suffix; }
    void setSuffix(ScannerSettings::Suffix suffix);
    [[nodiscard]] int maxGapMs() const { return m_maxGapMs; }
    void setMaxGapMs(int ms);

Q_SIGNALS:
    void scanned(const QString &code);
    void targetChanged();
    void activeChanged();
    void settingsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct HeldKey
    {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        quint32 scanCode;
        quint32 virtualKey;
        quint32 nativeModifiers;
        quint64 timestamp;
    };

    bool keyPressed(const QKeyEvent &event);
    bool keyReleased(const QKeyEvent &event);
    [[nodiscard]] bool isSuffix(const QKeyEvent &event) const;
    [[nodiscard]] quint64 timeOf(const QKeyEvent &event) const;
    void hold(const QKeyEvent &event);
    /// No key came for two gaps: a scan when no suffix is expected, typing otherwise.
    void quiet();
    void scan();
    /// Sends the held keys on, as typed.
    void release();
    void attach();
    void detach();

    QPointer<QObject> m_target;
    bool m_active = false;
    bool m_filtering = false;
    ScannerSettings::Suffix m_suffix;
    int m_maxGapMs;
    QList<HeldKey> m_held;
    QString m_code;
    quint64 m_lastPress = 0;
    /// The suffix key of a scan, whose release must not reach the window either.
    int m_swallowRelease = 0;
    bool m_releasing = false;
    QTimer m_quiet;
    QElapsedTimer m_clock;
};
