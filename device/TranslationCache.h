#pragma once
// Catalogue texts that the poll looks up every second, kept until the language or the hardware name
// changes. Used by one thread at a time (the poll, under the bus lock).
#include <QHash>
#include <QString>

class Language;

class TranslationCache
{
public:
    explicit TranslationCache(const Language &catalogue) : language(catalogue) {}

    QString text(const QString &key);

private:
    const Language &language;
    int stampLanguage = -1;
    QString stampHardware;
    QHash<QString, QString> texts;
};
