#pragma once
// The files of a report or log family in the order they were written: the chosen name first, then its
// continuation files name_1.csv, name_2.csv, ... by number. Members archived under another ending
// (name_3.zip) are listed too, so that a reader can tell that rows are out of its reach.
#include <QList>
#include <QString>

class ReportFamily
{
public:
    struct Member
    {
        QString path;
        bool archived = false;
    };

    // Empty when the chosen file does not exist.
    static QList<Member> members(const QString &chosen);
};
