#pragma once
// The protected per-user store of the two remembered login passwords. An entry that is missing, or a
// store that cannot be reached, reads as no value; nothing ever falls back to a plain-text file.
// Implementations say why a store could not be reached through report(), never with a password in the
// text.
//
// Main thread. Both calls return at once and answer through their callback exactly once: at once, or
// from the event loop when the store has answered or its time-out has passed. A store that is destroyed
// first answers no more.
#include <QString>

#include <functional>
#include <optional>

struct RememberedEntries
{
    std::optional<QString> guiPassword;
    std::optional<QString> level0Password;
};

class CredentialStore
{
public:
    static inline const QString GuiPasswordEntry{QStringLiteral("GUI password")};
    static inline const QString Level0PasswordEntry{QStringLiteral("Level0 password")};

    using Loaded = std::function<void(const RememberedEntries &entries)>;
    // True when both entries were written.
    using Stored = std::function<void(bool written)>;

    virtual ~CredentialStore() = default;
    virtual void load(Loaded done) = 0;
    virtual void store(const QString &guiPassword, const QString &level0Password, Stored done) = 0;

    // Where problems go; unset, they go to the console.
    std::function<void(const QString &)> reporter;

protected:
    void report(const QString &problem) const;
};
