/*
 * Runs the command-line certifier. run() answers --help and --version itself; otherwise parse()
 * fills a Job, and certify() handles each FILE in turn. For each file, certify() analyses it with
 * the given references, assembles and writes the certificate, then prints the result or adds it to
 * the JSON array. The exit code returned is the gravest file result as ranked by gravity(), and
 * the JSON array is printed once after all files.
 */
#include "ReportTool.h"

#include "ReportAnalyzer.h"
#include "catalogue/KeyText.h"
#include "catalogue/Language.h"
#include "certificate/CertificateAssembler.h"
#include "certificate/CertificateDocument.h"
#include "certificate/CertificateWriter.h"
#include "version/BuildVersion.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// Command-line settings shared by the certification of every file.
struct ReportTool::Job
{
    // Every argument that is not an option, in the order given.
    QStringList files;
    QList<Reference> references;
    QString operatorName;
    QString out;
    bool json = false;
};

namespace {

// Invalid breaks out to the final return, so any value not named in the switch also prints
// INVALID.
const char *verdictName(Verdict v)
{
    switch (v) {
    case Verdict::Pass:
        return "PASS";
    case Verdict::Fail:
        return "FAIL";
    case Verdict::NotAssessed:
        return "NOT ASSESSED";
    case Verdict::Invalid:
        break;
    }
    return "INVALID";
}

// Any verdict other than Pass, Fail or NotAssessed maps to the Invalid exit code.
int codeOf(Verdict v)
{
    switch (v) {
    case Verdict::Pass:
        return ReportTool::Pass;
    case Verdict::Fail:
        return ReportTool::Fail;
    case Verdict::NotAssessed:
        return ReportTool::NotAssessed;
    case Verdict::Invalid:
        break;
    }
    return ReportTool::Invalid;
}

// Higher is graver.
int gravity(int code)
{
    // The rank is the position in this list, so WriteError ranks above Invalid. A code not in the
    // list, such as Usage, gets -1.
    const QList<int> order{ReportTool::Pass, ReportTool::NotAssessed, ReportTool::Fail, ReportTool::Invalid,
                           ReportTool::WriteError};
    return int(order.indexOf(code));
}

// "CO2=3.0:0.1"
bool referenceOf(const QString &text, Reference *ref)
{
    // The key runs up to the first '=', the value up to the next ':', and the tolerance takes the
    // rest. For example, "CO2=3.0:0.1" gives key CO2, value 3.0 and tolerance 0.1. On failure *ref
    // may already be partly filled.
    static const QRegularExpression form(QStringLiteral("^([^=]+)=([^:]+):(.+)$"));
    const auto m = form.match(text);
    if (!m.hasMatch())
        return false;
    bool valueOk = false, toleranceOk = false;
    ref->key = m.captured(1).trimmed();
    ref->value = m.captured(2).toDouble(&valueOk);
    ref->tolerance = m.captured(3).toDouble(&toleranceOk);
    return valueOk && toleranceOk && std::isfinite(ref->value) && std::isfinite(ref->tolerance) &&
           ref->tolerance >= 0;
}

QJsonObject jsonOf(const ValueSummary &v)
{
    // The reference fields are added only for columns that have a reference, so readers of the
    // JSON must treat them as optional.
    QJsonObject o{{"key", v.key},
                  {"count", v.count},
                  {"mean", v.mean},
                  {"standardDeviation", v.standardDeviation},
                  {"min", v.min},
                  {"max", v.max},
                  {"driftPerHour", v.driftPerHour},
                  {"decimals", v.decimals}};
    if (v.hasReference) {
        o["reference"] = v.reference.value;
        o["tolerance"] = v.reference.tolerance;
        o["deviation"] = v.deviation;
        o["pass"] = v.pass;
    }
    return o;
}

} // namespace

ReportTool::ReportTool(const Language &catalogue, QTextStream &outStream, QTextStream &errStream)
    : language(catalogue), out(outStream), err(errStream)
{
}

void ReportTool::usage(QTextStream &to) const
{
    to << "Usage: onx-report certify FILE... [--ref KEY=VALUE:TOLERANCE]... [--operator NAME] [--out PDF] "
          "[--json]\n"
          "       onx-report --help | --version\n\n"
          "Makes the commissioning certificate of each report or log FILE (continuation files included),\n"
          "writes its PDF beside the file (or to PDF, for a single FILE; never over an existing file) and\n"
          "prints the verdict, the statistics and the SHA-256 of each file read.\n"
          "  --ref KEY=VALUE:TOLERANCE  reference gas for a value column (Hs, WIs, Density, CO2, ...),\n"
          "                             absolute tolerance in the value's unit; may be repeated\n"
          "  --operator NAME            name printed on the certificate\n"
          "  --out PDF                  where to write the certificate (one FILE only)\n"
          "  --json                     print the results as JSON\n\n"
          "Exit status: 0 PASS, 1 FAIL, 2 bad command line, 3 INVALID, 4 NOT ASSESSED, 5 a certificate\n"
          "could not be written. With several files the gravest result counts.\n";
}

