#pragma once
// Why a configuration operation refused or failed: a catalogue key and the arguments of its text, so the
// window and the command-line tool show the same message in the user's language.
#include <QString>
#include <QStringList>

class Language;

struct ConfigProblem
{
    QString key;
    QStringList args;

    QString text(const Language &language) const;
};
