#pragma once
// Everything a commissioning certificate states: the analysed report, the device's identity and
// configuration, its 4-20 mA calibration, the latest zero and span verdicts, who made it and when.
// Texts that are not known (a file chosen while logged out) stay empty and print as "not known".
#include "report/ReportSummary.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

struct CertificateData
{
    ReportSummary summary;
    QString serial;
    QString boardSerial;
    QString firmware;
    QString hardware;
    // Parameter key of the setting and its value as logged or held, in the order printed.
    QList<QPair<QString, QString>> configuration;
    QString code4mA;
    QString code20mA;
    // Catalogue key of the procedure ("ZeroCO2", ...) and whether the device confirmed it.
    QList<QPair<QString, bool>> zeroSpan;
    QString operatorName;
    QDateTime issued;
};
