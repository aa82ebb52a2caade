/*
 * Turns each poll's records into log rows and writes them. In validation mode step() queues a row
 * at once; otherwise it averages fresh values until the granularity makes a row due. Rows wait in
 * two queues and are written front first. A throwing write keeps its row and everything behind it
 * waiting, and once the queued bytes pass pendingBytes the oldest rows go to a fallback file. A
 * main row carries its companion's text, and the companion is queued only once the main row's file
 * is known. flush() writes or diverts everything and reports the result through closing.
 */
#include "MeasurementLogger.h"

#include "LogAppender.h"
#include "catalogue/Defines.h"
#include "catalogue/Language.h"
#include "catalogue/custom_print.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QStringList &minuteGranularities()
{
    static const QStringList list{"120", "180", "300", "600", "900", "1800", "3600"};
    return list;
}

// Queue bookkeeping beyond the texts themselves, generously.
constexpr qint64 RowOverhead = 256;

} // namespace

MeasurementLogger::MeasurementLogger(const Language &catalogue, Limits logLimits)
    : language(catalogue), limits(std::move(logLimits)), formatter(catalogue), chooser(limits.sizeLimit)
{
}

bool MeasurementLogger::rowDue(const QString &time, int granularity)
{
    // The last two characters are the seconds. Take "12:15:00" with 900: the two characters before
    // the last colon give 15, and 15 % (900 / 60 = 15) is 0, so the row is due. With 600 it is 15
    // % 10 = 5, not due. A granularity other than 1, 60 and the listed ones is never due.
    if (granularity == 1)
        return true;
    if (time.right(2) != QLatin1String("00"))
        return false;
    if (granularity == 60)
        return true;
    if (!minuteGranularities().contains(QString::number(granularity)))
        return false;
    const int lastColon = time.lastIndexOf(QLatin1Char(':'));
    const int minutes = time.mid(lastColon - 2, 2).toInt();
    return minutes % (granularity / 60) == 0;
}

QString MeasurementLogger::fallbackOf(const QString &path)
{
    const QString csv = QStringLiteral(".csv");
    return (path.endsWith(csv) ? path.chopped(csv.size()) : path) + QStringLiteral(".fallback.csv");
}

void MeasurementLogger::step(const Records &records, bool fresh, const QString &date, const QString &time,
                             const LogSettings &settings)
{
    // Without a confirmed identity, logging on, and both data and parameters present, the average
    // starts over and the outage state clears, so a stale poll after a restart is announced again.
    if (settings.identityOk && settings.logging && !records.DataDict->isEmpty() &&
        !records.ParamDict->isEmpty()) {
        announce(fresh, time);
        makeRows(records, fresh, date, time, settings);
    } else {
        averaging = Averaging{};
        outage = false;
    }
    // Rows already made carry their own file, so they are written whether or not logging goes on.
    writeQueue(mainQueue, mainStreak, [this](const MainRow &row) { writeMain(row); });
    writeQueue(rawQueue, rawStreak, [this](const RawRow &row) { writeRaw(row); });
    // What the writes left queued beyond pendingBytes goes to fallback files, oldest first.
    divert(limits.pendingBytes);
}

MeasurementLogger::Flushed MeasurementLogger::flush()
{
    Flushed flushed;
    // While flush runs, writeFallback records every diverted and lost row in this result; a keep
    // of zero leaves nothing queued.
    closing = &flushed;
    writeQueue(mainQueue, mainStreak, [this](const MainRow &row) { writeMain(row); });
    divertMain(0);
    // The companion rows of diverted rows may have a file now: the fallback's own companion.
    writeQueue(rawQueue, rawStreak, [this](const RawRow &row) { writeRaw(row); });
    divertRaw(0);
    closing = nullptr;
    return flushed;
}

void MeasurementLogger::announce(bool fresh, const QString &time)
{
    // Prints only on a change: a stale poll while rows flow starts an outage, and a fresh poll
    // during an outage ends it.
    if (fresh == !outage)
        return;
    outage = !fresh;
    custom_print(
        outage ? QStringLiteral("No new measurement at %1: log rows stop until the device answers again.")
                     .arg(time)
               : QStringLiteral("New measurements at %1: log rows resume.").arg(time));
}

