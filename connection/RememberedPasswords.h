#pragma once
// The two passwords of the most recent level-0 login, kept between runs in a credential store. At start
// they go into the client (and so into the connection frame's fields); at close they are written back,
// but only when a level-0 login of this run changed them, so logins at levels 1 to 5 never touch the
// store. Main thread.
#include "CredentialStore.h"

class Client;

class RememberedPasswords
{
public:
    // `store` must outlive this object.
    explicit RememberedPasswords(CredentialStore &store);

    // Before the connection frame is built. A missing entry leaves the client's text as it is.
    void load_into(Client &client);
    // At close. True when something was written.
    bool store_from(const Client &client);

private:
    CredentialStore &store;
    QString knownGui;
    QString knownLevel0;
};
