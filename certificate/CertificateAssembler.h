#pragma once
// Gathers a certificate's contents: the analysed report, and the device's identity, configuration and
// 4-20 mA codes from the report's last row, completed from the device's latest parameter record when
// that record comes from the same device (a file chosen from disk may belong to another sensor).
#include "CertificateData.h"
#include "device/Record.h"

struct ZeroSpanFlags
{
    bool co2Zeroed = false;
    bool co2Spanned = false;
    bool ch4Zeroed = false;
    bool ch4Spanned = false;
};

class CertificateAssembler
{
public:
    // `device` and `flags` are null while nobody is logged in.
    static CertificateData assemble(const ReportSummary &summary, const Record *device,
                                    const ZeroSpanFlags *flags, const QString &operatorName,
                                    const QDateTime &issued);
};
