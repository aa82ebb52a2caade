#include "KeychainCredentialStore.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <qt5keychain/keychain.h>

KeychainCredentialStore::KeychainCredentialStore(const QString &organization, const QString &application,
                                                 std::chrono::milliseconds loadTimeout,
                                                 std::chrono::milliseconds storeTimeout)
    : service(organization + QLatin1Char('/') + application), loadTimeout(loadTimeout),
      storeTimeout(storeTimeout)
{
}

RememberedEntries KeychainCredentialStore::load()
{
    deadline.setRemainingTime(loadTimeout.count());
    RememberedEntries entries;
    entries.guiPassword = read(GuiPasswordEntry);
    entries.level0Password = read(Level0PasswordEntry);
    return entries;
}

bool KeychainCredentialStore::store(const QString &guiPassword, const QString &level0Password)
{
    // One budget for both entries: the window is closing and must not hang on a store that is gone.
    deadline.setRemainingTime(storeTimeout.count());
    const bool gui = write(GuiPasswordEntry, guiPassword);
    return write(Level0PasswordEntry, level0Password) && gui;
}

bool KeychainCredentialStore::run(std::unique_ptr<QKeychain::Job> &job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    const auto done = QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(int(std::max<qint64>(0, deadline.remainingTime())), &loop, &QEventLoop::quit);
    if (deadline.hasExpired())
        return false;
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(done);
    if (!finished) {
        // A late answer must not reach this frame; the job cleans up after itself once it ends.
        job->setAutoDelete(true);
        job.release();
    }
    return finished;
}

std::optional<QString> KeychainCredentialStore::read(const QString &entry)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
    job->setKey(entry);
    std::unique_ptr<QKeychain::Job> running(job.release());
    if (!run(running)) {
        report(
            QStringLiteral("Credential store: no answer reading \"%1\"; the field starts empty").arg(entry));
        return std::nullopt;
    }
    if (running->error() == QKeychain::NoError)
        return static_cast<QKeychain::ReadPasswordJob &>(*running).textData();
    if (running->error() != QKeychain::EntryNotFound)
        report(QStringLiteral("Credential store: cannot read \"%1\" (%2); the field starts empty")
                   .arg(entry, running->errorString()));
    return std::nullopt;
}

bool KeychainCredentialStore::write(const QString &entry, const QString &password)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setKey(entry);
    job->setTextData(password);
    std::unique_ptr<QKeychain::Job> running(job.release());
    if (!run(running)) {
        report(QStringLiteral("Credential store: no answer writing \"%1\"").arg(entry));
        return false;
    }
    if (running->error() == QKeychain::NoError)
        return true;
    report(QStringLiteral("Credential store: cannot write \"%1\" (%2)").arg(entry, running->errorString()));
    return false;
}
