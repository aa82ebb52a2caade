/*
 * Caches translations by key and drops all of them when either the catalogue's language or its
 * hardware name differs from the stamp taken at the last fill.
 */
#include "TranslationCache.h"

#include "catalogue/Language.h"

QString TranslationCache::text(const QString &key)
{
    const int current = language.current_language.load();
    const QString hardware = language.HardwareName();
    // One change to either value clears every cached text, not just the changed ones.
    if (current != stampLanguage || hardware != stampHardware) {
        texts.clear();
        stampLanguage = current;
        stampHardware = hardware;
    }
    auto found = texts.constFind(key);
    if (found == texts.constEnd())
        found = texts.insert(key, language.translate(key));
    return *found;
}
