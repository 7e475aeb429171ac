/*
 * Delivers finished printer bytes over TCP or into a device file, and runs slow work on a thread
 * of its own. The TCP path is driven by socket signals on the caller's event loop in a TcpJob,
 * which lives until its single finish(). The device path wraps the blocking loop of writeAll() in
 * inBackground(), which carries the returned text back to the context's thread. In both, an empty
 * text means success, and the callback is dropped once its context is destroyed.
 */
#include "receipt_sinks.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

QString notTakenInTime(int timeoutMs)
{
    // Rounds up to whole seconds, so a short limit does not read as 0 s: 1500 ms gives (1500 +
    // 999) / 1000 = 2.
    return u"the printer did not take the whole receipt within %1 s"_s.arg((timeoutMs + 999) /
                                                                           1000);
}

/// One receipt on its way over TCP; deletes itself when it ends. It belongs to nobody, so a receipt
/// already on its way still prints when the page that sent it closes.
class TcpJob : public QObject
{
public:
    TcpJob(const QString &host, quint16 port, const QByteArray &bytes, int timeoutMs,
           QObject *context, ReceiptSinks::Done done)
        : m_context(context), m_where(u"%1:%2"_s.arg(host).arg(port)), m_bytes(bytes),
          m_timeoutMs(timeoutMs), m_done(std::move(done))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { finish(notTakenInTime(m_timeoutMs)); });
        connect(&m_socket, &QTcpSocket::connected, this, [this] {
            m_connected = true;
            m_socket.write(m_bytes);
        });
        connect(&m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 count) {
            // The socket may report the bytes in several portions, so they are added up. The
            // connection is closed just after the last portion; the disconnected signal that
            // follows then reports success.
            m_written += count;
            if (m_written >= m_bytes.size())
                m_socket.disconnectFromHost();
        });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
            finish(m_written >= m_bytes.size()
                       ? QString()
                       : u"the printer at %1 closed the connection"_s.arg(m_where));
        });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            // A printer that hangs up once it has everything has printed it.
            if (m_written >= m_bytes.size() && m_connected)
                return finish({});
            finish(m_connected ? u"the printer at %1 stopped taking the receipt (%2)"_s.arg(
                                     m_where, m_socket.errorString())
                               : u"the printer at %1 cannot be reached (%2)"_s.arg(
                                     m_where, m_socket.errorString()));
        });
        // Started before connecting, so one limit covers reaching the printer and sending the
        // whole receipt together.
        m_timer.start(timeoutMs);
        m_socket.connectToHost(host, port);
    }

private:
    void finish(const QString &problem)
    {
        // abort() below can emit disconnected, which calls this method again from within. The flag
        // is set before that, so the first outcome stands and the callback runs once.
        if (m_finished)
            return;
        m_finished = true;
        m_timer.stop();
        m_socket.abort();
        ReceiptSinks::Done done = std::move(m_done);
        // Deferred because this usually runs inside a signal of the job's own socket or timer,
        // which an immediate delete would destroy while still emitting.
        deleteLater();
        if (m_context)
            done(problem);
    }

    QPointer<QObject> m_context;
    QTcpSocket m_socket;
    QTimer m_timer;
    QString m_where;
    QByteArray m_bytes;
    int m_timeoutMs;
    ReceiptSinks::Done m_done;
    qint64 m_written = 0;
    bool m_connected = false;
    bool m_finished = false;
};

/// Runs on the worker thread; returns why the bytes were not all written.
QString writeAll(const QString &path, const QByteArray &bytes, int timeoutMs)
{
    // One deadline for the whole receipt; a printer that takes a few bytes now and then does not
    // extend it.
    const QDeadlineTimer deadline(timeoutMs);
#ifdef Q_OS_UNIX
    // Non-blocking, so a printer that stops taking data cannot hold the thread past the deadline;
    // appending, so a plain file the owner chose keeps every receipt.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return u"the printer device %1 cannot be opened (%2)"_s.arg(
            path, QString::fromLocal8Bit(std::strerror(errno)));
    // write() may take less than it is offered. If 300 of 1000 bytes go out, offset becomes 300
    // and the next round offers the remaining 700.
    qsizetype offset = 0;
    QString problem;
    while (offset < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + offset, size_t(bytes.size() - offset));
        if (n > 0) {
            offset += n;
            continue;
        }
        // A signal interrupted the call before anything was written, so the same bytes are simply
        // offered again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            problem = u"the printer device %1 failed (%2)"_s.arg(
                path, QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
        // Reached when the device has no room at present; the time limit is checked here, not
        // after successful writes.
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            problem = notTakenInTime(timeoutMs);
            break;
        }
        // Waits until the device can take data, for 200 ms at most, so the deadline is looked at
        // regularly. The result of poll() is not needed: the next write() shows whether the device
        // is ready or has failed.
        pollfd waitFor{fd, POLLOUT, 0};
        ::poll(&waitFor, 1, int(qMin<qint64>(left, 200)));
    }
    ::close(fd);
    return problem;
#else
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return u"the printer device %1 cannot be opened (%2)"_s.arg(path, file.errorString());
    // A short write and a failed flush both count as failures, since bytes left in the buffer have
    // not reached the device.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return u"the printer device %1 failed (%2)"_s.arg(path, file.errorString());
    Q_UNUSED(deadline);
    Q_UNUSED(timeoutMs);
    return {};
#endif
}

} // namespace

void ReceiptSinks::sendOverTcp(const QString &host, quint16 port, const QByteArray &bytes,
                               int timeoutMs, QObject *context, Done done)
{
    new TcpJob(host, port, bytes, timeoutMs, context, std::move(done));
}

void ReceiptSinks::inBackground(std::function<QString()> work, QObject *context, Done done)
{
    // Shared by the worker, which writes it, and the callback, which reads it. No lock is needed,
    // because finished is emitted after the work has returned.
    auto problem = std::make_shared<QString>();
    QThread *worker = QThread::create([work = std::move(work), problem] { *problem = work(); });
    // With context as the receiver the callback runs on its thread, and the connection vanishes
    // with it. The worker's own deletion is a separate connection below, so the thread object is
    // freed even then.
    QObject::connect(worker, &QThread::finished, context,
                     [problem, done = std::move(done)] { done(*problem); });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void ReceiptSinks::writeToDevice(const QString &path, const QByteArray &bytes, int timeoutMs,
                                 QObject *context, Done done)
{
    inBackground([path, bytes, timeoutMs] { return writeAll(path, bytes, timeoutMs); }, context,
                 std::move(done));
}
