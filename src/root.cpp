#include "root.h"

#include <QMetaEnum>
#include <QTimer>

QString RootPageState::statusText() const
{
    return QStringLiteral("AuthStatus.") +
           QLatin1StringView(QMetaEnum::fromType<AuthStatus>().valueToKey(int(m_status)));
}

void RootPageState::start()
{
    if (m_started || !m_auth)
        return;
    m_started = true;
    m_auth->getToken(this, [this](const QString &key) {
        // The key read now decides, whatever the store holds when the delay ends.
        const AuthStatus verdict = key.isEmpty() ? AuthStatus::notSignedIn : AuthStatus::signedIn;
        // Precise: a coarse timer may fire up to 5 % early, cutting the waiting screen short.
        QTimer::singleShot(m_delayMs, Qt::PreciseTimer, this, [this, verdict] {
            m_status = verdict;
            Q_EMIT statusChanged();
        });
    });
}
