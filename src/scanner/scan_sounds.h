#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class QSoundEffect;

/// The two short sounds of a scan: one when the item went on the order, another when it did not.
/// Silent when muted or when the machine has no audio output; a sound that cannot play is skipped
/// without a word, never waited for.
class ScanSounds : public QObject
{
    Q_OBJECT

public:
    static inline const QUrl okSound =
        QUrl(QStringLiteral("qrc:/Tillwise/assets/sounds/scan_ok.wav"));
    static inline const QUrl failSound =
        QUrl(QStringLiteral("qrc:/Tillwise/assets/sounds/scan_fail.wav"));

    /// Muted by the `scanner/mute` setting.
    explicit ScanSounds(QObject *parent = nullptr);

    [[nodiscard]] bool muted() const { return m_muted; }
    void setMuted(bool muted) { m_muted = muted; }

    void play(bool ok);

Q_SIGNALS:
    /// Which sound was asked for, whether or not a device could play it.
    void requested(bool ok);

private:
    QSoundEffect *effect(bool ok);

    bool m_muted = false;
    /// Made on first use: nothing touches the audio system until a scan needs it.
    QPointer<QSoundEffect> m_ok;
    QPointer<QSoundEffect> m_fail;
    bool m_checkedOutput = false;
    bool m_hasOutput = false;
};
