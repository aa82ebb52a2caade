/*
 * Sends a store's problem text to the reporter when one is set, otherwise to the console.
 */
#include "CredentialStore.h"

#include "catalogue/custom_print.h"

void CredentialStore::report(const QString &problem) const
{
    if (reporter)
        reporter(problem);
    else
        custom_print(problem);
}
