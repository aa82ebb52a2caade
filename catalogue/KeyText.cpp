#include "KeyText.h"

#include "Language.h"

QString fillPlaceholders(const QString &pattern, const QStringList &args)
{
    QString text;
    for (int i = 0; i < pattern.size(); ++i) {
        const int n = i + 1 < pattern.size() ? pattern.at(i + 1).digitValue() : -1;
        if (pattern.at(i) == QLatin1Char('%') && n >= 1 && n <= args.size()) {
            text += args.at(n - 1);
            ++i;
        } else {
            text += pattern.at(i);
        }
    }
    return text;
}

QString keyText(const Language &language, const QString &key, const QStringList &args)
{
    const QString pattern = language.translate(key);
    if (!pattern.contains(QLatin1Char('%')) && !args.isEmpty())
        return pattern + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    return fillPlaceholders(pattern, args);
}

QString keyText(const QString &key, const QStringList &args)
{
    return keyText(Language::instance(), key, args);
}
