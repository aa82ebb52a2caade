/*
 * Streams every file of a report family, hashing each one with SHA-256 while splitting it into CSV
 * rows. From each row it takes a logger stamp, the value columns and the trailing parameter
 * columns. Member state builds up across all files of the family: the column layout fixed by the
 * first good row, per-column running statistics and decimal counts, grid alignment and gaps per
 * granularity, and the serial, units and conditions of the first row. analyse then calls
 * judgeTimeline to collect invalid reasons, summarise to build per-column summaries and compare to
 * check references. compare must run last because its verdict depends on every reason gathered
 * before it.
 */
#include "ReportAnalyzer.h"

#include "registers/ParameterRecord.h"

#include "ReportFamily.h"
#include "catalogue/Defines.h"
#include "device/LogFormatter.h"
#include "text/CsvDialect.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Parameter keys whose values addParams compares row by row to detect a second device or a change
// of units or reference conditions.
const QString SerialKey = QLatin1String(Reg::SerialNumberKey);
const QString UnitKey = QStringLiteral("Unit");
const QString ConditionsKey = QStringLiteral("ReferenceConditions");

// "2024:03:07" and "09:05:03" as written by the logger; an invalid date-time otherwise.
QDateTime stampOf(const QString &date, const QString &time)
{
    // Example: "2024:03:07" and "09:05:03" give parts {2024, 3, 7, 9, 5, 3}. A non-numeric part,
    // or a date or time that QDate or QTime rejects such as month 13, yields an invalid stamp.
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

} // namespace

ReportAnalyzer::ReportAnalyzer(AnalysisOptions analysisOptions) : options(std::move(analysisOptions))
{
    // Every granularity stays a candidate until some row's second of day falls off its grid.
    aligned.fill(true);
}

// Only archived members are hashed here, and they are never parsed. An open or read failure gives
// an empty digest.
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

// Called for every cell of a report: a scan, no regular expression.
int ReportAnalyzer::decimalsOf(const QString &text)
{
    // Counts the digits after the first '.' or ',' that come before any exponent, then subtracts
    // the exponent and floors the result at 0. Examples: "1.250" gives 3, "1.25e-3" gives 2 - (-3)
    // = 5, "12e2" gives 0.
    int point = -1;
    int exponentAt = text.size();
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('e') || c == QLatin1Char('E')) {
            exponentAt = i;
            break;
        }
        if (point < 0 && (c == QLatin1Char('.') || c == QLatin1Char(',')))
            point = i;
    }
    const int exponent = exponentAt < text.size() ? text.mid(exponentAt + 1).toInt() : 0;
    const int fraction = point < 0 ? 0 : exponentAt - point - 1;
    return std::max(0, fraction - exponent);
}

bool ReportAnalyzer::withinTolerance(double deviation, double tolerance, int decimals)
{
    // Deviation and tolerance are rounded at the same capped scale, so binary noise cannot fail a
    // deviation equal to the tolerance. With 2 decimals, 0.0500000001 and 0.05 both become 5 and
    // the check passes.
    const double scale = std::pow(10.0, std::min(decimals, MaxComparedDecimals));
    return std::round(std::abs(deviation) * scale) <= std::round(tolerance * scale);
}

ReportSummary ReportAnalyzer::analyse(const QString &path)
{
    const QList<ReportFamily::Member> family = ReportFamily::members(path);
    // An empty family still runs the judgement below and so ends Invalid.
    if (family.isEmpty())
        unreadable = true;
    qint64 totalBytes = 0;
    // Archived members are left out of the total, so progress covers only the bytes actually
    // parsed.
    for (const ReportFamily::Member &member : family)
        totalBytes += member.archived ? 0 : QFileInfo(member.path).size();
    qint64 doneBytes = 0;
    for (const ReportFamily::Member &member : family) {
        if (member.archived) {
            unreadable = true;
            summary.files << FileDigest{member.path, sha256Of(member.path)};
            continue;
        }
        // Once cancelled, later members are neither read nor listed in summary.files.
        if (!cancelled)
            readFile(member.path, totalBytes, &doneBytes);
    }
    judgeTimeline();
    summarise();
    compare();
    return summary;
}

