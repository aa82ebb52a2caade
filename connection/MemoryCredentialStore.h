#pragma once
// A credential store held in memory, for tests and for runs where the real store is not wanted.
// Counts the writes so tests can tell that nothing was stored. Main thread.
#include "CredentialStore.h"

class MemoryCredentialStore : public CredentialStore
{
public:
    RememberedEntries load() override { return entries; }
    bool store(const QString &guiPassword, const QString &level0Password) override
    {
        entries = {guiPassword, level0Password};
        ++writes;
        return true;
    }

    RememberedEntries entries;
    int writes = 0;
};
