#include "auth_utils.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <memory>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcAuth, "tillwise.auth")

using namespace Qt::StringLiterals;

namespace {

struct KeyCache
{
    QString service = u"Tillwise"_s;
    QString key;
    bool known = false;
    int pendingWrites = 0;
};

KeyCache &cache()
{
    static KeyCache c;
    return c;
}

void persistKey(const QString &key)
{
    auto *job = new QKeychain::WritePasswordJob(cache().service);
    job->setKey(AuthUtils::authKeyName);
    job->setTextData(key);
    job->setInsecureFallback(false);
    ++cache().pendingWrites;
    QObject::connect(job, &QKeychain::Job::finished, [](QKeychain::Job *finished) {
        --cache().pendingWrites;
        if (finished->error() != QKeychain::NoError) {
            qCWarning(lcAuth) << "credential store unavailable (" << finished->errorString()
                              << "): the auth key is kept in memory for this run only";
        }
    });
    job->start();
}

const char *const textMembers[] = {"contact", "email", "username", "profilePic"};

} // namespace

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

    cache().key = JsonText::toQString(answer["auth_key"].get<std::string>());
    cache().known = true;
    persistKey(cache().key);

    QSettings settings;
    settings.setValue(u"userId"_s, answer["userId"].get<qlonglong>());
    for (const char *member : textMembers)
        settings.setValue(QString::fromLatin1(member),
                          JsonText::toQString(answer[member].get<std::string>()));
    return true;
}

void AuthUtils::getToken(QObject *context, std::function<void(const QString &)> done)
{
    if (cache().known) {
        QTimer::singleShot(0, context, [done] { done(cache().key); });
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(cache().service);
    job->setKey(authKeyName);
    job->setInsecureFallback(false);
    // A locked store may wait on an unlock prompt nobody answers; the caller must not wait forever.
    auto *timeout = new QTimer(job);
    timeout->setSingleShot(true);
    auto answered = std::make_shared<bool>(false);
    auto finish = [done = std::move(done), answered] {
        if (*answered)
            return;
        *answered = true;
        done(cache().key);
    };
    QObject::connect(timeout, &QTimer::timeout, context, [finish] {
        if (!cache().known) {
            qCWarning(lcAuth) << "credential store did not answer; continuing as signed out";
            cache().known = true;
        }
        finish();
    });
    QObject::connect(job, &QKeychain::Job::finished, context, [finish](QKeychain::Job *finished) {
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
        // A key written during this run wins over whatever the store says.
        if (!cache().known) {
            if (read->error() == QKeychain::NoError) {
                cache().key = read->textData();
            } else if (read->error() != QKeychain::EntryNotFound) {
                qCWarning(lcAuth) << "credential store could not be read:" << read->errorString();
            }
            cache().known = true;
        }
        finish();
    });
    timeout->start(readTimeoutMs);
    job->start();
}

void AuthUtils::clearDetails()
{
    cache().key.clear();
    cache().known = true;
    persistKey(QString());

    QSettings settings;
    settings.setValue(u"userId"_s, 0);
    for (const char *member : textMembers)
        settings.setValue(QString::fromLatin1(member), QString());
}

QString AuthUtils::currentAuthKey()
{
    return cache().key;
}

void AuthUtils::setCredentialService(const QString &service)
{
    cache().service = service;
}

int AuthUtils::pendingWrites()
{
    return cache().pendingWrites;
}

void AuthUtils::resetCache()
{
    cache().key.clear();
    cache().known = false;
}
