#include "RememberedPasswords.h"

#include "Client.h"

RememberedPasswords::RememberedPasswords(CredentialStore &store) : store(store) {}

void RememberedPasswords::load_into(Client &client)
{
    const RememberedEntries entries = store.load();
    if (entries.guiPassword)
        client.raw_GUI_password.set(*entries.guiPassword);
    if (entries.level0Password)
        client.raw_level0_password.set(*entries.level0Password);
    knownGui = client.raw_GUI_password.get();
    knownLevel0 = client.raw_level0_password.get();
}

bool RememberedPasswords::store_from(const Client &client)
{
    const QString gui = client.raw_GUI_password.get();
    const QString level0 = client.raw_level0_password.get();
    // Blank texts are the client's initial ones: no level-0 login has happened.
    if ((gui == knownGui && level0 == knownLevel0) || gui.trimmed().isEmpty() || level0.trimmed().isEmpty())
        return false;
    if (!store.store(gui, level0))
        return false;
    knownGui = gui;
    knownLevel0 = level0;
    return true;
}
