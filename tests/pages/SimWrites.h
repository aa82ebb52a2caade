#pragma once
// Lines of onx-sim's write log as the tests of the Validation tab expect them, for the simulator's
// default unit and level-5 test password.
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace SimWrites {

inline QString line(int start, std::initializer_list<int> words)
{
    QStringList hex;
    for (int w : words)
        hex << QStringLiteral("0x%1").arg(w, 4, 16, QLatin1Char('0'));
    return QStringLiteral("W fc=16 unit=18 start=%1 words=%2").arg(start).arg(hex.join(QLatin1Char(',')));
}

// The unlock with "LEVEL5" and the relock around every protected write.
inline const QString unlock = line(100, {0x454c, 0x4556, 0x354c});
inline const QString relock = line(100, {0, 0, 0});

inline QStringList bracketed(const QStringList &payload)
{
    return QStringList{unlock} + payload + QStringList{relock};
}

} // namespace SimWrites
