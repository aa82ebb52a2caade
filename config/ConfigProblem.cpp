/*
 * Renders a problem's catalogue key and arguments as text in the given language.
 */
#include "ConfigProblem.h"

#include "catalogue/KeyText.h"

QString ConfigProblem::text(const Language &language) const
{
    return keyText(language, key, args);
}