// Read in blocks of bounded size whatever the file's size; a line longer than any row can be is
// malformed and skipped up to its end.
void ReportAnalyzer::readFile(const QString &path, qint64 totalBytes, qint64 *doneBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable = true;
        summary.files << FileDigest{path, {}};
        return;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray pending;
    bool firstLine = true;
    bool skipping = false; // inside an overlong line
    const auto take = [&](const QByteArray &raw) {
        const QString line = QString::fromLocal8Bit(raw).trimmed();
        if (line.isEmpty())
            return;
        readLine(line, firstLine);
        firstLine = false;
    };
    int lastPercent = -1;
    while (!cancelled) {
        const QByteArray block = file.read(BlockBytes);
        if (block.isEmpty()) {
            // An empty block means end of file or a read error; only an error marks the report
            // unreadable.
            unreadable = unreadable || file.error() != QFileDevice::NoError;
            break;
        }
        hash.addData(block);
        *doneBytes += block.size();
        int from = 0;
        // Each newline completes the pending partial line. While skipping, the rest of an overlong
        // line up to its newline is dropped instead of being taken.
        for (int end = block.indexOf('\n'); end >= 0; from = end + 1, end = block.indexOf('\n', from)) {
            if (!skipping)
                take(pending + block.mid(from, end - from));
            pending.clear();
            skipping = false;
        }
        if (!skipping)
            pending += block.mid(from);
        // Checked once per block, so each overlong line counts as one malformed row however many
        // blocks it spans.
        if (pending.size() > MaxLineBytes) {
            ++summary.malformedRows;
            pending.clear();
            skipping = true;
        }
        // The divisor is at least 1, which covers a family of empty files. Progress is reported
        // only when the percentage changes.
        const int percent = int(*doneBytes * 100 / std::max<qint64>(1, totalBytes));
        if (percent != lastPercent && options.progress)
            options.progress(percent);
        lastPercent = percent;
        // Cancellation is polled after each block; a cancelled file is recorded with an empty
        // digest below.
        cancelled = options.cancel && options.cancel->load();
    }
    // Takes a last line that has no trailing newline.
    if (!skipping)
        take(pending);
    summary.files << FileDigest{path, cancelled ? QByteArray() : hash.result().toHex()};
}

void ReportAnalyzer::readLine(const QString &line, bool firstLine)
{
    // The separator is detected for each line separately, so files of one family may differ in
    // dialect.
    QStringList cells = line.split(CsvDialect::ofLine(line).separator());
    for (QString &cell : cells)
        cell = cell.trimmed();
    const QDateTime stamp = cells.size() >= 2 ? stampOf(cells[0], cells[1]) : QDateTime();
    if (!stamp.isValid()) {
        // Each file of a family starts with its header line, in whatever language it was written.
        if (!firstLine)
            ++summary.malformedRows;
        return;
    }
    // Rows earlier than notBefore are dropped silently and are not counted as malformed.
    if (options.notBefore.isValid() && stamp < options.notBefore)
        return;
    if (!chooseColumns(cells.size())) {
        ++summary.malformedRows;
        return;
    }
    // Hours for the drift fit run from the first accepted row in read order, so a row older than
    // it gets negative hours.
    if (summary.rows == 0)
        summary.first = stamp;
    // Must run before rows and last are updated, because it measures the step from the previous
    // latest stamp.
    noteStamp(stamp);
    ++summary.rows;
    // last keeps the latest stamp seen, not the stamp of the last row read.
    if (stamp > summary.last || summary.rows == 1)
        summary.last = stamp;
    addValues(cells, summary.first.secsTo(stamp) / 3600.0);
    addParams(cells);
}

