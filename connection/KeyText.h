#pragma once
// A catalogue text completed with its arguments: the translation of `key` with the placeholders %1, %2,
// ... filled in order. A key missing from the catalogue gives its "E!" text followed by the arguments,
// so nothing the caller meant to say is lost. Any thread.
#include <QString>
#include <QStringList>

QString keyText(const QString &key, const QStringList &args);
