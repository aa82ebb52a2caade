#pragma once
// Prints a certificate as an A4 PDF beside its report: <serial>_<yyyyMMdd-HHmmss>_certificate.pdf, with
// _2, _3, ... before ".pdf" when that name is taken: an existing file is never overwritten. Thread of
// the Gui application (QPdfWriter needs its fonts); a failure comes back as a text to show.
#include "CertificateData.h"

#include <QString>

class Language;

class CertificateWriter
{
public:
    // The certificate's path for a report and the data's serial number and issue time, before any
    // suffix. A serial that is not known, or that holds characters a file name cannot carry, becomes
    // "unknown".
    static QString pathFor(const QString &reportPath, const CertificateData &data);

    // Writes the PDF beside the report, or to `target` when given (then never to another name); returns
    // its path, or an empty text with `error` set to the path and the reason.
    static QString write(const QString &reportPath, const CertificateData &data, const Language &language,
                         QString *error, const QString &target = {});

    // The PDF's bytes.
    static QByteArray render(const CertificateData &data, const Language &language);
};
