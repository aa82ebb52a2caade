#pragma once
// The certificate's text as rich text for a QTextDocument, in the catalogue's current language:
// identity, configuration, calibration, zero and span, one table row per value, the verdict with its
// reasons, the report files with their SHA-256, date, operator and a signature line.
#include "CertificateData.h"
#include "ParameterText.h"

#include <QLocale>
#include <QString>

class Language;

class CertificateDocument
{
public:
    CertificateDocument(const CertificateData &data, const Language &language);

    QString html() const;

    // Catalogue key of a verdict and of a value column's name.
    static QString verdictKey(Verdict verdict);
    static QString valueNameKey(const QString &valueKey);

    // Why the run is invalid, in words, with its figures.
    QString reasonText(InvalidReason reason) const;

private:
    QString tr(const QString &key) const;
    // A report logs a 32-bit value with up to 16 digits; beyond 4 decimals they are noise that only
    // widens the table.
    static constexpr int MaxDecimals = 4;
    QString number(double v, int decimals) const;
    QString orUnknown(const QString &text) const;
    QString identity() const;
    QString configuration() const;
    QString calibration() const;
    QString statistics() const;
    QString statisticsRow(const ValueSummary &v) const;
    QString unitOf(const ValueSummary &v) const;
    QString resultKey(const ValueSummary &v) const;
    QString verdict() const;
    QString files() const;
    QString signature() const;

    const CertificateData &data;
    const Language &language;
    const ParameterText names;
    const QLocale locale;
};
