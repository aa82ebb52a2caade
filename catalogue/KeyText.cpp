/*
 * Turns a catalogue key and its arguments into finished text through Language::translate and
 * Placeholders::fill, and reports mismatches on the console.
 */
#include "KeyText.h"

#include "Language.h"
#include "custom_print.h"
#include "text/Placeholders.h"

QString keyText(const Language &language, const QString &key, const QStringList &args)
{
    const QString pattern = language.translate(key);
    // A pattern with no "%", such as the "E!" text of a missing key, gets the arguments appended
    // with spaces: "E!Foo" with {"a", "b"} gives "E!Foo a b".
    if (!pattern.contains(QLatin1Char('%')) && !args.isEmpty())
        return pattern + QLatin1Char(' ') + args.join(QLatin1Char(' '));
    const Placeholders::Filled filled = Placeholders::fill(pattern, args);
    // A mismatch is only reported, and the partly filled text is still returned.
    if (!filled.complete)
        custom_print(QStringLiteral("The catalogue text %1 does not take %2 values: %3")
                         .arg(key, QString::number(args.size()), pattern));
    return filled.text;
}

QString keyText(const QString &key, const QStringList &args)
{
    return keyText(Language::instance(), key, args);
}
