/*
 * Reads the scanner preferences from QSettings in the constructor, replacing unusable values with
 * defaults.
 */
#include "scanner_settings.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QSettings>

ScannerSettings::ScannerSettings(QObject *parent) : QObject(parent)
{
    const QSettings settings;
    m_suffix = suffixFromText(settings.value(QStringLiteral("scanner/suffix")).toString());
    bool ok = false;
    const int gap = settings.value(QStringLiteral("scanner/maxGapMs")).toInt(&ok);
    // A missing or non-numeric value leaves ok false and the default 40 in place; 5 and 500 are
    // accepted, 4 and 501 are not.
    if (ok && gap >= minGapMs && gap <= maxGapLimitMs)
        m_maxGapMs = gap;
    m_mute = settings.value(QStringLiteral("scanner/mute"), false).toBool();
    m_camera = settings.value(QStringLiteral("scanner/camera"), false).toBool();
}

ScannerSettings::Suffix ScannerSettings::suffixFromText(const QString &text)
{
    const QString value = text.trimmed().toLower();
    if (value == u"tab")
        return Suffix::Tab;
    if (value == u"none")
        return Suffix::None;
    // Missing, empty and unknown texts end here too, besides "enter" itself.
    return Suffix::Enter;
}

bool ScannerSettings::cameraAvailable() const
{
    return !QMediaDevices::videoInputs().isEmpty();
}
