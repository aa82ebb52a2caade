#pragma once
// The remembered passwords in the platform's keychain through QtKeychain (Windows Credential Manager;
// the Secret Service on Linux), under the service "<organization>/<application>". Insecure fallbacks are
// off. Each job runs in a local event loop with a time-out, so a store that never answers (a dead
// session bus) cannot hang the start or the close: reading both entries gets one budget, writing both
// another (2 s, taken at close). Main thread.
#include "CredentialStore.h"

#include <QDeadlineTimer>

#include <chrono>
#include <memory>

namespace QKeychain {
class Job;
}

class KeychainCredentialStore : public CredentialStore
{
public:
    KeychainCredentialStore(const QString &organization, const QString &application,
                            std::chrono::milliseconds loadTimeout = std::chrono::seconds(10),
                            std::chrono::milliseconds storeTimeout = std::chrono::seconds(2));

    RememberedEntries load() override;
    bool store(const QString &guiPassword, const QString &level0Password) override;

    const QString service;

private:
    std::optional<QString> read(const QString &entry);
    bool write(const QString &entry, const QString &password);
    // Runs the job to its end or to the time-out. On a time-out it returns false and lets go of the job,
    // which deletes itself when it ends.
    bool run(std::unique_ptr<QKeychain::Job> &job);

    const std::chrono::milliseconds loadTimeout;
    const std::chrono::milliseconds storeTimeout;
    QDeadlineTimer deadline;
};
