#include "ReportAnalyzer.h"

#include "Defines.h"
#include "LogFormatter.h"
#include "ReportFamily.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString SerialKey = QStringLiteral("VeldrinOnxSerialNumber");

// "2024:03:07" and "09:05:03" as written by the logger; an invalid date-time otherwise.
QDateTime stampOf(const QString &date, const QString &time)
{
    const QStringList d = date.split(QLatin1Char(':'));
    const QStringList t = time.split(QLatin1Char(':'));
    if (d.size() != 3 || t.size() != 3)
        return {};
    int parts[6];
    const QStringList all = d + t;
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        parts[i] = all[i].toInt(&ok);
        if (!ok)
            return {};
    }
    const QDate day(parts[0], parts[1], parts[2]);
    const QTime clock(parts[3], parts[4], parts[5]);
    if (!day.isValid() || !clock.isValid())
        return {};
    // Wall-clock stamps taken as they stand: a change of daylight saving time shows as a gap or a step
    // back, never as a shifted row.
    return QDateTime(day, clock, Qt::UTC);
}

// A value cell of either format as a number; NaN when it holds none.
double numberOf(QString cell)
{
    cell.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = cell.toDouble(&ok);
    return ok ? v : std::nan("");
}

} // namespace

ReportAnalyzer::ReportAnalyzer(AnalysisOptions options) : options(std::move(options)) {}

QByteArray ReportAnalyzer::sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

ReportSummary ReportAnalyzer::analyse(const QString &path)
{
    const QList<ReportFamily::Member> family = ReportFamily::members(path);
    if (family.isEmpty())
        unreadable = true;
    for (const ReportFamily::Member &member : family) {
        if (member.archived) {
            unreadable = true;
            summary.files << FileDigest{member.path, sha256Of(member.path)};
            continue;
        }
        readFile(member.path);
    }
    judge();
    return summary;
}

void ReportAnalyzer::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable = true;
        summary.files << FileDigest{path, {}};
        return;
    }
    const QByteArray bytes = file.readAll();
    summary.files << FileDigest{path, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()};

    bool firstLine = true;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        if (line.isEmpty())
            continue;
        readLine(line, firstLine);
        firstLine = false;
    }
}

void ReportAnalyzer::readLine(const QString &line, bool firstLine)
{
    // The semicolon format is the only one whose lines hold a ";".
    const QChar sep = line.contains(QLatin1Char(';')) ? QLatin1Char(';') : QLatin1Char(',');
    QStringList cells = line.split(sep);
    for (QString &cell : cells)
        cell = cell.trimmed();
    const QDateTime stamp = cells.size() >= 2 ? stampOf(cells[0], cells[1]) : QDateTime();
    if (!stamp.isValid()) {
        // Each file of a family starts with its header line, in whatever language it was written.
        if (!firstLine)
            ++summary.malformedRows;
        return;
    }
    if (options.notBefore.isValid() && stamp < options.notBefore)
        return;
    if (!chooseColumns(cells.size())) {
        ++summary.malformedRows;
        return;
    }
    if (summary.rows == 0)
        summary.first = stamp;
    noteInterval(stamp);
    ++summary.rows;
    summary.last = stamp;
    addValues(cells, summary.first.secsTo(stamp) / 3600.0);
    addParams(cells);
}

bool ReportAnalyzer::chooseColumns(int cellCount)
{
    const int params = LogFormatter::outputParamsLog().size();
    const QStringList &keys = cellCount == 2 + Defines::outputValues.size() + params
                                  ? Defines::outputValues
                                  : LogFormatter::validationValueKeys();
    if (cellCount != 2 + keys.size() + params)
        return false;
    if (valueKeys.isEmpty()) {
        valueKeys = keys;
        stats.resize(static_cast<std::size_t>(keys.size()));
        summary.validationColumns = &keys == &LogFormatter::validationValueKeys();
    }
    // Normal and validation rows mixed in one family cannot be summed column by column.
    return valueKeys == keys;
}