bool ReportAnalyzer::chooseColumns(int cellCount)
{
    const int params = LogFormatter::outputParamsLog().size();
    // A row is normal only if its cell count is exactly 2 + outputValues + parameters; otherwise
    // the validation layout is tried with the same formula.
    const QStringList &keys = cellCount == 2 + Defines::outputValues.size() + params
                                  ? Defines::outputValues
                                  : LogFormatter::validationValueKeys();
    if (cellCount != 2 + keys.size() + params)
        return false;
    if (valueKeys.isEmpty()) {
        valueKeys = keys;
        stats.resize(static_cast<std::size_t>(keys.size()));
        decimals.resize(static_cast<std::size_t>(keys.size()));
        // The layout is identified by the address of the chosen list, not by its contents.
        summary.validationColumns = &keys == &LogFormatter::validationValueKeys();
    }
    // Normal and validation rows mixed in one family cannot be summed column by column.
    return valueKeys == keys;
}

void ReportAnalyzer::addValues(const QStringList &cells, double hours)
{
    bool nan = false;
    for (int i = 0; i < valueKeys.size(); ++i) {
        const QString &cell = cells[2 + i];
        const double v = CsvDialect::numberOf(cell);
        // A non-finite cell is skipped for its column only, and the row adds one to nanRows
        // however many such cells it holds.
        if (!std::isfinite(v)) {
            nan = true;
            continue;
        }
        const auto column = static_cast<std::size_t>(i);
        stats[column].add(hours, v);
        decimals[column] = std::max(decimals[column], decimalsOf(cell));
    }
    if (nan)
        ++summary.nanRows;
}

void ReportAnalyzer::addParams(const QStringList &cells)
{
    const QStringList &keys = LogFormatter::outputParamsLog();
    const int offset = 2 + valueKeys.size();
    // Overwritten on every row, so summary.params ends with the last row's parameters.
    for (int i = 0; i < keys.size(); ++i)
        summary.params[keys[i]] = cells[offset + i];
    const QString rowSerial = summary.params.value(SerialKey);
    const QString rowUnits = summary.params.value(UnitKey);
    const QString rowConditions = summary.params.value(ConditionsKey);
    if (serial.isNull()) {
        serial = rowSerial;
        unitSystem = rowUnits;
        referenceConditions = rowConditions;
        return;
    }
    // Once set, these flags stay set for the rest of the family.
    severalDevices = severalDevices || rowSerial != serial;
    settingsChanged = settingsChanged || rowUnits != unitSystem || rowConditions != referenceConditions;
}

void ReportAnalyzer::noteStamp(const QDateTime &stamp)
{
    // For a 60-second granularity, 09:05:03 (second 32703) clears alignment and 09:05:00 keeps it.
    const qint64 secondOfDay = stamp.time().msecsSinceStartOfDay() / 1000;
    for (std::size_t g = 0; g < Granularities.size(); ++g)
        aligned[g] = aligned[g] && secondOfDay % Granularities[g] == 0;
    if (summary.rows == 0)
        return;
    const qint64 step = summary.last.secsTo(stamp);
    if (step <= 0) {
        // A zero step counts as repeated and a negative step as backward; neither adds to the gap
        // tallies.
        ++(step == 0 ? summary.repeatedRows : summary.backwardRows);
        return;
    }
    for (std::size_t g = 0; g < Granularities.size(); ++g) {
        // Example: a 300 s step on a 60 s grid means 5 rows were due, so 4 are missing and the
        // hole is 240 s.
        const qint64 rowsDue = step / Granularities[g];
        if (rowsDue > 1) {
            missing[g] += rowsDue - 1;
            longestHole[g] = std::max(longestHole[g], step - Granularities[g]);
        }
    }
}

// The file's granularity: the coarsest one on whose grid every row lies. A validation report is always
// written each second.
std::size_t ReportAnalyzer::nominalGranularity() const
{
    if (summary.validationColumns)
        return 0;
    std::size_t g = 0;
    // Takes the highest aligned index, or index 0 when none stays aligned.
    for (std::size_t i = 0; i < Granularities.size(); ++i)
        if (aligned[i])
            g = i;
    return g;
}

