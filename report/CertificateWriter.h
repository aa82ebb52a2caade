#pragma once
// Prints a certificate as an A4 PDF beside its report: <serial>_<yyyyMMdd-HHmm>_certificate.pdf.
// GUI thread (QPdfWriter needs the Gui module's fonts); a failure comes back as a text to show.
#include "CertificateData.h"

#include <QString>

class Language;

class CertificateWriter
{
public:
    // The certificate's path for a report and the data's serial number and issue time. A serial that is
    // not known, or that holds characters a file name cannot carry, becomes "unknown".
    static QString pathFor(const QString &reportPath, const CertificateData &data);

    // Writes the PDF; returns its path, or an empty text with `error` set.
    static QString write(const QString &reportPath, const CertificateData &data, const Language &language,
                         QString *error);
};
