/*
 * Renders a CertificateData as one HTML string. html() joins the sections in a fixed order:
 * verdict, identity, configuration, calibration, statistics, files and signature. Catalogue texts
 * go through tr, which translates and escapes them, and free texts go through escaped or
 * orUnknown, so an empty value prints the translated CertUnknown. Numbers use a locale chosen from
 * the catalogue's language, with no group separators and at most MaxDecimals decimals. The data
 * and the catalogue are held by reference and must outlive the document.
 */
#include "CertificateDocument.h"

#include "registers/ParameterRecord.h"
#include "version/BuildVersion.h"

#include "ParameterText.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "report/ReportAnalyzer.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Inserts the text as given, without escaping: callers pass the output of tr, orUnknown or number,
// or a formatted date.
QString cell(const QString &text, const char *align = "left")
{
    return QStringLiteral("<td align=\"%1\">%2</td>").arg(QLatin1String(align), text);
}

// A figure is never broken across lines.
QString numberCell(const QString &text)
{
    return QStringLiteral("<td align=\"right\" style=\"white-space:nowrap\">%1</td>").arg(text);
}

// The trailing percent sign is literal, so a width of 22 gives width="22%". The cell's text comes
// from tr and is already escaped.
QString headCell(const QString &text, int widthPercent)
{
    return QStringLiteral("<th width=\"%1%\">%2</th>").arg(widthPercent).arg(text);
}

// A unit is one word: "mol %" never ends a line after "mol".
QString unitCell(const QString &unit)
{
    return QStringLiteral("<td style=\"white-space:nowrap\">%1</td>").arg(unit.toHtmlEscaped());
}

// Makes a full-width bordered grid with no spacing between cells; the rows passed in must be whole
// <tr> elements.
QString table(const QString &rows)
{
    return QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">") + rows +
           QStringLiteral("</table>");
}

// Escapes its text itself, so callers pass the raw translate result; tr's already escaped output
// would be escaped twice.
QString heading(const QString &text)
{
    return QStringLiteral("<h3>%1</h3>").arg(escaped(text));
}

QLocale localeOf(int language)
{
    // Language 2 picks German, 3 picks Chinese and any other value English. Without group
    // separators, 12345.5 prints as 12345.5, not 12,345.5.
    QLocale locale(language == 2 ? QLocale::German : language == 3 ? QLocale::Chinese : QLocale::English);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

// The number locale is fixed here, from the catalogue's current language at construction.
CertificateDocument::CertificateDocument(const CertificateData &certificateData, const Language &catalogue)
    : data(certificateData), language(catalogue), names(catalogue),
      locale(localeOf(catalogue.current_language))
{
}

// Invalid, and any value the switch does not name, ends in CertInvalid.
QString CertificateDocument::verdictKey(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return QStringLiteral("CertPass");
    case Verdict::Fail:
        return QStringLiteral("CertFail");
    case Verdict::NotAssessed:
        return QStringLiteral("CertNotAssessed");
    case Verdict::Invalid:
        break;
    }
    return QStringLiteral("CertInvalid");
}

// "Time constant" maps to CertTimeConstant. Keys starting with Normalized, and Transfer, get the
// Cert prefix, so Transfer becomes CertTransfer. Any other key is used as its own catalogue key.
QString CertificateDocument::valueNameKey(const QString &valueKey)
{
    if (valueKey == QLatin1String("Time constant"))
        return QStringLiteral("CertTimeConstant");
    if (valueKey.startsWith(QLatin1String("Normalized")) || valueKey == QLatin1String("Transfer"))
        return QStringLiteral("Cert") + valueKey;
    return valueKey;
}

QString CertificateDocument::tr(const QString &key) const
{
    // The result is HTML-escaped and goes straight into markup, so it must not pass through
    // escaped or heading again.
    return escaped(language.translate(key));
}

// Fixed decimals, never an exponent: those the value is logged with (capped), so that a figure reads as
// the log does.
QString CertificateDocument::number(double v, int decimals) const
{
    // Decimals above MaxDecimals are cut to 4, so 0.000123 asked with 6 decimals prints as 0.0001.
    // With 2 decimals, 3.14159 prints as 3.14, or 3,14 in German.
    return locale.toString(v, 'f', std::min(decimals, MaxDecimals));
}