void MeasurementLogger::makeRows(const Records &records, bool fresh, const QString &date, const QString &time,
                                 const LogSettings &settings)
{
    if (settings.validation) {
        averaging = Averaging{};
        if (!fresh)
            return;
        // Each fresh poll in validation mode queues its current values at once. The first five
        // after entering validation are header-only, so data rows start with the sixth.
        ++validationSkip;
        queueMain(records, *records.DataDict, date, time, settings, validationSkip <= 5);
        return;
    }
    validationSkip = 0;
    // The first pass after a reset queues a header-only row, so the file is chosen and a due
    // header written at once rather than at the first due row.
    if (averaging.firstWrite) {
        queueMain(records, Record(), date, time, settings, true); // starts a due file with its header
        averaging.firstWrite = false;
    }
    if (fresh)
        averageIn(records);
    if (!rowDue(time, settings.granularity))
        return;
    // The row carries the means and the parameters of the latest fresh records. A due time with
    // the counter not past 1 queues nothing, and the average restarts either way.
    if (averaging.counter > 1)
        queueMain(averaging.latestFresh, *meansRecord(), date, time, settings, false);
    averaging = Averaging{};
    averaging.firstWrite = false;
}

void MeasurementLogger::averageIn(const Records &records)
{
    for (const auto &[key, value] : records.DataDict->entries()) {
        const int i = Defines::outputValues.indexOf(key);
        if (i >= 0)
            averaging.means[std::size_t(i)] +=
                (recordNumber(value) - averaging.means[std::size_t(i)]) / averaging.counter;
    }
    ++averaging.counter;
    averaging.latestFresh = records;
}

RecordPtr MeasurementLogger::meansRecord() const
{
    RecordBuilder b;
    for (int i = 0; i < Defines::outputValues.size(); ++i)
        b.add(Defines::outputValues[i], averaging.means[std::size_t(i)]);
    return b.build();
}

void MeasurementLogger::queueMain(const Records &records, const Record &values, const QString &date,
                                  const QString &time, const LogSettings &settings, bool headerOnly)
{
    MainRow row;
    row.fileName = settings.fileName;
    row.comma = settings.comma;
    row.validation = settings.validation;
    const Record &raw = *records.VELRawDict;
    // A companion row exists only for a non-empty raw record whose normTau is not 0.0.
    row.withRaw = !raw.isEmpty() && raw.number(QStringLiteral("normTau")) != 0.0;
    // A header-only row keeps its text empty; writeMain still chooses its file and writes the
    // header if the file is starting.
    if (!headerOnly) {
        row.text = LogFormatter::mainRow(values, *records.ParamDict, date, time, row.comma, row.validation);
        if (row.withRaw)
            row.rawText = LogFormatter::rawRow(raw, date, time, row.comma);
    }
    queuedBytes += cost(row);
    mainQueue.push_back(std::move(row));
}

template <typename Row, typename Write>
void MeasurementLogger::writeQueue(std::deque<Row> &queue, Streak &streak, Write &&write)
{
    while (!queue.empty()) {
        try {
            // The row is popped only after its write returns. A throw leaves it at the front, so
            // order is kept and the same row is tried again on the next call.
            write(queue.front());
        } catch (const std::exception &e) {
            failed(streak, e);
            return;
        }
        queuedBytes -= cost(queue.front());
        queue.pop_front();
    }
    // Emptying the queue after a failure ends the streak: this is said once and the reason is
    // forgotten.
    if (!streak.error.isEmpty()) {
        custom_print(QStringLiteral("The log can be written again; the waiting rows are written."));
        streak.error.clear();
    }
}

void MeasurementLogger::failed(Streak &streak, const std::exception &e)
{
    // Once per failure, not once a second: the rows wait, and the console says so again only when
    // the reason changes.
    const QString error = QString::fromLocal8Bit(e.what());
    if (error == streak.error)
        return;
    streak.error = error;
    custom_print(e);
    custom_print(language.translate("WarnCSVOpen"));
}

void MeasurementLogger::writeMain(const MainRow &row)
{
    // The file is chosen for every row, so a row moves to a continuation as soon as the current
    // file passes the size limit. The companion is queued only after the append succeeds, named
    // after the file actually used.
    const LogFileChooser::Choice choice = chooser.choose(row.fileName);
    const QString text =
        (choice.starting ? formatter.mainHeader(row.comma, row.validation) : QString()) + row.text;
    if (!text.isEmpty())
        LogAppender::append(choice.path, text);
    queueRaw(row, choice.path);
}

