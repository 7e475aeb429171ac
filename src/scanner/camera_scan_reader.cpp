/*
 * Hands video frames or still images to a barcode decoder on the global thread pool, one at a
 * time, and announces the first code read. Both offer() overloads wrap their input in a callable
 * for start(); the worker runs it, decodes, and posts the result to finish() through the
 * application's event loop. The worker touches neither m_busy nor m_done, so they carry no lock,
 * and offer() and reset() belong on the application's thread.
 */
#include "camera_scan_reader.h"

#include "barcode_decoder.h"

#include <QCoreApplication>
#include <QImage>
#include <QRunnable>
#include <QThreadPool>
#include <QVideoFrame>
#include <QVideoSink>

CameraScanReader::CameraScanReader(QObject *parent) : QObject(parent) {}

void CameraScanReader::setVideoSink(QVideoSink *sink)
{
    if (m_sink == sink)
        return;
    // The handle is empty on the first call, and disconnecting it then does nothing.
    disconnect(m_frames);
    m_sink = sink;
    if (sink)
        m_frames = connect(sink, &QVideoSink::videoFrameChanged, this,
                           [this](const QVideoFrame &frame) { offer(frame); });
    Q_EMIT videoSinkChanged();
}

bool CameraScanReader::offer(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return false;
    // Converted on the worker too: mapping and converting a frame is much of the cost.
    return start([frame] { return frame.toImage(); });
}

bool CameraScanReader::offer(const QImage &image)
{
    if (image.isNull())
        return false;
    return start([image] { return image; });
}

template <typename Source> bool CameraScanReader::start(Source source)
{
    if (m_busy || m_done)
        return false;
    m_busy = true;
    Q_EMIT busyChanged();
    QThreadPool::globalInstance()->start(
        [self = QPointer<CameraScanReader>(this), source = std::move(source)] {
            const QString code = BarcodeDecoder::decode(source());
            // Back on the application's thread, where the reader may since have been deleted.
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app,
                    [self, code] {
                        if (self)
                            self->finish(code);
                    },
                    Qt::QueuedConnection);
        });
    return true;
}

void CameraScanReader::finish(const QString &code)
{
    m_busy = false;
    Q_EMIT busyChanged();
    if (code.isEmpty() || m_done)
        return;
    // Set before the signal, so that a slot calling reset() from found() is not undone when it
    // returns.
    m_done = true;
    Q_EMIT found(code);
}

void CameraScanReader::reset()
{
    m_done = false;
}
