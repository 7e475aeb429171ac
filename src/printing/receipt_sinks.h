#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

/// Where raw printer bytes go. Both ways run without blocking the user-interface thread and end
/// within their time limit; `done` gets the empty text once the printer took every byte, or why it
/// did not. `done` is dropped when `context` is gone.
namespace ReceiptSinks {

using Done = std::function<void(const QString &problem)>;

/// How long a printer has to take a whole receipt.
constexpr int takeTimeoutMs = 10000;

/// A network printer's raw port (9100 on most).
void sendOverTcp(const QString &host, quint16 port, const QByteArray &bytes, int timeoutMs,
                 QObject *context, Done done);
/// Runs `work` on a thread of its own and hands what it returns to `done` on `context`'s thread.
void inBackground(std::function<QString()> work, QObject *context, Done done);

/// A printer's device file (for example /dev/usb/lp0), written on a worker thread. The file must
/// exist; nothing is created.
void writeToDevice(const QString &path, const QByteArray &bytes, int timeoutMs, QObject *context,
                   Done done);

} // namespace ReceiptSinks