QString CertificateDocument::orUnknown(const QString &text) const
{
    return text.isEmpty() ? tr(QStringLiteral("CertUnknown")) : escaped(text);
}

QString CertificateDocument::html() const
{
    // Each section returns finished, escaped markup, and they follow in a fixed order, verdict
    // first and signature last.
    return QStringLiteral("<html><body><h1>%1</h1>").arg(tr(QStringLiteral("CertTitle"))) + verdict() +
           identity() + configuration() + calibration() + statistics() + files() + signature() +
           QStringLiteral("</body></html>");
}

QString CertificateDocument::identity() const
{
    // Only the hardware value goes through names.valueOf to its display text; the serial, board
    // serial and firmware print as held. Any value that is empty at that point prints as unknown.
    const QList<QPair<QString, QString>> lines{
        {Reg::SerialNumberKey, data.serial},
        {"OnxBoardSerial", data.boardSerial},
        {"FirmwareVersion", data.firmware},
        {"VeldrinOnxHardwareModel", names.valueOf(QStringLiteral("VeldrinOnxHardwareModel"), data.hardware)}};
    QString rows;
    for (const auto &line : lines)
        rows += QStringLiteral("<tr>") + cell(tr(line.first)) + cell(orUnknown(line.second)) +
                QStringLiteral("</tr>");
    return heading(language.translate(QStringLiteral("CertDevice"))) + table(rows);
}

QString CertificateDocument::configuration() const
{
    QString rows;
    // Adds one row per configuration entry, in the order the assembler added them. Labels come
    // from ParameterText::labelKey and values pass through names.valueOf; an empty result prints
    // as unknown.
    for (const auto &line : data.configuration)
        rows += QStringLiteral("<tr>") + cell(tr(ParameterText::labelKey(line.first))) +
                cell(orUnknown(names.valueOf(line.first, line.second))) + QStringLiteral("</tr>");
    return heading(language.translate(QStringLiteral("CertConfiguration"))) + table(rows);
}

QString CertificateDocument::calibration() const
{
    // The two code rows are always present, and an empty code prints as unknown.
    QString rows = QStringLiteral("<tr>") + cell(tr(QStringLiteral("CertCode4mA"))) +
                   cell(orUnknown(data.code4mA)) + QStringLiteral("</tr><tr>") +
                   cell(tr(QStringLiteral("CertCode20mA"))) + cell(orUnknown(data.code20mA)) +
                   QStringLiteral("</tr>");
    QString zeroSpan;
    for (const auto &line : data.zeroSpan)
        zeroSpan += QStringLiteral("<tr>") + cell(tr(line.first)) +
                    cell(tr(line.second ? QStringLiteral("CertZeroSpanDone")
                                        : QStringLiteral("CertZeroSpanNotDone"))) +
                    QStringLiteral("</tr>");
    // When no flags were assembled (nobody logged in, or a record of another device), one unknown
    // row keeps the zero and span table from being empty.
    if (zeroSpan.isEmpty())
        zeroSpan = QStringLiteral("<tr>") + cell(tr(QStringLiteral("CertUnknown"))) + QStringLiteral("</tr>");
    return heading(language.translate(QStringLiteral("CertCalibration"))) + table(rows) +
           heading(language.translate(QStringLiteral("CertZeroSpan"))) + table(zeroSpan);
}

