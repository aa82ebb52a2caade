#pragma once
// The remembered passwords in the platform's keychain through QtKeychain (Windows Credential Manager;
// the Secret Service on Linux), under the service "<organization>/<application>". Insecure fallbacks are
// off. The jobs run one after the other, driven by their own signals; a time-out answers for a store
// that never does (a dead session bus), so neither the start nor the close can hang: reading both
// entries gets one budget, writing both another (2 s, taken at close). Main thread.
#include "CredentialStore.h"

#include <QDeadlineTimer>
#include <QObject>

#include <chrono>
#include <functional>
#include <set>

namespace QKeychain {
class Job;
}

class KeychainCredentialStore : public CredentialStore
{
public:
    KeychainCredentialStore(const QString &organization, const QString &application,
                            std::chrono::milliseconds loadTimeout = std::chrono::seconds(10),
                            std::chrono::milliseconds storeTimeout = std::chrono::seconds(2));
    // Jobs still running are let go; each deletes itself when it ends.
    ~KeychainCredentialStore() override;

    void load(Loaded done) override;
    void store(const QString &guiPassword, const QString &level0Password, Stored done) override;

    const QString service;

private:
    // The job that ended, or none when the deadline came first.
    using Ended = std::function<void(QKeychain::Job *job)>;

    void read(const QString &entry, QDeadlineTimer deadline,
              std::function<void(std::optional<QString>)> done);
    void write(const QString &entry, const QString &password, QDeadlineTimer deadline,
               std::function<void(bool)> done);
    // Starts the job (taking it over) and calls `ended` once, when it ends or at the deadline. A job past
    // its deadline is let go: its late answer reaches nobody, and it deletes itself when it ends.
    void run(QKeychain::Job *job, QDeadlineTimer deadline, Ended ended);
    void letGo(QKeychain::Job *job);

    const std::chrono::milliseconds loadTimeout;
    const std::chrono::milliseconds storeTimeout;
    // The receiver of the jobs' answers and time-outs: they end with the store.
    QObject context;
    std::set<QKeychain::Job *> running;
};
