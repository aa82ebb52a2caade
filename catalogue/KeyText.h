#pragma once
// A catalogue text completed with its arguments: the translation of `key` with the placeholders %1, %2,
// ... filled in one pass, so an argument that itself holds "%1" or "%" (a path, a device text, a file's
// contents) is never filled in again. A key missing from the catalogue gives its "E!" text followed by
// the arguments, so nothing the caller meant to say is lost; a text whose placeholders do not match the
// arguments is named on the console. Any thread.
#include <QString>
#include <QStringList>

class Language;

QString keyText(const Language &language, const QString &key, const QStringList &args);
// With the process's catalogue.
QString keyText(const QString &key, const QStringList &args);
