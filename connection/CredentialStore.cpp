#include "CredentialStore.h"

#include "custom_print.h"

void CredentialStore::report(const QString &problem) const
{
    if (reporter)
        reporter(problem);
    else
        custom_print(problem);
}
