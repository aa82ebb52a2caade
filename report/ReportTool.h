#pragma once
// onx-report: certificates of report and log files from a terminal, made by the same analysis,
// assembly and PDF writer as the Validation page's "Certificate of a file...". Each FILE gets its own
// certificate beside it (or at --out, for a single FILE); the verdicts, statistics and digests go to
// standard output, as JSON with --json. No display is needed.
#include <QStringList>
#include <QTextStream>

class Language;
class QJsonArray;
struct ReportSummary;

class ReportTool
{
public:
    // Exit codes; with several files the gravest verdict counts (INVALID, FAIL, NOT ASSESSED, PASS).
    enum Code
    {
        Pass = 0,
        Fail = 1,
        Usage = 2,
        Invalid = 3,
        NotAssessed = 4,
        WriteError = 5 // a certificate could not be written
    };

    ReportTool(const Language &language, QTextStream &out, QTextStream &err);

    // `arguments` as from QCoreApplication::arguments(), the program name first.
    int run(const QStringList &arguments);

private:
    struct Job;
    bool parse(const QStringList &arguments, Job *job);
    int certify(const QString &file, const Job &job, QJsonArray *json);
    void printText(const ReportSummary &summary, const QString &pdf);
    void usage(QTextStream &to) const;

    const Language &language;
    QTextStream &out;
    QTextStream &err;
};
