#include "utils/termination_signals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSignals, "tillwise.signals")

namespace {

constexpr std::array handledSignals{SIGTERM, SIGINT};

// Read by the handler, so plain file descriptors: [0] is read by the event loop, [1] written.
int pipeFds[2] = {-1, -1};
std::array<struct sigaction, handledSignals.size()> previousActions{};

void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe means a stop is already on its way; losing this byte changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

void closePipe()
{
    for (int &fd : pipeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (pipeFds[0] >= 0) {
        qCWarning(lcSignals) << "termination signals are already watched";
        return;
    }
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcSignals) << "no pipe for termination signals:" << qt_error_string(errno);
        return;
    }
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);

    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume; the loop sees the signal through the pipe.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        if (::sigaction(handledSignals[i], &action, &previousActions[i]) != 0) {
            qCWarning(lcSignals) << "cannot handle signal" << handledSignals[i] << ":"
                                 << qt_error_string(errno);
            for (std::size_t j = 0; j < i; ++j)
                ::sigaction(handledSignals[j], &previousActions[j], nullptr);
            delete m_notifier;
            m_notifier = nullptr;
            closePipe();
            return;
        }
    }
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    for (std::size_t i = 0; i < handledSignals.size(); ++i)
        ::sigaction(handledSignals[i], &previousActions[i], nullptr);
    delete m_notifier;
    closePipe();
}

void TerminationSignals::readPipe()
{
    unsigned char bytes[16];
    ssize_t count = 0;
    while ((count = ::read(pipeFds[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            qCInfo(lcSignals) << "stopping on signal" << bytes[i];
            Q_EMIT received(bytes[i]);
        }
    }
}
