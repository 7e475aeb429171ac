/*
 * Plays a confirmation or failure sound after a scan. play() announces the request first, then
 * asks effect() for a sound that is created on first use and kept; a null answer means silence.
 * The output check and load errors share one flag.
 */
#include "scan_sounds.h"

#include "scanner_settings.h"

#include <QAudioDevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QSoundEffect>

Q_LOGGING_CATEGORY(lcScanSounds, "tillwise.scanner.sound")

ScanSounds::ScanSounds(QObject *parent) : QObject(parent), m_muted(ScannerSettings().mute()) {}

void ScanSounds::play(bool ok)
{
    Q_EMIT requested(ok);
    if (m_muted)
        return;
    if (QSoundEffect *sound = effect(ok))
        sound->play();
}

QSoundEffect *ScanSounds::effect(bool ok)
{
    if (!m_checkedOutput) {
        // Outputs are listed once, so a device plugged in later goes unnoticed.
        m_checkedOutput = true;
        m_hasOutput = !QMediaDevices::audioOutputs().isEmpty();
        if (!m_hasOutput)
            qCInfo(lcScanSounds) << "no audio output: scans stay silent";
    }
    if (!m_hasOutput)
        return nullptr;
    QPointer<QSoundEffect> &slot = ok ? m_ok : m_fail;
    if (!slot) {
        slot = new QSoundEffect(this);
        slot->setSource(ok ? okSound : failSound);
        slot->setVolume(0.6f);
        // A sound that cannot be loaded or played is dropped for good, quietly.
        connect(slot, &QSoundEffect::statusChanged, this, [this, ok] {
            QPointer<QSoundEffect> &s = ok ? m_ok : m_fail;
            if (s && s->status() == QSoundEffect::Error) {
                qCInfo(lcScanSounds) << "scan sound unavailable:" << s->source();
                // Either sound failing silences both, as effect() tests this flag before it looks
                // at a slot.
                m_hasOutput = false;
            }
        });
    }
    return slot;
}
