#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The till's scanner preferences, read once when made. A value that makes no sense falls back to
/// its default rather than turning the scanner off.
///
/// - `scanner/suffix`: what a keyboard-wedge scanner sends after the code: enter, tab or none
///   (default enter).
/// - `scanner/maxGapMs`: the longest pause between two characters of one scan (default 40).
/// - `scanner/mute`: no confirmation sounds (default false).
/// - `scanner/camera`: offer the camera scan on platforms other than Android (default false).
class ScannerSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Suffix suffix MEMBER m_suffix CONSTANT)
    Q_PROPERTY(int maxGapMs MEMBER m_maxGapMs CONSTANT)
    Q_PROPERTY(bool mute MEMBER m_mute CONSTANT)
    Q_PROPERTY(bool camera MEMBER m_camera CONSTANT)
    /// The machine has a camera to scan with. Asked on first read: it loads the media back end.
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable CONSTANT)

public:
    enum class Suffix
    {
        Enter,
        Tab,
        None
    };
    Q_ENUM(Suffix)

    static constexpr int defaultMaxGapMs = 40;
    static constexpr int minGapMs = 5;
    static constexpr int maxGapLimitMs = 500;

    explicit ScannerSettings(QObject *parent = nullptr);

    [[nodiscard]] Suffix suffix() const { return m_suffix; }
    [[nodiscard]] int maxGapMs() const { return m_maxGapMs; }
    [[nodiscard]] bool mute() const { return m_mute; }
    [[nodiscard]] bool camera() const { return m_camera; }
    [[nodiscard]] bool cameraAvailable() const;

    [[nodiscard]] static Suffix suffixFromText(const QString &text);

private:
    Suffix m_suffix = Suffix::Enter;
    int m_maxGapMs = defaultMaxGapMs;
    bool m_mute = false;
    bool m_camera = false;
};
