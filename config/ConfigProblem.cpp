#include "ConfigProblem.h"

#include "Language.h"

QString ConfigProblem::text(const Language &language) const
{
    QString out = language.translate(key);
    for (const QString &arg : args)
        out = out.arg(arg);
    return out;
}
