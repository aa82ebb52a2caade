#pragma once
// Points the program's stored settings at a temporary folder for the life of the object, so a test
// neither reads nor changes the user's own.
#include <QSettings>
#include <QTemporaryDir>

class IsolatedSettings
{
public:
    IsolatedSettings()
    {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    }
    QString path() const { return folder.path(); }

private:
    QTemporaryDir folder;
};