void ReportAnalyzer::addValues(const QStringList &cells, double hours)
{
    bool nan = false;
    for (int i = 0; i < valueKeys.size(); ++i) {
        const double v = numberOf(cells[2 + i]);
        if (!std::isfinite(v)) {
            nan = true;
            continue;
        }
        stats[static_cast<std::size_t>(i)].add(hours, v);
    }
    if (nan)
        ++summary.nanRows;
}

void ReportAnalyzer::addParams(const QStringList &cells)
{
    const QStringList &keys = LogFormatter::outputParamsLog();
    const int offset = 2 + valueKeys.size();
    for (int i = 0; i < keys.size(); ++i)
        summary.params[keys[i]] = cells[offset + i];
    const QString rowSerial = summary.params.value(SerialKey);
    if (serial.isNull())
        serial = rowSerial;
    else if (rowSerial != serial)
        severalDevices = true;
}

void ReportAnalyzer::noteInterval(const QDateTime &stamp)
{
    if (summary.rows > 0)
        intervals.push_back(summary.last.secsTo(stamp));
}

// Rows that the gaps in the time column stand for. The run's own step is the median interval, so a log
// averaged over 60 s is measured in minutes and a validation report in seconds; an interval longer than
// one and a half steps stands for the rows that should have filled it.
int ReportAnalyzer::missingRows() const
{
    std::vector<qint64> positive;
    std::copy_if(intervals.begin(), intervals.end(), std::back_inserter(positive),
                 [](qint64 s) { return s > 0; });
    if (positive.empty())
        return 0;
    std::nth_element(positive.begin(), positive.begin() + positive.size() / 2, positive.end());
    const double step = static_cast<double>(positive[positive.size() / 2]);
    qint64 missing = 0;
    for (qint64 s : positive)
        if (s > 1.5 * step)
            missing += std::llround(s / step) - 1;
    return static_cast<int>(std::min<qint64>(missing, std::numeric_limits<int>::max()));
}

void ReportAnalyzer::judge()
{
    summary.expectedRows = options.expectedRows;
    summary.missingRows = missingRows();
    auto &reasons = summary.reasons;
    if (unreadable)
        reasons << InvalidReason::Unreadable;
    if (summary.rows == 0)
        reasons << InvalidReason::NoRows;
    if (summary.nanRows > 0)
        reasons << InvalidReason::NaNValues;
    if (summary.malformedRows > 0)
        reasons << InvalidReason::MalformedRows;
    if (summary.missingRows > MaxMissingShare * summary.rows)
        reasons << InvalidReason::StaleGaps;
    if (options.expectedRows > 0 && summary.rows < options.expectedRows)
        reasons << InvalidReason::TooFewRows;
    if (severalDevices)
        reasons << InvalidReason::SeveralDevices;

    for (int i = 0; i < valueKeys.size(); ++i) {
        const RunningStatistics &s = stats[static_cast<std::size_t>(i)];
        ValueSummary v;
        v.key = valueKeys[i];
        v.count = s.count();
        v.mean = s.mean();
        v.standardDeviation = s.standardDeviation();
        v.min = s.min();
        v.max = s.max();
        v.driftPerHour = s.slopePerHour();
        summary.values << v;
    }
    bool allPass = true;
    for (const Reference &ref : options.references) {
        auto it = std::find_if(summary.values.begin(), summary.values.end(),
                               [&](const ValueSummary &v) { return v.key == ref.key; });
        if (it == summary.values.end() || it->count == 0) {
            if (!reasons.contains(InvalidReason::ReferenceMissing))
                reasons << InvalidReason::ReferenceMissing;
            continue;
        }
        it->hasReference = true;
        it->reference = ref;
        it->deviation = it->mean - ref.value;
        it->pass = std::abs(it->deviation) <= ref.tolerance;
        allPass = allPass && it->pass;
    }

    if (!reasons.isEmpty())
        summary.verdict = Verdict::Invalid;
    else if (options.references.isEmpty())
        summary.verdict = Verdict::NotAssessed;
    else
        summary.verdict = allPass ? Verdict::Pass : Verdict::Fail;
}
