#pragma once

#include <QObject>

class QSocketNotifier;

/// SIGTERM and SIGINT delivered to the event loop as `received`, so the program can stop the way
/// closing its window stops it: pages torn down, settings written, transfers ended, exit status 0.
/// A service manager or a logout ends a program with exactly these signals; their default action
/// would end it on the spot with none of that.
///
/// The handler only writes the signal's number into a pipe (the one thing safe to do there); the
/// event loop reads it. One instance at a time; the handlers it replaced come back when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    /// False when the pipe or a handler could not be set up; the signals then keep their defaults.
    [[nodiscard]] bool isInstalled() const { return m_installed; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
    bool m_installed = false;
};