bool ReportTool::parse(const QStringList &arguments, Job *job)
{
    // arguments[0] is the program name and the subcommand sits at index 1; options and files
    // follow from index 2 in any order.
    if (arguments.value(1) != QLatin1String("certify")) {
        err << "onx-report: the first argument must be \"certify\", \"--help\" or \"--version\"\n";
        return false;
    }
    for (int i = 2; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // An option that needs a value but comes last falls through to the unknown-option branch,
        // so a trailing "--out" is a usage error.
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--json")) {
            job->json = true;
        } else if (a == QLatin1String("--ref") && hasValue) {
            Reference ref;
            // The pre-increment consumes the value, so the loop does not read it as a FILE.
            if (!referenceOf(arguments[++i], &ref)) {
                err << "onx-report: --ref takes KEY=VALUE:TOLERANCE with a tolerance of 0 or more, not \""
                    << arguments[i] << "\"\n";
                return false;
            }
            job->references << ref;
        } else if (a == QLatin1String("--operator") && hasValue) {
            job->operatorName = arguments[++i];
        } else if (a == QLatin1String("--out") && hasValue) {
            job->out = arguments[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            err << "onx-report: unknown option or missing value: " << a << '\n';
            return false;
        } else {
            job->files << a;
        }
    }
    if (job->files.isEmpty()) {
        err << "onx-report: no FILE given\n";
        return false;
    }
    // --out names a single PDF, so it cannot serve several files.
    if (!job->out.isEmpty() && job->files.size() > 1) {
        err << "onx-report: --out needs a single FILE\n";
        return false;
    }
    return true;
}

int ReportTool::run(const QStringList &arguments)
{
    // Help and version are checked before parse(), which would reject them for not being
    // "certify".
    if (arguments.value(1) == QLatin1String("--help") || arguments.value(1) == QLatin1String("-h")) {
        usage(out);
        return Pass;
    }
    if (arguments.value(1) == QLatin1String("--version")) {
        out << BuildVersion::programLine("onx-report") << '\n';
        return Pass;
    }
    Job job;
    if (!parse(arguments, &job)) {
        err << "Try \"onx-report --help\".\n";
        return Usage;
    }
    QJsonArray json;
    // Starts at Pass, the least grave code, and keeps whichever result ranks higher. For example,
    // FAIL followed by a failed write returns 5.
    int code = Pass;
    for (const QString &file : job.files) {
        const int one = certify(file, job, &json);
        if (gravity(one) > gravity(code))
            code = one;
    }
    // In JSON mode nothing else goes to standard output, so the array is written whole after all
    // files.
    if (job.json)
        out << QJsonDocument(json).toJson(QJsonDocument::Indented);
    out.flush();
    err.flush();
    return code;
}

int ReportTool::certify(const QString &file, const Job &job, QJsonArray *json)
{
    // Only the references are set. The other options keep their defaults, so every row counts and
    // no run timeline is checked.
    AnalysisOptions options;
    options.references = job.references;
    const ReportSummary summary = ReportAnalyzer(options).analyse(file);
    const CertificateData data = CertificateAssembler::assemble(summary, nullptr, nullptr, job.operatorName,
                                                                QDateTime::currentDateTime());
    QString error;
    // An empty returned path means the write failed and error holds the reason. With job.out empty
    // the certificate goes beside the file, as the usage text says.
    const QString pdf = CertificateWriter::write(file, data, language, &error, job.out);
    if (pdf.isEmpty())
        err << "onx-report: " << keyText(language, QStringLiteral("ErrCertificateWrite"), {error}) << '\n';

    // Built even when no PDF was written, to render the reasons in the catalogue language.
    const CertificateDocument document(data, language);
    if (job.json) {
        QJsonArray reasons, values, files;
        for (InvalidReason r : summary.reasons)
            reasons << document.reasonText(r);
        for (const ValueSummary &v : summary.values)
            values << jsonOf(v);
        for (const FileDigest &f : summary.files)
            files << QJsonObject{{"path", f.path}, {"sha256", QString::fromLatin1(f.sha256)}};
        *json << QJsonObject{{"file", file},
                             {"verdict", verdictName(summary.verdict)},
                             {"reasons", reasons},
                             {"rows", summary.rows},
                             {"intervalSeconds", summary.intervalSeconds},
                             {"missingRows", summary.missingRows},
                             {"first", summary.first.toString(Qt::ISODate)},
                             {"last", summary.last.toString(Qt::ISODate)},
                             {"values", values},
                             {"files", files},
                             {"certificate", pdf}};
    } else {
        out << file << ": " << verdictName(summary.verdict) << '\n';
        for (InvalidReason r : summary.reasons)
            out << "  " << document.reasonText(r) << '\n';
        printText(summary, pdf);
    }
    // A failed write overrides the verdict for this file's exit code, although the results were
    // still printed.
    return pdf.isEmpty() ? WriteError : codeOf(summary.verdict);
}

void ReportTool::printText(const ReportSummary &summary, const QString &pdf)
{
    out << "  rows " << summary.rows << ", interval " << summary.intervalSeconds << " s, missing "
        << summary.missingRows << ", from " << summary.first.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        << " to " << summary.last.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << '\n';
    for (const ValueSummary &v : summary.values) {
        out << "  " << v.key << ": n " << v.count << ", mean " << QString::number(v.mean, 'g', 10) << ", s "
            << QString::number(v.standardDeviation, 'g', 6) << ", min " << QString::number(v.min, 'g', 10)
            << ", max " << QString::number(v.max, 'g', 10) << ", drift/h "
            << QString::number(v.driftPerHour, 'g', 6);
        // The overall verdict takes precedence: in an Invalid run a column prints INVALID even
        // when its own pass flag is true.
        if (v.hasReference)
            // A comparison inside a run that cannot be trusted proves nothing.
            out << ", deviation " << QString::number(v.deviation, 'g', 6)
                << (summary.verdict == Verdict::Invalid ? " INVALID"
                    : v.pass                            ? " PASS"
                                                        : " FAIL");
        out << '\n';
    }
    for (const FileDigest &f : summary.files)
        out << "  sha256 " << f.sha256 << "  " << f.path << '\n';
    if (!pdf.isEmpty())
        out << "  certificate " << pdf << '\n';
}
