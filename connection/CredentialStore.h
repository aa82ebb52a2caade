#pragma once
// The protected per-user store of the two remembered login passwords. An entry that is missing, or a
// store that cannot be reached, reads as no value; nothing ever falls back to a plain-text file.
// Implementations say why a store could not be reached through report(), never with a password in the
// text. Main thread.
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

    virtual ~CredentialStore() = default;
    virtual RememberedEntries load() = 0;
    // True when both entries were written.
    virtual bool store(const QString &guiPassword, const QString &level0Password) = 0;

    // Where problems go; unset, they go to the console.
    std::function<void(const QString &)> reporter;

protected:
    void report(const QString &problem) const;
};