void MeasurementLogger::writeRaw(const RawRow &row)
{
    // The raw header goes into a missing or empty companion, since a missing file's size reads as
    // 0.
    const QString text =
        (QFileInfo(row.path).size() > 0 ? QString() : formatter.rawHeader(row.comma)) + row.text;
    if (!text.isEmpty())
        LogAppender::append(row.path, text);
}

void MeasurementLogger::queueRaw(const MainRow &row, const QString &mainPath)
{
    if (!row.withRaw)
        return;
    RawRow raw{LogFileChooser::companionOf(mainPath), row.comma, row.rawText};
    queuedBytes += cost(raw);
    rawQueue.push_back(std::move(raw));
}

void MeasurementLogger::divert(qint64 keepBytes)
{
    divertMain(keepBytes);
    divertRaw(keepBytes);
}

// The oldest rows go first, so each file still reads in time order.
void MeasurementLogger::divertMain(qint64 keepBytes)
{
    // queuedBytes also counts raw rows, so this may empty mainQueue and leave divertRaw to shed
    // the rest, including companions queued here.
    while (queuedBytes > keepBytes && !mainQueue.empty()) {
        const MainRow row = std::move(mainQueue.front());
        mainQueue.pop_front();
        queuedBytes -= cost(row);
        if (row.text.isEmpty())
            continue; // a header check: the fallback file gets its header with its first row
        const QString used =
            writeFallback(row.fileName, formatter.mainHeader(row.comma, row.validation), row.text);
        // A row no file took keeps its companion row, which may still find a file of its own.
        queueRaw(row, used.isEmpty() ? row.fileName : used);
    }
}

void MeasurementLogger::divertRaw(qint64 keepBytes)
{
    while (queuedBytes > keepBytes && !rawQueue.empty()) {
        const RawRow row = std::move(rawQueue.front());
        rawQueue.pop_front();
        queuedBytes -= cost(row);
        if (!row.text.isEmpty())
            writeFallback(row.path, formatter.rawHeader(row.comma), row.text);
    }
}

QString MeasurementLogger::writeFallback(const QString &path, const QString &header, const QString &text)
{
    // The fallback beside the log is tried first, then a file of the same name in the fallback
    // folder, which is the application data folder when none is set: /logs/run.csv goes to
    // /logs/run.fallback.csv, then to <folder>/run.fallback.csv.
    const QString beside = fallbackOf(path);
    const QString folder = limits.fallbackFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : limits.fallbackFolder;
    QDir().mkpath(folder); // the log's own folder is the user's; it is never made here
    QString reason;
    for (const QString &candidate : {beside, QDir(folder).filePath(QFileInfo(beside).fileName())}) {
        try {
            // A missing or empty candidate gets the header before the text.
            const bool isNew = QFileInfo(candidate).size() == 0;
            LogAppender::append(candidate, (isNew ? header : QString()) + text);
        } catch (const std::exception &e) {
            reason += QString::fromLocal8Bit(e.what()) + QStringLiteral("; ");
            continue;
        }
        if (closing) {
            ++closing->divertedRows;
            if (!closing->fallbackFiles.contains(candidate))
                closing->fallbackFiles << candidate;
        }
        // Each fallback path is announced once in this logger's life.
        if (!announcedFallbacks.contains(candidate)) {
            announcedFallbacks.insert(candidate);
            custom_print(QStringLiteral("%1 cannot take more waiting rows: the oldest ones go to %2")
                             .arg(path, candidate));
        }
        return candidate;
    }
    // Both candidates threw: the row is dropped, its text is printed with every reason, and flush
    // lists it as lost.
    custom_print(QStringLiteral("A log row for %1 could not be written anywhere (%2) and is lost: %3")
                     .arg(path, reason, text.trimmed()));
    if (closing)
        closing->lostRows << text.trimmed();
    return {};
}

qint64 MeasurementLogger::cost(const MainRow &row) const
{
    // Estimates memory as two bytes per QChar plus a fixed overhead: a 40-character name and a
    // 100-character text with no raw text cost 256 + 2 * 140 = 536.
    return RowOverhead + qint64(sizeof(QChar)) * (row.fileName.size() + row.text.size() + row.rawText.size());
}

qint64 MeasurementLogger::cost(const RawRow &row) const
{
    return RowOverhead + qint64(sizeof(QChar)) * (row.path.size() + row.text.size());
}
