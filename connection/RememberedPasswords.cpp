/*
 * Keeps the last loaded or stored password pair in knownGui and knownLevel0, so that store_from()
 * can tell whether the client's pair has changed since then.
 */
#include "RememberedPasswords.h"

#include "device/Client.h"

RememberedPasswords::RememberedPasswords(CredentialStore &credentialStore) : store(credentialStore) {}

void RememberedPasswords::load_into(Client &client, std::function<void()> loaded)
{
    // Taken before the load, which may answer later, so the callback can tell whether a login
    // changed the client's passwords in the meantime.
    const QString gui = client.raw_GUI_password.get();
    const QString level0 = client.raw_level0_password.get();
    store.load([this, &client, gui, level0, loaded](const RememberedEntries &entries) {
        knownGui = entries.guiPassword.value_or(gui);
        knownLevel0 = entries.level0Password.value_or(level0);
        // The remembered pair replaces the client's only when the client still holds what it held
        // before the load.
        if (client.raw_GUI_password.get() == gui && client.raw_level0_password.get() == level0) {
            client.raw_GUI_password.set(knownGui);
            client.raw_level0_password.set(knownLevel0);
        }
        if (loaded)
            loaded();
    });
}

void RememberedPasswords::store_from(const Client &client, std::function<void(bool written)> done)
{
    const QString gui = client.raw_GUI_password.get();
    const QString level0 = client.raw_level0_password.get();
    // Blank texts are the client's initial ones: no level-0 login has happened.
    if ((gui == knownGui && level0 == knownLevel0) || gui.trimmed().isEmpty() || level0.trimmed().isEmpty()) {
        done(false);
        return;
    }
    // The known pair moves only on a successful write, so after a failed write the same pair is
    // tried again at the next call.
    store.store(gui, level0, [this, gui, level0, done](bool written) {
        if (written) {
            knownGui = gui;
            knownLevel0 = level0;
        }
        done(written);
    });
}
