#pragma once
// A credential store held in memory, for tests and for runs where the real store is not wanted. It
// answers at once. Counts the writes so tests can tell that nothing was stored. Main thread.
#include "CredentialStore.h"

#include <utility>

class MemoryCredentialStore : public CredentialStore
{
public:
    explicit MemoryCredentialStore(RememberedEntries remembered = {}) : entries(std::move(remembered)) {}

    void load(Loaded done) override { done(entries); }
    void store(const QString &guiPassword, const QString &level0Password, Stored done) override
    {
        entries = {guiPassword, level0Password};
        ++writes;
        done(true);
    }

    RememberedEntries entries;
    int writes = 0;
};