void ReportAnalyzer::judgeTimeline()
{
    const std::size_t g = nominalGranularity();
    summary.intervalSeconds = Granularities[g];
    // Only the nominal granularity's tallies are reported, each clamped to the int range.
    summary.missingRows = int(std::min<qint64>(missing[g], std::numeric_limits<int>::max()));
    summary.longestHoleSeconds = int(std::min<qint64>(longestHole[g], std::numeric_limits<int>::max()));
    summary.expectedRows = options.expectedRows.value_or(0);
    auto &reasons = summary.reasons;
    if (unreadable)
        reasons << InvalidReason::Unreadable;
    if (cancelled)
        reasons << InvalidReason::Cancelled;
    if (options.expectedRows && !options.runReachedEnd)
        reasons << InvalidReason::RunIncomplete;
    if (options.runTimelineUnknown)
        reasons << InvalidReason::TimelineUnknown;
    if (options.expectedRows && *options.expectedRows <= 0)
        reasons << InvalidReason::NothingExpected;
    if (summary.rows == 0)
        reasons << InvalidReason::NoRows;
    else if (summary.rows < MinimumRows)
        reasons << InvalidReason::TooShort;
    if (summary.nanRows > 0)
        reasons << InvalidReason::NaNValues;
    if (summary.malformedRows > 0)
        reasons << InvalidReason::MalformedRows;
    // Any backward row is fatal, while repeated rows are tolerated up to MaxMissingShare of the
    // rows.
    if (summary.backwardRows > 0 || summary.repeatedRows > MaxMissingShare * summary.rows)
        reasons << InvalidReason::TimeNotRising;
    // Example: 90 rows with 10 missing gives a share of 10/100 measured against MaxMissingShare.
    const double due = double(summary.rows) + summary.missingRows;
    if (summary.missingRows > MaxMissingShare * due || summary.longestHoleSeconds > MaxHoleSeconds)
        reasons << InvalidReason::StaleGaps;
    if (summary.expectedRows > 0 && summary.rows < summary.expectedRows)
        reasons << InvalidReason::TooFewRows;
    if (severalDevices)
        reasons << InvalidReason::SeveralDevices;
    if (settingsChanged)
        reasons << InvalidReason::SettingsChanged;
}

// Rows logged under different unit systems or reference conditions are never summed together.
void ReportAnalyzer::summarise()
{
    // With changed settings no values are summarised, so every reference goes unmatched in
    // compare.
    if (settingsChanged)
        return;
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
        v.decimals = decimals[static_cast<std::size_t>(i)];
        summary.values << v;
    }
}

void ReportAnalyzer::compare()
{
    auto &reasons = summary.reasons;
    bool allPass = true;
    for (const Reference &ref : options.references) {
        auto it = std::find_if(summary.values.begin(), summary.values.end(),
                               [&](const ValueSummary &v) { return v.key == ref.key; });
        if (it == summary.values.end() || it->count == 0) {
            // One ReferenceMissing covers any number of unmatched references; it is withheld when
            // SettingsChanged already explains the gap.
            if (!settingsChanged && !reasons.contains(InvalidReason::ReferenceMissing))
                reasons << InvalidReason::ReferenceMissing;
            continue;
        }
        it->hasReference = true;
        it->reference = ref;
        it->deviation = it->mean - ref.value;
        const auto shortest = [](double x) {
            return QString::number(x, 'g', QLocale::FloatingPointShortest);
        };
        // Example: a value of 50 with a tolerance of 0.25 gives 2 reference decimals. The
        // comparison uses the larger of this and the logged decimals.
        it->referenceDecimals =
            std::max(decimalsOf(shortest(ref.value)), decimalsOf(shortest(ref.tolerance)));
        it->comparedDecimals = std::max(it->decimals, it->referenceDecimals);
        it->pass = withinTolerance(it->deviation, ref.tolerance, it->comparedDecimals);
        allPass = allPass && it->pass;
    }

    // Any reason overrides pass and fail; without references the result is NotAssessed.
    if (!reasons.isEmpty())
        summary.verdict = Verdict::Invalid;
    else if (options.references.isEmpty())
        summary.verdict = Verdict::NotAssessed;
    else
        summary.verdict = allPass ? Verdict::Pass : Verdict::Fail;
}
