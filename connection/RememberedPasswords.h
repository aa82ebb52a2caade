#pragma once
// The two passwords of the most recent level-0 login, kept between runs in a credential store. At start
// they go into the client (and so into the connection frame's fields); at close they are written back,
// but only when a level-0 login of this run changed them, so logins at levels 1 to 5 never touch the
// store. Main thread; both calls answer through the store, at once or later (CredentialStore).
#include "CredentialStore.h"

#include <functional>

class Client;

class RememberedPasswords
{
public:
    // `store` must outlive this object.
    explicit RememberedPasswords(CredentialStore &store);

    // Before the connection frame is built; `loaded` runs when the store has answered. A missing entry
    // leaves the client's text as it is, and so do passwords a login set before the answer came.
    void load_into(Client &client, std::function<void()> loaded = {});
    // At close. `done` learns whether something was written.
    void store_from(const Client &client, std::function<void(bool written)> done);

private:
    CredentialStore &store;
    QString knownGui;
    QString knownLevel0;
};
