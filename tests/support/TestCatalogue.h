#pragma once
// Small catalogue files for the catalogue and ui tests, written into a temporary folder.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

inline QString writeCatalogue(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath("Languages.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write the test catalogue %s", qPrintable(path));
    return path;
}

// The keys the widget kit and the console translate, with texts of our own in three languages.
inline QByteArray kitCatalogue()
{
    return "# key,English,Deutsch,Chinese\n"
           "STATUS,STATUS,ZUSTAND,状态\n"
           "InactiveNoMA,Off,Aus,关闭\n"
           "ActiveMA,On,Ein,开启\n"
           "4-20mAOutputRange,4-20 mA range,Bereich 4-20 mA,量程\n"
           "Default,Default,Standard,默认\n"
           "Manual,Manual,Manuell,手动\n"
           "InfoRange,\"Pick Manual, then type both bounds\",Manuell waehlen,选择手动\n";
}