QString CertificateDocument::statistics() const
{
    // Two narrow tables rather than one wide one: no cell is so narrow that a figure or word breaks.
    const auto header = [this](const QList<QPair<const char *, int>> &columns) {
        QString head = QStringLiteral("<tr>");
        for (const auto &column : columns)
            head += headCell(tr(QLatin1String(column.first)), column.second);
        return head + QStringLiteral("</tr>");
    };
    // Column widths add up to 100 percent: 22+10+7+12+13+12+12+12 here, and 22+10+26+20+22 in the
    // comparison table.
    QString rows = header({{"CertValue", 22},
                           {"CertUnit", 10},
                           {"CertCount", 7},
                           {"CertMean", 12},
                           {"CertStdDev", 13},
                           {"CertMin", 12},
                           {"CertMax", 12},
                           {"CertDrift", 12}});
    QString compared = header({{"CertValue", 22},
                               {"CertUnit", 10},
                               {"CertReference", 26},
                               {"CertDeviation", 20},
                               {"CertResult", 22}});
    // The comparison table appears only if at least one value has a reference; otherwise it is
    // left out altogether.
    bool anyReference = false;
    for (const ValueSummary &v : data.summary.values) {
        rows += statisticsRow(v);
        if (v.hasReference) {
            anyReference = true;
            // Reference and tolerance share the reference decimals and are joined by non-breaking
            // spaces, so "2.50 ± 0.10" stays on one line. The deviation uses the compared
            // decimals, and the result comes from resultKey.
            compared +=
                QStringLiteral("<tr>") + cell(tr(valueNameKey(v.key))) + unitCell(unitOf(v)) +
                numberCell(number(v.reference.value, v.referenceDecimals) + QStringLiteral("&nbsp;±&nbsp;") +
                           number(v.reference.tolerance, v.referenceDecimals)) +
                numberCell(number(v.deviation, v.comparedDecimals)) +
                QStringLiteral("<td style=\"white-space:nowrap\"><b>%1</b></td>").arg(tr(resultKey(v))) +
                QStringLiteral("</tr>");
        }
    }
    const auto &s = data.summary;
    // The period's placeholders get the first timestamp, the last timestamp and the row count, in
    // that order.
    const QString period =
        keyText(language, QStringLiteral("CertPeriod"),
                {s.first.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 s.last.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QString::number(s.rows)});
    // The rule note is filled with ReportAnalyzer::MinimumRows, while the drift note is a fixed
    // catalogue text.
    return heading(language.translate(QStringLiteral("CertStatistics"))) +
           QStringLiteral("<p>%1</p>").arg(escaped(period)) + table(rows) +
           (anyReference ? QStringLiteral("<p></p>") + table(compared) : QString()) +
           QStringLiteral("<p><small>%1</small></p>").arg(tr(QStringLiteral("CertDriftNote"))) +
           QStringLiteral("<p><small>%1</small></p>")
               .arg(escaped(keyText(language, QStringLiteral("CertRule"),
                                    {QString::number(ReportAnalyzer::MinimumRows)})));
}

QString CertificateDocument::statisticsRow(const ValueSummary &v) const
{
    // Figures that average or spread get more decimals than the value is logged with. With 3
    // logged decimals, the mean shows 4, the standard deviation and drift show min(5, 4) = 4, and
    // min and max show 3.
    QString row = QStringLiteral("<tr>") + cell(tr(valueNameKey(v.key))) + unitCell(unitOf(v)) +
                  numberCell(QString::number(v.count));
    const int spread = std::min(v.decimals + 2, MaxDecimals);
    const QList<QPair<double, int>> figures{{v.mean, v.decimals + 1},
                                            {v.standardDeviation, spread},
                                            {v.min, v.decimals},
                                            {v.max, v.decimals},
                                            {v.driftPerHour, spread}};
    // With a count of zero, all five figures print as a dash instead of the summary's numbers.
    for (const auto &f : figures)
        row += numberCell(v.count > 0 ? number(f.first, f.second) : QStringLiteral("-"));
    return row + QStringLiteral("</tr>");
}

QString CertificateDocument::unitOf(const ValueSummary &v) const
{
    // The unit code comes from the report's Unit parameter; a missing or non-numeric value reads
    // as 0 through toInt.
    return ParameterText::unitOf(v.key, data.summary.params.value(QStringLiteral("Unit")).toInt());
}

// A comparison inside a run that cannot be trusted proves nothing: it reads INVALID like the run.
QString CertificateDocument::resultKey(const ValueSummary &v) const
{
    if (data.summary.verdict == Verdict::Invalid)
        return verdictKey(Verdict::Invalid);
    return v.pass ? verdictKey(Verdict::Pass) : verdictKey(Verdict::Fail);
}

