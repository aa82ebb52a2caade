#pragma once
// Who keeps the identity flag that the identity watcher reads: the output page. Implementations guard
// the flag with their own lock, since the watcher reads it from its thread.
class IdentityFlagSource
{
public:
    virtual ~IdentityFlagSource() = default;
    virtual bool get_password_OK_for_VEL_ID() = 0;
};
