#include "root.h"

#include "utils/auth_utils.h"

#include <QMetaEnum>
#include <QTimer>

QString RootPageState::statusText() const
{
    return QStringLiteral("AuthStatus.") +
           QLatin1StringView(QMetaEnum::fromType<AuthStatus>().valueToKey(int(m_status)));
}

void RootPageState::start()
{
    if (m_started)
        return;
    m_started = true;
    AuthUtils::getToken(this, [this](const QString &key) {
        // The key read now decides, whatever the store holds when the delay ends.
        const AuthStatus verdict = key.isEmpty() ? AuthStatus::notSignedIn : AuthStatus::signedIn;
        // Precise: a coarse timer may fire up to 5 % early, cutting the waiting screen short.
        QTimer::singleShot(verdictDelayMs, Qt::PreciseTimer, this, [this, verdict] {
            m_status = verdict;
            Q_EMIT statusChanged();
        });
    });
}
