/*
 * Keeps the two remembered passwords in the platform keychain through QtKeychain jobs. load() and
 * store() each chain two jobs: the second starts from the first one's callback, and both share one
 * deadline set at the call. run() takes charge of each job. It records the job in `running`, arms
 * a single-shot timer for the time left, and ends the job on whichever comes first, finished or
 * timeout, through one closure. All connections and timers hang on `context`, so they end with the
 * store.
 */
#include "KeychainCredentialStore.h"

#include <QTimer>
#include <qt5keychain/keychain.h>

#include <algorithm>

KeychainCredentialStore::KeychainCredentialStore(const QString &organization, const QString &application,
                                                 std::chrono::milliseconds loadLimit,
                                                 std::chrono::milliseconds storeLimit)
    : service(organization + QLatin1Char('/') + application), loadTimeout(loadLimit), storeTimeout(storeLimit)
{
}

KeychainCredentialStore::~KeychainCredentialStore()
{
    // Iterates over a copy because letGo() erases from `running`.
    for (QKeychain::Job *job : std::set<QKeychain::Job *>(running))
        letGo(job);
}

void KeychainCredentialStore::load(Loaded done)
{
    // The deadline starts here, so the second read gets only what the first left: with 10 s and a
    // first read taking 9 s, the second has 1 s.
    const QDeadlineTimer deadline(loadTimeout);
    read(GuiPasswordEntry, deadline, [this, deadline, done](std::optional<QString> gui) {
        read(Level0PasswordEntry, deadline, [gui, done](std::optional<QString> level0) {
            done({gui, level0});
        });
    });
}

void KeychainCredentialStore::store(const QString &guiPassword, const QString &level0Password, Stored done)
{
    // One budget for both entries: the window is closing and must not hang on a store that is gone.
    const QDeadlineTimer deadline(storeTimeout);
    write(GuiPasswordEntry, guiPassword, deadline, [this, level0Password, deadline, done](bool gui) {
        write(Level0PasswordEntry, level0Password, deadline,
              [gui, done](bool level0) { done(gui && level0); });
    });
}

void KeychainCredentialStore::run(QKeychain::Job *job, QDeadlineTimer deadline, Ended ended)
{
    // Auto-delete is off so the job lives until `end` decides its fate: an answered job is deleted
    // later, and an abandoned one is switched back to auto-delete so it frees itself once it
    // finishes.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // Here the first job of the pair used up the budget; the second is never started, and
    // `ended(nullptr)` reports it as unanswered right away.
    if (deadline.hasExpired()) {
        delete job;
        ended(nullptr);
        return;
    }
    running.insert(job);
    auto *timer = new QTimer(&context);
    timer->setSingleShot(true);
    const auto end = [this, job, timer, ended](bool answered) {
        timer->stop();
        timer->deleteLater();
        // Cutting both connections first means a late finished after a time-out, or a time-out
        // after an answer, cannot call `end` a second time, so `ended` runs once.
        QObject::disconnect(job, nullptr, &context, nullptr);
        running.erase(job);
        if (!answered) {
            job->setAutoDelete(true);
            ended(nullptr);
            return;
        }
        // deleteLater rather than delete: the job is still emitting finished here, and `ended`
        // still reads its error and text.
        job->deleteLater();
        ended(job);
    };
    QObject::connect(job, &QKeychain::Job::finished, &context, [end] { end(true); });
    QObject::connect(timer, &QTimer::timeout, &context, [end] { end(false); });
    // The time left, clamped at zero so the timer fires at once rather than being given a negative
    // interval.
    timer->start(int(std::max<qint64>(0, deadline.remainingTime())));
    job->start();
}

void KeychainCredentialStore::letGo(QKeychain::Job *job)
{
    QObject::disconnect(job, nullptr, &context, nullptr);
    // With its connections to `context` cut, a job that is still running reports to nobody, and
    // auto-delete frees it when it finishes.
    job->setAutoDelete(true);
    running.erase(job);
}

void KeychainCredentialStore::read(const QString &entry, QDeadlineTimer deadline,
                                   std::function<void(std::optional<QString>)> done)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(entry);
    run(job, deadline, [this, entry, done](QKeychain::Job *ended) {
        if (!ended) {
            report(QStringLiteral("Credential store: no answer reading \"%1\"; the field starts empty")
                       .arg(entry));
            done(std::nullopt);
        } else if (ended->error() == QKeychain::NoError) {
            // The cast holds because every job read() runs was created as a ReadPasswordJob.
            done(static_cast<QKeychain::ReadPasswordJob *>(ended)->textData());
        } else {
            // A missing entry is the ordinary case before anything was stored, so it yields an
            // empty field without a report.
            if (ended->error() != QKeychain::EntryNotFound)
                report(QStringLiteral("Credential store: cannot read \"%1\" (%2); the field starts empty")
                           .arg(entry, ended->errorString()));
            done(std::nullopt);
        }
    });
}

void KeychainCredentialStore::write(const QString &entry, const QString &password, QDeadlineTimer deadline,
                                    std::function<void(bool)> done)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(entry);
    job->setTextData(password);
    run(job, deadline, [this, entry, done](QKeychain::Job *ended) {
        if (!ended) {
            report(QStringLiteral("Credential store: no answer writing \"%1\"").arg(entry));
            done(false);
        } else if (ended->error() != QKeychain::NoError) {
            report(QStringLiteral("Credential store: cannot write \"%1\" (%2)")
                       .arg(entry, ended->errorString()));
            done(false);
        } else {
            done(true);
        }
    });
}
