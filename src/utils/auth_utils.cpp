/*
 * Keeps the signed-in account: the auth key in the credential store and in m_key, the remaining
 * values in QSettings. insertDetails() and clearDetails() change m_key at once and leave the store
 * to a background job from persistKey(), while getToken() reads the store until m_known is set and
 * answers from m_key after that. Once m_known is true, no store answer may change m_key, so a slow
 * read cannot overwrite a newer sign-in or sign-out.
 */
#include "auth_utils.h"

#include "app_services.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <memory>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcAuth, "tillwise.auth")

using namespace Qt::StringLiterals;

namespace {

const char *const textMembers[] = {"contact", "email", "username", "profilePic"};

} // namespace

AuthUtils::AuthUtils(const QString &credentialService, QObject *parent)
    : QObject(parent), m_service(credentialService), m_known(credentialService.isEmpty())
{}

AuthUtils *AuthUtils::create(QQmlEngine *engine, QJSEngine *)
{
    return AppServices::resolve<AuthUtils>(engine);
}

void AuthUtils::persistKey(const QString &key)
{
    if (m_service.isEmpty())
        return;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(authKeyName);
    job->setTextData(key);
    // Makes the job fail where no secure store exists instead of saving the key unencrypted.
    job->setInsecureFallback(false);
    ++m_pendingWrites;
    QPointer<AuthUtils> self(this);
    // Connected without a receiver, so a failure is still logged after this object is gone; the
    // QPointer guards the counter.
    QObject::connect(job, &QKeychain::Job::finished, [self](QKeychain::Job *finished) {
        if (self)
            --self->m_pendingWrites;
        if (finished->error() != QKeychain::NoError) {
            qCWarning(lcAuth) << "credential store unavailable (" << finished->errorString()
                              << "): the auth key is kept in memory for this run only";
        }
    });
    job->start();
}

void AuthUtils::setKey(const QString &key)
{
    // The same key again emits nothing, so listeners do not start over.
    if (m_key == key)
        return;
    m_key = key;
    Q_EMIT authKeyChanged();
}

bool AuthUtils::insertDetails(const Json &answer, QString *error)
{
    auto refuse = [error](const char *member) {
        if (error)
            *error = QString::fromLatin1(member);
        return false;
    };
    if (!answer.is_object())
        return refuse("auth_key");
    if (!answer.contains("auth_key") || !answer["auth_key"].is_string())
        return refuse("auth_key");
    if (!answer.contains("userId") || !answer["userId"].is_number_integer())
        return refuse("userId");
    for (const char *member : textMembers) {
        if (!answer.contains(member) || !answer[member].is_string())
            return refuse(member);
    }

    const QString key = JsonText::toQString(answer["auth_key"].get<std::string>());
    m_known = true;
    persistKey(key);
    // Emits authKeyChanged before the lines below run, so a directly connected slot sees the new
    // key but still the previous userId and texts.
    setKey(key);

    QSettings settings;
    settings.setValue(u"userId"_s, answer["userId"].get<qlonglong>());
    for (const char *member : textMembers)
        settings.setValue(QString::fromLatin1(member),
                          JsonText::toQString(answer[member].get<std::string>()));
    return true;
}

void AuthUtils::getToken(QObject *context, std::function<void(const QString &)> done)
{
    if (m_known) {
        // The zero timer keeps done from running inside this call, and m_key is read when it
        // fires, not now.
        QTimer::singleShot(0, context, [this, done] { done(m_key); });
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(authKeyName);
    job->setInsecureFallback(false);
    // A locked store may wait on an unlock prompt nobody answers; the caller must not wait forever.
    auto *timeout = new QTimer(job);
    timeout->setSingleShot(true);
    // Shared because finish is copied into both connections below: with a flag of its own in each
    // copy, a timeout followed by a late store answer would call done twice.
    auto answered = std::make_shared<bool>(false);
    auto finish = [this, done = std::move(done), answered] {
        if (*answered)
            return;
        *answered = true;
        done(m_key);
    };
    QObject::connect(timeout, &QTimer::timeout, context, [this, finish] {
        if (!m_known) {
            qCWarning(lcAuth) << "credential store did not answer; continuing as signed out";
            // A store that answers later finds this set, and its key is ignored for the rest of
            // the run.
            m_known = true;
        }
        finish();
    });
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [this, finish](QKeychain::Job *finished) {
                         auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
                         // A key written during this run wins over whatever the store says.
                         if (!m_known) {
                             if (read->error() == QKeychain::NoError) {
                                 setKey(read->textData());
                             } else if (read->error() != QKeychain::EntryNotFound) {
                                 qCWarning(lcAuth) << "credential store could not be read:"
                                                   << read->errorString();
                             }
                             m_known = true;
                         }
                         finish();
                     });
    timeout->start(readTimeoutMs);
    job->start();
}

void AuthUtils::clearDetails()
{
    m_known = true;
    // The entry is overwritten with empty text rather than deleted; getToken() answers with the
    // empty text in either case.
    persistKey(QString());
    setKey(QString());

    QSettings settings;
    settings.setValue(u"userId"_s, 0);
    for (const char *member : textMembers)
        settings.setValue(QString::fromLatin1(member), QString());
}
