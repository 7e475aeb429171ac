#pragma once

#include <QObject>
#include <QPointer>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

class QVideoFrame;
class QImage;

/// Reads codes from a camera's frames off the user-interface thread. While one frame is being
/// decoded the frames that arrive are dropped, so a slow decoder never builds a queue. After the
/// first code found it stops until `reset()`.
class CameraScanReader : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The sink of the camera view's VideoOutput.
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit CameraScanReader(QObject *parent = nullptr);

    [[nodiscard]] QVideoSink *videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink *sink);
    [[nodiscard]] bool busy() const { return m_busy; }

    /// Hands a frame to the decoder unless it is busy or a code was found; true when taken.
    bool offer(const QVideoFrame &frame);
    /// The same for a picture (tests, still images).
    bool offer(const QImage &image);
    /// Reads again after a code was found.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void found(const QString &code);
    void videoSinkChanged();
    void busyChanged();

private:
    template <typename Source> bool start(Source source);
    void finish(const QString &code);

    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_frames;
    bool m_busy = false;
    bool m_done = false;
};