QString CertificateDocument::reasonText(InvalidReason reason) const
{
    // Each reason maps to one catalogue key, and reasons with figures fill the key's placeholders
    // in order: TooShort, for example, gets the row count and ReportAnalyzer::MinimumRows.
    // ReferenceMissing, and any value the switch does not name, give CertReasonReference. The text
    // is returned unescaped.
    const auto &s = data.summary;
    switch (reason) {
    case InvalidReason::Unreadable:
        return language.translate(QStringLiteral("CertReasonUnreadable"));
    case InvalidReason::NoRows:
        return language.translate(QStringLiteral("CertReasonNoRows"));
    case InvalidReason::NaNValues:
        return keyText(language, QStringLiteral("CertReasonNaN"), {QString::number(s.nanRows)});
    case InvalidReason::MalformedRows:
        return keyText(language, QStringLiteral("CertReasonMalformed"), {QString::number(s.malformedRows)});
    case InvalidReason::StaleGaps:
        return keyText(language, QStringLiteral("CertReasonGaps"),
                       {QString::number(s.missingRows), QString::number(s.intervalSeconds),
                        QString::number(s.longestHoleSeconds)});
    case InvalidReason::TimeNotRising:
        return keyText(language, QStringLiteral("CertReasonTimeNotRising"),
                       {QString::number(s.backwardRows), QString::number(s.repeatedRows)});
    case InvalidReason::TooShort:
        return keyText(language, QStringLiteral("CertReasonTooShort"),
                       {QString::number(s.rows), QString::number(ReportAnalyzer::MinimumRows)});
    case InvalidReason::SettingsChanged:
        return language.translate(QStringLiteral("CertReasonSettings"));
    case InvalidReason::RunIncomplete:
        return language.translate(QStringLiteral("CertReasonIncomplete"));
    case InvalidReason::NothingExpected:
        return language.translate(QStringLiteral("CertReasonNothingExpected"));
    case InvalidReason::TimelineUnknown:
        return language.translate(QStringLiteral("CertReasonTimelineUnknown"));
    case InvalidReason::Cancelled:
        return language.translate(QStringLiteral("CertReasonCancelled"));
    case InvalidReason::TooFewRows:
        return keyText(language, QStringLiteral("CertReasonTooFew"),
                       {QString::number(s.rows), QString::number(s.expectedRows)});
    case InvalidReason::SeveralDevices:
        return language.translate(QStringLiteral("CertReasonDevices"));
    case InvalidReason::ReferenceMissing:
        break;
    }
    return language.translate(QStringLiteral("CertReasonReference"));
}

QString CertificateDocument::verdict() const
{
    // The headline pairs the translated CertVerdict with the verdict's own key. Each recorded
    // reason then follows as an escaped paragraph, in the summary's order.
    QString text = QStringLiteral("<h2>%1: %2</h2>")
                       .arg(tr(QStringLiteral("CertVerdict")), tr(verdictKey(data.summary.verdict)));
    for (InvalidReason reason : data.summary.reasons)
        text += QStringLiteral("<p>%1</p>").arg(escaped(reasonText(reason)));
    // Repeated seconds within the limit do not change the verdict, but are shown.
    if (data.summary.repeatedRows > 0 && !data.summary.reasons.contains(InvalidReason::TimeNotRising))
        text += QStringLiteral("<p>%1</p>").arg(escaped(reasonText(InvalidReason::TimeNotRising)));
    return text;
}

QString CertificateDocument::files() const
{
    // Names and digests as paragraphs of their own: a table cell would break a digest anywhere.
    QString text;
    // Only the file name is shown, not its folder. The Latin-1 digest is set in monospace, and an
    // empty digest prints as unknown.
    for (const FileDigest &f : data.summary.files)
        text += QStringLiteral("<p>%1<br/><tt>%2</tt></p>")
                    .arg(escaped(QFileInfo(f.path).fileName()), orUnknown(QString::fromLatin1(f.sha256)));
    return heading(language.translate(QStringLiteral("CertReportFiles"))) + text;
}

QString CertificateDocument::signature() const
{
    // The issue time is shown to the minute, and the signature cell is left blank, two lines high.
    // The closing note names onx and BuildVersion::text().
    return QStringLiteral("<p>&nbsp;</p>") +
           table(QStringLiteral("<tr>") + cell(tr(QStringLiteral("CertIssued"))) +
                 cell(data.issued.toString(QStringLiteral("yyyy-MM-dd HH:mm"))) +
                 QStringLiteral("</tr><tr>") + cell(tr(QStringLiteral("CertOperator"))) +
                 cell(orUnknown(data.operatorName)) + QStringLiteral("</tr><tr>") +
                 cell(tr(QStringLiteral("CertSignature"))) + cell(QStringLiteral("<br/><br/>")) +
                 QStringLiteral("</tr>")) +
           QStringLiteral("<p><small>%1</small></p>")
               .arg(escaped(keyText(language, QStringLiteral("CertMadeWith"),
                                    {QStringLiteral("onx"), BuildVersion::text()})));
}
